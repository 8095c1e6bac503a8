import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  loadLastCreateCategory,
  loadLastMode,
  loadRememberedTemplates,
  pickRememberedTemplate,
  rememberLastTemplate,
  saveLastCreateCategory,
  saveLastMode,
} from "../shared/remembered";
import { loadSettings, storeSettings } from "./settings";
import { UsageStore } from "../shared/usage";

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("loadSettings", () => {
  it.each([
    ["absent", null, { showDeleteConfirmation: true, showWelcomeOnStartup: true }],
    ["not JSON", "{oops", { showDeleteConfirmation: true, showWelcomeOnStartup: true }],
    ["a list", "[false]", { showDeleteConfirmation: true, showWelcomeOnStartup: true }],
    ["a number", "0", { showDeleteConfirmation: true, showWelcomeOnStartup: true }],
    // A stored or imported "{}" must not switch every confirmation off.
    ["an empty object", "{}", { showDeleteConfirmation: true, showWelcomeOnStartup: true }],
    ["one field off", '{"showDeleteConfirmation":false}', { showDeleteConfirmation: false, showWelcomeOnStartup: true }],
    ["the other field off", '{"showWelcomeOnStartup":false}', { showDeleteConfirmation: true, showWelcomeOnStartup: false }],
    ["a field of the wrong kind", '{"showDeleteConfirmation":"no","showWelcomeOnStartup":false}', { showDeleteConfirmation: true, showWelcomeOnStartup: false }],
  ])("%s", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem("vantry_settings", stored);
    expect(loadSettings()).toEqual(expected);
  });

  it("reads back what was stored", () => {
    storeSettings({ showDeleteConfirmation: false, showWelcomeOnStartup: false });
    expect(loadSettings()).toEqual({ showDeleteConfirmation: false, showWelcomeOnStartup: false });
  });
});

describe("remembered mode and category", () => {
  it.each([
    ["ranger", "ranger"],
    ["structurer", "structurer"],
    ["Ranger", null],
    [" ranger", null],
    [null, null],
  ])("stored %j gives %j", (stored, expected) => {
    if (stored !== null) localStorage.setItem("vantry_last_mode", stored);
    expect(loadLastMode()).toBe(expected);
  });

  it("writes only when the stored text differs", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    saveLastMode("ranger");
    saveLastMode("ranger");
    saveLastCreateCategory("design");
    saveLastCreateCategory("design");
    expect(setItem.mock.calls).toEqual([
      ["vantry_last_mode", "ranger"],
      ["vantry_create_last_category", "design"],
    ]);
    expect(loadLastCreateCategory()).toBe("design");
  });

  it("counts an unreadable storage as nothing remembered", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(loadLastMode()).toBeNull();
    expect(loadLastCreateCategory()).toBeNull();
    expect(loadRememberedTemplates("ranger")).toEqual({});
  });
});

describe("remembered templates", () => {
  const templates = [{ id: "a", ai: false }, { id: "b", ai: true }, { id: "c", ai: true }];

  it.each([
    ["not JSON", "{x"],
    ["a list", '["a"]'],
    ["null", "null"],
    ["a text", '"a"'],
  ])("a stored value that is %s reads as empty", (_name, stored) => {
    localStorage.setItem("vantry_create_last_preset", stored);
    expect(loadRememberedTemplates("create")).toEqual({});
  });

  it("keeps the Tidy and Create memories apart and each folder's own entry", () => {
    rememberLastTemplate("ranger", "downloads", "t1");
    rememberLastTemplate("ranger", "desktop", "t2");
    rememberLastTemplate("create", "downloads", "t3");
    expect(JSON.parse(localStorage.getItem("vantry_ranger_last_preset")!)).toEqual({ downloads: "t1", desktop: "t2" });
    expect(JSON.parse(localStorage.getItem("vantry_create_last_preset")!)).toEqual({ downloads: "t3" });
  });

  it("does not write an entry that is already remembered", () => {
    rememberLastTemplate("ranger", "f", "t");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    rememberLastTemplate("ranger", "f", "t");
    expect(setItem).not.toHaveBeenCalled();
  });

  it.each([
    ["the remembered one", { f: "c" }, (t: { ai: boolean }) => t.ai, "c"],
    ["the first preferred one when the remembered one is gone", { f: "zz" }, (t: { ai: boolean }) => t.ai, "b"],
    ["the first preferred one when nothing is remembered", {}, (t: { ai: boolean }) => t.ai, "b"],
    ["the first one without a preference", {}, undefined, "a"],
    ["the first one when nothing is preferred", {}, () => false, "a"],
    ["nothing from another folder's memory", { g: "c" }, undefined, "a"],
  ])("picks %s", (_name, remembered, prefer, expected) => {
    localStorage.setItem("vantry_ranger_last_preset", JSON.stringify(remembered));
    expect(pickRememberedTemplate("ranger", "f", templates, prefer)?.id).toBe(expected);
  });

  it("picks none from an empty list", () => {
    expect(pickRememberedTemplate("create", "f", [])).toBeNull();
  });
});

describe("usage store", () => {
  it.each([
    [null, true],
    ["false", false],
    ["true", true],
    ["0", true],
  ])("vantry_show_welcome %j shows the welcome dialog: %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem("vantry_show_welcome", stored);
    expect(new UsageStore().shouldShowWelcome()).toBe(expected);
  });

  it("marks each mode used and keeps the three newest actions, newest first", () => {
    vi.useFakeTimers();
    const store = new UsageStore();
    const days = ["2026-01-01", "2026-01-02", "2026-01-03", "2026-01-04"];
    vi.setSystemTime(new Date(`${days[0]}T09:00:00Z`));
    store.markUsedStructurer("Projet A", "/home/u/A");
    vi.setSystemTime(new Date(`${days[1]}T09:00:00Z`));
    store.markUsedRanger();
    vi.setSystemTime(new Date(`${days[2]}T09:00:00Z`));
    store.markUsedStructurer("Projet B", "/home/u/B");
    vi.setSystemTime(new Date(`${days[3]}T09:00:00Z`));
    store.markUsedStructurer("Projet C", "/home/u/C");

    expect(localStorage.getItem("vantry_used_structurer")).toBe("true");
    expect(localStorage.getItem("vantry_used_ranger")).toBe("true");
    expect(store.getLastActions()).toEqual([
      { type: "structurer", name: "Projet C", path: "/home/u/C", date: "2026-01-04T09:00:00.000Z" },
      { type: "structurer", name: "Projet B", path: "/home/u/B", date: "2026-01-03T09:00:00.000Z" },
      { type: "ranger", name: "Rangement", path: "", date: "2026-01-02T09:00:00.000Z" },
    ]);
  });

  it.each([["not JSON", "[{"], ["an object", '{"a":1}']])("reads a list stored as %s as empty and pushes onto it", (_n, stored) => {
    localStorage.setItem("vantry_last_actions", stored);
    const store = new UsageStore();
    expect(store.getLastActions()).toEqual([]);
    store.markUsedRanger();
    expect(store.getLastActions()).toHaveLength(1);
  });
});
