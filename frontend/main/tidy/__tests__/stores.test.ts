// Loading the Tidy folders from seeded storage: order, legacy forms, templates, starter
// templates, the error path that writes nothing of the user's, and the known folders.
import { beforeEach, describe, expect, it, vi } from "vitest";

const known = vi.hoisted(() => ({ dirs: { Download: "/home/u/Downloads", Desktop: "/home/u/Desktop", Document: "/home/u/Documents", Home: "/home/u" } as Record<string, string> }));
vi.mock("../../../appShell/services/path", () => ({
  resolveDirectory: async (d: string) => known.dirs[d] ?? "",
}));
vi.mock("../../../appShell/services/fs", async (original) => ({
  ...(await original<object>()),
  exists: async (p: string) => p !== "/home/u/Gone",
}));

import { EXTENSION_FAMILIES } from "../families";
import { firstTidyState, mergeLegacyFolderGroups, reloadTidyFolders, TIDY_KEYS } from "../stores";

const seed = (values: Record<string, unknown>) => {
  for (const [k, v] of Object.entries(values)) localStorage.setItem(k, typeof v === "string" ? v : JSON.stringify(v));
};
const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");
const user = (id: string, extra: object = {}) => ({ id, name: id.toUpperCase(), path: `/data/${id}`, icon: "Folder", isDefault: false, presets: [], createdAt: 1, ...extra });
const template = (id: string, rules: object[] = [], extra: object = {}) => ({ id, name: id, masterFolder: null, rules, isDefault: false, isRecommended: false, ...extra });

beforeEach(() => {
  localStorage.clear();
  known.dirs = { Download: "/home/u/Downloads", Desktop: "/home/u/Desktop", Document: "/home/u/Documents", Home: "/home/u" };
});

describe("sidebar order", () => {
  it("built-in folders first in their fixed order, then the user's in stored order", async () => {
    seed({ [TIDY_KEYS.userFolders]: [user("a"), user("b")], [TIDY_KEYS.sidebarOrder]: ["b", "documents", "a"] });
    const s = await reloadTidyFolders();
    expect(s.sidebarOrder).toEqual(["downloads", "desktop", "documents", "b", "a"]);
    expect(stored(TIDY_KEYS.sidebarOrder)).toEqual(s.sidebarOrder);
  });

  it("legacy groups are read once into the first state and removed", () => {
    seed({ [TIDY_KEYS.userFolders]: [user("a"), user("b")], [TIDY_KEYS.sidebarOrder]: ["g1", "downloads"], [TIDY_KEYS.legacyGroups]: [{ id: "g1", categoryIds: ["b", 3, "a"] }, { id: 4 }] });
    expect(firstTidyState().sidebarOrder).toEqual(["b", "a", "downloads", "desktop", "documents"]);
    expect(localStorage.getItem(TIDY_KEYS.legacyGroups)).toBeNull();
    expect(mergeLegacyFolderGroups(["x"])).toEqual(["x"]);
  });

  it("deleted built-in folders stay away", async () => {
    seed({ [TIDY_KEYS.deletedBuiltins]: ["desktop"] });
    const s = await reloadTidyFolders();
    expect(s.folders.map((f) => f.id)).toEqual(["downloads", "documents"]);
    expect(s.sidebarOrder).toEqual(["downloads", "documents"]);
  });
});

