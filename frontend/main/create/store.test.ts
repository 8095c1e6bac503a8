import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { KEYS, readUserTemplates, type CreateCategory, type CreateTemplate } from "./model";
import * as store from "./store";

const seed = (entries: Record<string, unknown>) => {
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));
};
const stored = (key: string) => {
  const text = localStorage.getItem(key);
  return text === null ? null : JSON.parse(text);
};
const ids = (list: store.CreateList) => list.categories.map((c) => c.id);
const templateIds = (list: store.CreateList, id: string) => list.categories.find((c) => c.id === id)?.presets.map((p) => p.id);
const SHIPPED = ["personnel", "office", "design", "developer"];
const userCategory = (id: string, extra: object = {}) => ({ id, name: id.toUpperCase(), icon: "Star", color: "#fff", isCustom: true, isDeletable: true, createdAt: 1, ...extra });
const userTemplate = (id: string, categoryId: string, extra: object = {}) => ({
  id,
  name: id,
  folders: [{ id: `${id}-a`, name: "A" }],
  categoryId,
  createdAt: "2026-01-02T03:04:05.000Z",
  ...extra,
});

// A storage that refuses every write, as a full quota does.
function refuseWrites() {
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new DOMException("full", "QuotaExceededError");
  });
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("loading the list", () => {
  it.each([
    ["empty storage", {}, SHIPPED, SHIPPED],
    ["an order naming an unknown id and leaving one out", { [KEYS.categoryOrder]: ["design", "ghost", "personnel"] }, ["design", "personnel"], ["design", "personnel"]],
    ["an order that is not a list", { [KEYS.categoryOrder]: '{"a":1}' }, SHIPPED, SHIPPED],
    ["an order that is not JSON", { [KEYS.categoryOrder]: "[oops" }, SHIPPED, SHIPPED],
    [
      "user categories after the shipped ones, repeated and id-less entries skipped",
      { [KEYS.userCategories]: [userCategory("u1"), { name: "no id" }, userCategory("u1", { name: "again" }), userCategory("personnel"), 7, null] },
      [...SHIPPED, "u1"],
      [...SHIPPED, "u1"],
    ],
    [
      "legacy groups folded into the sidebar order, then removed",
      { [KEYS.sidebarOrder]: ["personnel", "g1"], [KEYS.legacyGroups]: [{ id: "g1", categoryIds: ["office", "design"] }] },
      SHIPPED,
      ["personnel", "office", "design", "developer"],
    ],
    ["a sidebar order that is not a list gives an empty order, then the reconcile", { [KEYS.sidebarOrder]: "5", [KEYS.categoryOrder]: ["developer"] }, ["developer"], ["developer"]],
  ])("%s", (_name, entries, expectedIds, expectedSidebar) => {
    seed(entries);
    const list = store.loadCreateCategories();
    expect(ids(list)).toEqual(expectedIds);
    expect(list.sidebarOrder).toEqual(expectedSidebar);
    expect(localStorage.getItem(KEYS.legacyGroups)).toBeNull();
  });

  it("gives each shipped category its offered templates in slot order, user templates after, stored order first", () => {
    seed({
      [KEYS.templates("design")]: [userTemplate("mine", "design")],
      [KEYS.templateOrder("design")]: ["design-preset-3", "gone", "mine"],
    });
    const list = store.loadCreateCategories();
    expect(templateIds(list, "design")).toEqual(["design-preset-3", "mine", "design-preset-0", "design-preset-1"]);
    expect(templateIds(list, "personnel")).toEqual(["personnel-preset-0", "personnel-preset-1", "personnel-preset-2"]);
  });

  it("reads damaged templates without failing: no folders, bad dates, ids missing", () => {
    seed({
      [KEYS.userCategories]: [userCategory("u1")],
      [KEYS.templates("u1")]: [
        { id: "t1", name: "No folders", createdAt: "yesterday" },
        { id: "t2", name: 42, folders: "nope", createdAt: 12 },
        { name: "no id" },
      ],
    });
    const presets = store.loadCreateCategories().categories.find((c) => c.id === "u1")!.presets;
    expect(presets.map((p) => [p.id, p.name, p.folders])).toEqual([
      ["t1", "No folders", []],
      ["t2", "42", []],
    ]);
    // A date that cannot be read is written back as it was, so later saves never throw.
    expect(store.renameCreateTemplate({ categories: [{ ...userCategoryOf("u1"), presets }], sidebarOrder: [] }, "u1", "t1", "Renamed")!.ok).toBe(true);
    expect(stored(KEYS.templates("u1")).map((t: CreateTemplate) => t.createdAt)).toEqual(["yesterday", 12]);
  });
});

