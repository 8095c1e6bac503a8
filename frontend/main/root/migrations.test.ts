import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MIGRATIONS, readSchemaVersion, runMigrations, type Migration } from "./migrations";

function seed(values: Record<string, string>) {
  for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
}

function backup(version: number): Record<string, string> | null {
  const text = localStorage.getItem(`vantry_backup_before_v${version}`);
  return text === null ? null : (JSON.parse(text) as Record<string, string>);
}

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  localStorage.clear();
  errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => localStorage.clear());

describe("runMigrations on the real list", () => {
  it("backs up a fresh storage as v1, runs both and ends at version 2; the next start does nothing", () => {
    seed({
      vantry_language: "fr",
      vantry_version: "0.9",
      vantry_ranger_actions: "[huge history]",
      vantry_backup_before_v0: "{}",
      other_app_key: "x",
    });
    runMigrations();
    expect(backup(1)).toEqual({ vantry_language: "fr", vantry_version: "0.9" });
    expect(localStorage.getItem("vantry_version")).toBeNull();
    expect(localStorage.getItem("vantry_schema_version")).toBe("2");

    const setItem = vi.spyOn(Storage.prototype, "setItem");
    runMigrations();
    expect(setItem).not.toHaveBeenCalled();
    expect(backup(2)).toBeNull();
  });

  it("starts after the stored version and names the backup after the first pending one", () => {
    seed({ vantry_schema_version: "1", vantry_version: "kept", vantry_ranger_selected_preset_id: "p" });
    runMigrations();
    expect(backup(1)).toBeNull();
    expect(backup(2)).toMatchObject({ vantry_schema_version: "1", vantry_version: "kept" });
    expect(localStorage.getItem("vantry_version")).toBe("kept");
    expect(localStorage.getItem("vantry_ranger_selected_preset_id")).toBeNull();
    expect(localStorage.getItem("vantry_schema_version")).toBe("2");
  });

  it.each([
    ["both selections set, no new key", { vantry_ranger_selected_preset_id: "p1", vantry_ranger_selected_category_id: "f1" }, { f1: "p1" }],
    ["new key already present", { vantry_ranger_selected_preset_id: "p1", vantry_ranger_selected_category_id: "f1", vantry_ranger_last_preset: '{"f9":"p9"}' }, { f9: "p9" }],
    ["no selected folder", { vantry_ranger_selected_preset_id: "p1" }, null],
    ["no selected template", { vantry_ranger_selected_category_id: "f1" }, null],
  ])("migration 2 with %s", (_name, stored, expected) => {
    seed({ vantry_schema_version: "1", ...stored });
    runMigrations();
    const text = localStorage.getItem("vantry_ranger_last_preset");
    expect(text === null ? null : JSON.parse(text)).toEqual(expected);
    expect(localStorage.getItem("vantry_ranger_selected_preset_id")).toBeNull();
    expect(localStorage.getItem("vantry_schema_version")).toBe("2");
  });

  it("keeps the legacy template choice when its new form cannot be written", () => {
    seed({ vantry_schema_version: "1", vantry_ranger_selected_preset_id: "p1", vantry_ranger_selected_category_id: "f1" });
    const real = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === "vantry_ranger_last_preset") throw new DOMException("full", "QuotaExceededError");
      real.call(this, key, value);
    });
    runMigrations();
    expect(localStorage.getItem("vantry_ranger_selected_preset_id")).toBe("p1");
    expect(localStorage.getItem("vantry_schema_version")).toBe("1");
  });

  it("lists the versions in increasing order", () => {
    expect(MIGRATIONS.map((m) => m.version)).toEqual([1, 2]);
  });
});

describe("runMigrations order and failures", () => {
  function list(log: string[], failAt?: number): Migration[] {
    return [1, 2, 3].map((version) => ({
      version,
      description: `m${version}`,
      run: () => {
        log.push(`m${version} sees backup=${localStorage.getItem("vantry_backup_before_v1") !== null}`);
        if (version === failAt) throw new Error(`boom ${version}`);
      },
    }));
  }

  it("writes the backup before the first migration runs", () => {
    const log: string[] = [];
    runMigrations(list(log));
    expect(log).toEqual(["m1 sees backup=true", "m2 sees backup=true", "m3 sees backup=true"]);
    expect(localStorage.getItem("vantry_schema_version")).toBe("3");
  });

  it("logs a failing migration, skips the rest and keeps the last completed version", () => {
    const log: string[] = [];
    runMigrations(list(log, 2));
    expect(log).toHaveLength(2);
    expect(localStorage.getItem("vantry_schema_version")).toBe("1");
    expect(errors).toHaveBeenCalledWith("❌ Migration des données interrompue:", expect.objectContaining({ message: "boom 2" }));
  });

  it("runs none when the backup cannot be written, and tries again at the next start", () => {
    const log: string[] = [];
    const real = Storage.prototype.setItem;
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key.startsWith("vantry_backup_")) throw new DOMException("full", "QuotaExceededError");
      real.call(this, key, value);
    });
    runMigrations(list(log));
    expect(log).toEqual([]);
    expect(localStorage.getItem("vantry_schema_version")).toBeNull();
    expect(errors).toHaveBeenCalledWith("❌ Migration des données interrompue:", expect.any(Error));

    setItem.mockRestore();
    runMigrations(list(log));
    expect(log).toHaveLength(3);
  });

  it("stops when the version cannot be recorded, so a later migration never runs ahead of it", () => {
    const log: string[] = [];
    const real = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === "vantry_schema_version") throw new DOMException("full", "QuotaExceededError");
      real.call(this, key, value);
    });
    runMigrations(list(log));
    expect(log).toHaveLength(1);
  });
});

describe("readSchemaVersion", () => {
  it.each([
    [null, 0],
    ["2", 2],
    ["0", 0],
    ["-1", 0],
    ["1.5", 0],
    ["abc", 0],
    ["", 0],
  ])("%j reads as %d", (stored, expected) => {
    if (stored !== null) localStorage.setItem("vantry_schema_version", stored);
    expect(readSchemaVersion()).toBe(expected);
  });

  it("reads 0 when the storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readSchemaVersion()).toBe(0);
  });
});