describe("templates", () => {
  it("map lists and a folder's own stored templates merge by id; the stores are written normalised", async () => {
    seed({
      [TIDY_KEYS.userFolders]: [user("a", { presets: [template("t1", [], { name: "own" }), template("t3"), template("x", [], { categoryId: "b" }), template("d", [], { isDefault: true })] })],
      [TIDY_KEYS.templates]: { a: [template("t1", [], { name: "map" }), template("t2", [{ folderName: "Autres", fileType: "autres" }])], gone: [template("z")], bad: "nope" },
    });
    const s = await reloadTidyFolders();
    const a = s.folders.find((f) => f.id === "a")!;
    expect(a.presets.map((t) => [t.id, t.name])).toEqual([["t1", "own"], ["t2", "t2"], ["t3", "t3"]]);
    const map = stored(TIDY_KEYS.templates);
    expect(Object.keys(map).sort()).toEqual(["a", "gone"]);
    expect(map.a[1].rules[0]).toMatchObject({ isOthers: true, extensionPreset: "custom" });
    expect(map.a.every((t: { categoryId: string }) => t.categoryId === "a")).toBe(true);
    expect(stored(TIDY_KEYS.userFolders)[0].presets).toEqual([]);
  });

  it("a user folder without templates gets its starter; a built-in one keeps its built-in template first", async () => {
    seed({ [TIDY_KEYS.userFolders]: [user("a")], [TIDY_KEYS.templates]: { downloads: [template("mine")] } });
    const s = await reloadTidyFolders();
    expect(s.folders.find((f) => f.id === "a")!.presets.map((t) => t.id)).toEqual(["a-classique"]);
    expect(s.folders.find((f) => f.id === "downloads")!.presets.map((t) => t.id)).toEqual(["dl-classique", "mine"]);
    expect(stored(TIDY_KEYS.templates).a[0]).toMatchObject({ starter: true, categoryId: "a" });
  });

  it.each([
    ["only jpg and png", ["jpg", "png"], [...EXTENSION_FAMILIES.images]],
    ["jpg, heic and svg", ["jpg", "heic", "svg"], ["jpg", "heic", "svg", ...EXTENSION_FAMILIES.images.filter((e) => !["jpg", "heic", "svg"].includes(e))]],
    ["jpg and svg", ["jpg", "svg"], ["jpg", "svg"]],
  ])("stored images rule with %s", async (_label, extensions, expected) => {
    seed({ [TIDY_KEYS.templates]: { downloads: [template("t", [{ id: "r", folderName: "Img", extensionPreset: "images", extensions }])] } });
    await reloadTidyFolders();
    expect(stored(TIDY_KEYS.templates).downloads[0].rules[0].extensions).toEqual(expected);
  });

  it("ids such as __proto__ and constructor are ordinary keys", async () => {
    seed({ [TIDY_KEYS.userFolders]: [user("__proto__"), user("constructor")], [TIDY_KEYS.templates]: '{"__proto__":[{"id":"p","name":"P","rules":[]}]}' });
    const s = await reloadTidyFolders();
    expect(s.folders.find((f) => f.id === "__proto__")!.presets.map((t) => t.id)).toEqual(["p"]);
    expect(s.folders.find((f) => f.id === "constructor")!.presets.map((t) => t.id)).toEqual(["constructor-classique"]);
    expect(Object.keys(stored(TIDY_KEYS.templates))).toContain("__proto__");
    expect(({} as Record<string, unknown>).p).toBeUndefined();
  });
});

describe("unreadable stores", () => {
  it.each([
    ["user folders not a list", { [TIDY_KEYS.userFolders]: '{"a":1}' }],
    ["a user folder not an object", { [TIDY_KEYS.userFolders]: '[1, {"id":"a"}]' }],
    ["deleted ids not a list", { [TIDY_KEYS.deletedBuiltins]: '"desktop"' }],
  ])("%s: built-in folders only, the user's stores left byte for byte", async (_label, values) => {
    const before = { ...values, [TIDY_KEYS.templates]: '{"a":[{"id":"t"}]}' };
    seed(before);
    for (const s of [firstTidyState(), await reloadTidyFolders()]) {
      expect(s.initError).toBe(true);
      expect(s.folders.map((f) => f.id)).toEqual(["downloads", "desktop", "documents"]);
      expect(s.selectedFolderId).toBe("downloads");
      expect(s.selectedTemplateId).toBe("dl-classique");
    }
    for (const [k, v] of Object.entries(before)) expect(localStorage.getItem(k)).toBe(v);
  });

  it("invalid JSON reads as the defaults", async () => {
    seed({ [TIDY_KEYS.userFolders]: "{oops", [TIDY_KEYS.templates]: "[1,2]" });
    const s = await reloadTidyFolders();
    expect(s.initError).toBe(false);
    expect(s.folders).toHaveLength(3);
  });
});

describe("known folders and selection", () => {
  it("paths from the user folders; one pointing at home, or missing on disk, is not set", async () => {
    known.dirs.Download = "/home/u";
    known.dirs.Document = "/home/u/Gone";
    const s = await reloadTidyFolders();
    expect(s.folders.map((f) => f.path)).toEqual(["", "/home/u/Desktop", ""]);
  });

  it("the stored selection with its remembered template", async () => {
    seed({
      [TIDY_KEYS.userFolders]: [user("a")],
      [TIDY_KEYS.templates]: { a: [template("t1"), template("t2")] },
      [TIDY_KEYS.selected]: "a",
      vantry_ranger_last_preset: { a: "t2" },
    });
    const s = await reloadTidyFolders();
    expect([s.selectedFolderId, s.selectedTemplateId]).toEqual(["a", "t2"]);
  });
});