function userCategoryOf(id: string): CreateCategory {
  return { id, name: id, icon: "Star", presets: [], isCustom: true, isDeletable: true };
}

describe("shipped templates and categories across restarts", () => {
  it("a deleted shipped template stays away after a restart; restoring brings it back before the user's", () => {
    seed({ [KEYS.templates("office")]: [userTemplate("mine", "office")] });
    let list = store.loadCreateCategories();
    const office = list.categories.find((c) => c.id === "office")!;
    list = store.removeCreateTemplate(list, "office", office.presets[0]).list;
    list = store.loadCreateCategories();
    expect(templateIds(list, "office")).toEqual(["office-preset-1", "office-preset-3", "mine"]);
    list = store.restoreDefaultTemplates(list, true).list;
    expect(templateIds(list, "office")).toEqual(["office-preset-0", "office-preset-1", "office-preset-3", "mine"]);
    expect(localStorage.getItem(KEYS.overrides)).toBeNull();
  });

  it("'design' deleted while active: 'personnel' next; gone after a restart; restored at the end with its user templates", () => {
    seed({ [KEYS.templates("design")]: [userTemplate("mine", "design")] });
    let list = store.loadCreateCategories();
    list = store.removeCreateCategory(list, "design").list;
    expect(store.categoryAfterRemoval(list)).toBe("personnel");
    list = store.loadCreateCategories();
    expect(ids(list)).toEqual(["personnel", "office", "developer"]);
    list = store.restoreDefaultTemplates(list, true).list;
    expect(ids(list)).toEqual(["personnel", "office", "developer", "design"]);
    expect(list.sidebarOrder.at(-1)).toBe("design");
    expect(templateIds(list, "design")).toEqual(["design-preset-0", "design-preset-1", "design-preset-3", "mine"]);
    expect(stored(KEYS.deletedBuiltins)).toEqual([]);
  });

  it("the next category after deleting the active one exists", () => {
    const list = { categories: [userCategoryOf("b"), userCategoryOf("a")], sidebarOrder: ["gone", "a", "b"] };
    expect(store.categoryAfterRemoval(list)).toBe("a");
    expect(store.categoryAfterRemoval({ categories: [], sidebarOrder: ["x"] })).toBeNull();
  });

  it("a changed shipped template keeps its id, so its mark and badge stay", () => {
    let list = store.loadCreateCategories();
    list = store.saveTemplateStructure(list, "personnel", "personnel-preset-0", [{ id: "x", name: "Only" }])!.list;
    list = store.renameCreateTemplate(list, "personnel", "personnel-preset-0", "Mine now")!.list;
    const reloaded = store.loadCreateCategories().categories[0].presets[0];
    expect(reloaded).toMatchObject({ id: "personnel-preset-0", name: "Mine now", folders: [{ id: "x", name: "Only" }] });
    expect(readUserTemplates("personnel")).toEqual([]);
  });
});

describe("template writes", () => {
  it("a saved or renamed template whose stored entry went missing is stored again", () => {
    seed({ [KEYS.userCategories]: [userCategory("u1")], [KEYS.templates("u1")]: [userTemplate("t1", "u1")] });
    let list = store.loadCreateCategories();
    localStorage.removeItem(KEYS.templates("u1"));
    list = store.saveTemplateStructure(list, "u1", "t1", [{ id: "n", name: "New tree" }])!.list;
    expect(store.loadCreateCategories().categories.find((c) => c.id === "u1")!.presets[0].folders).toEqual([{ id: "n", name: "New tree" }]);
    localStorage.removeItem(KEYS.templates("u1"));
    store.renameCreateTemplate(list, "u1", "t1", "Still here");
    expect(store.loadCreateCategories().categories.find((c) => c.id === "u1")!.presets[0].name).toBe("Still here");
  });

  it("deleting a copy carrying another category's shipped id deletes only that copy", () => {
    seed({ [KEYS.userCategories]: [userCategory("u1")], [KEYS.templates("u1")]: [userTemplate("design-preset-0", "u1"), userTemplate("t2", "u1")] });
    let list = store.loadCreateCategories();
    const copy = list.categories.find((c) => c.id === "u1")!.presets[0];
    list = store.removeCreateTemplate(list, "u1", copy).list;
    expect(templateIds(list, "u1")).toEqual(["t2"]);
    const reloaded = store.loadCreateCategories();
    expect(templateIds(reloaded, "design")).toContain("design-preset-0");
    expect(templateIds(reloaded, "u1")).toEqual(["t2"]);
  });

  it("a template order keeps the named ones first and is stored whole", () => {
    let list = store.loadCreateCategories();
    list = store.reorderCreateTemplates(list, "personnel", ["personnel-preset-2", "ghost"]).list;
    expect(templateIds(list, "personnel")).toEqual(["personnel-preset-2", "personnel-preset-0", "personnel-preset-1"]);
    expect(stored(KEYS.templateOrder("personnel"))).toEqual(["personnel-preset-2", "personnel-preset-0", "personnel-preset-1"]);
  });

  it.each([
    ["add a template", (l: store.CreateList) => store.addCreateTemplate(l, "personnel", "Mine", [])],
    ["save a structure", (l: store.CreateList) => store.saveTemplateStructure(l, "personnel", "personnel-preset-0", [])!],
    ["restore the defaults", (l: store.CreateList) => store.restoreDefaultTemplates(l, true)],
    ["add a category", (l: store.CreateList) => store.addCreateCategory(l, true, "N", "Folder", "#3b82f6")],
  ])("%s: a refused write reports it and memory keeps the change", (_name, run) => {
    const list = store.loadCreateCategories();
    refuseWrites();
    const outcome = run(list);
    expect(outcome.ok).toBe(false);
    expect(outcome.list).not.toBe(list);
  });
});

describe("categories", () => {
  it("a new category is appended to the sidebar order only once loaded, and survives a restart", () => {
    const list = store.loadCreateCategories();
    const before = store.addCreateCategory(list, false, "Early", "Folder", "#3b82f6");
    expect(before.list.sidebarOrder).toEqual(SHIPPED);
    const added = store.addCreateCategory(list, true, "Mine", "Star", "#8b5cf6");
    expect(added.list.sidebarOrder).toEqual([...SHIPPED, added.id]);
    const reloaded = store.loadCreateCategories().categories.at(-1)!;
    expect(reloaded).toMatchObject({ id: added.id, name: "Mine", icon: "Star", color: "#8b5cf6", isCustom: true, presets: [] });
  });
});

describe("injectCategories", () => {
  const injected = (id: string, templates = 1): CreateCategory => ({
    ...userCategoryOf(id),
    presets: Array.from({ length: templates }, (_, i) => ({ ...userTemplate(`${id}-t${i}`, id), createdAt: new Date("2026-02-01T00:00:00Z") })),
  });

  it("replace lists only the given ones, now and after a restart; restoring appends the shipped four", () => {
    let list = store.injectCategories(store.loadCreateCategories(), true, [injected("a"), injected("b", 2)], "replace").list;
    expect(ids(list)).toEqual(["a", "b"]);
    list = store.loadCreateCategories();
    expect(ids(list)).toEqual(["a", "b"]);
    expect(templateIds(list, "b")).toEqual(["b-t0", "b-t1"]);
    list = store.restoreDefaultTemplates(list, true).list;
    expect(ids(list)).toEqual(["a", "b", ...SHIPPED]);
  });

  it("add with replaceIds swaps an earlier category for the new one at the end", () => {
    let list = store.injectCategories(store.loadCreateCategories(), true, [injected("onb-1")], "add").list;
    list = store.injectCategories(list, true, [injected("onb-2")], "add", ["onb-1"]).list;
    expect(ids(list)).toEqual([...SHIPPED, "onb-2"]);
    expect(list.sidebarOrder).toEqual([...SHIPPED, "onb-1", "onb-2"]);
    expect(ids(store.loadCreateCategories())).toEqual([...SHIPPED, "onb-2"]);
  });

  it("a category's description survives a restart and later writes of the list; a damaged one is left out", () => {
    let list = store.injectCategories(store.loadCreateCategories(), true, [{ ...injected("a"), description: "Projets clients et factures" }], "add").list;
    list = store.loadCreateCategories();
    expect(list.categories.find((c) => c.id === "a")?.description).toBe("Projets clients et factures");
    store.injectCategories(list, true, [injected("b")], "add");
    const again = store.loadCreateCategories();
    expect(again.categories.find((c) => c.id === "a")?.description).toBe("Projets clients et factures");
    expect(again.categories.find((c) => c.id === "b")).not.toHaveProperty("description");
    seed({ [KEYS.userCategories]: [userCategory("c", { description: 42 }), userCategory("d", { description: "  " })] });
    expect(store.loadCreateCategories().categories.filter((c) => c.isCustom && c.description !== undefined)).toEqual([]);
  });

  it("reports a refused write", () => {
    const list = store.loadCreateCategories();
    refuseWrites();
    expect(store.injectCategories(list, true, [injected("a")], "add").ok).toBe(false);
  });
});
