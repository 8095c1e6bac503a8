import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { translate } from "../../appShell/i18n";
import type { CreateCategory } from "../create/model";
import { EXTENSION_FAMILIES, FAMILY_ORDER } from "../tidy/families";
import { firstTidyState } from "../tidy/stores";
import type { TidyTemplate } from "../tidy/types";
import { buildFirstStartCategory, buildProjectKindTemplates, type TemplateNaming } from "./createAnswers";
import { markOnboardingDone, needsOnboarding } from "./firstStart";
import type { CreateAnswers, SortAnswers } from "./kinds";
import { applySortAnswers, buildSortTemplate } from "./sortAnswers";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

const storageOf = (values: Record<string, string>): Pick<Storage, "getItem"> => ({ getItem: (k) => values[k] ?? null });

describe("needsOnboarding", () => {
  it.each([
    ["an empty storage", {}, true],
    ["only the language", { vantry_language: "en" }, true],
    ["the done flag", { vantry_onboarding_done: "true" }, false],
    ["a done flag of \"false\"", { vantry_onboarding_done: "false" }, true],
    ["JSON garbage in the done flag", { vantry_onboarding_done: "{nope" }, true],
    ["empty use flags", { vantry_used_ranger: "", vantry_used_structurer: "", vantry_ranger_actions: "", vantry_custom_categories: "" }, true],
    ["Tidy used", { vantry_used_ranger: "true" }, false],
    ["a project made", { vantry_used_structurer: "true" }, false],
    ["a Tidy history, even garbage", { vantry_ranger_actions: "{garbage" }, false],
    ["own Create categories", { vantry_custom_categories: "[]" }, false],
    ["a use flag of \"false\"", { vantry_used_ranger: "false" }, false],
  ])("%s → %s", (_name, values, expected) => {
    expect(needsOnboarding(storageOf(values))).toBe(expected);
  });

  it("a storage that throws asks nothing", () => {
    expect(needsOnboarding({ getItem: () => { throw new Error("denied"); } })).toBe(false);
  });

  it("is done once marked", () => {
    markOnboardingDone();
    expect(needsOnboarding()).toBe(false);
  });
});

const folderNames = (t: TidyTemplate, lang: "fr" | "en") => t.rules.map((r) => (typeof r.folderName === "string" ? r.folderName : r.folderName[lang]));

describe("buildSortTemplate", () => {
  it("all six families by type give r1 to r6 and the catch-all r7", () => {
    const t = buildSortTemplate([...FAMILY_ORDER], "type", "onb-x", 5, false);
    expect(t.rules.map((r) => r.id)).toEqual(["r1", "r2", "r3", "r4", "r5", "r6", "r7"]);
    expect(folderNames(t, "fr")).toEqual(["Images", "Vidéos", "Audio", "Documents", "Archives", "Installateurs", "Autres"]);
    expect(folderNames(t, "en")).toEqual(["Images", "Videos", "Audio", "Documents", "Archives", "Installers", "Others"]);
    expect(t.rules[5].extensions).toEqual([...EXTENSION_FAMILIES.programmes]);
    expect(t.rules[6]).toMatchObject({ isOthers: true, extensions: [], extensionPreset: "custom", dateMode: "" });
    expect(t).toMatchObject({ id: "onb-x", name: { fr: "Mon rangement", en: "My organization" }, masterFolder: null, createdAt: 5, isDefault: false });
    expect(t.rules.slice(0, 6).every((r) => r.dateMode === "")).toBe(true);
  });

  it.each(["year", "month", "year-month"] as const)("style %s dates every family rule, never the catch-all", (style) => {
    const t = buildSortTemplate(["documents", "images"], style, "id", 0, false);
    expect(t.rules.map((r) => r.dateMode)).toEqual([style, style, ""]);
    expect(t.rules.map((r) => r.extensionPreset)).toEqual(["images", "documents", "custom"]);
  });

  it("no family means all six, and grouped puts everything in Rangement", () => {
    const t = buildSortTemplate([], "type", "id", 0, true);
    expect(t.rules).toHaveLength(7);
    expect(t.masterFolder).toBe("Rangement");
  });

  it("copies the extensions, so editing the template never changes the family", () => {
    const t = buildSortTemplate(["images"], "type", "id", 0, false);
    t.rules[0].extensions.push("zzz");
    expect(EXTENSION_FAMILIES.images).not.toContain("zzz");
  });
});

const sort = (over: Partial<SortAnswers> = {}): SortAnswers => ({
  folders: ["desktop"],
  otherPath: "",
  contents: [...FAMILY_ORDER],
  style: "type",
  grouped: false,
  ...over,
});
const storedMap = () => JSON.parse(localStorage.getItem("vantry_ranger_custom_presets") ?? "{}") as Record<string, TidyTemplate[]>;
const storedFolders = () => JSON.parse(localStorage.getItem("vantry_ranger_custom_categories") ?? "[]") as { id: string; path: string }[];

describe("applySortAnswers", () => {
  it.each([
    [["desktop", "downloads"], "fr", "Bureau"],
    [["downloads", "desktop"], "fr", "Bureau"],
    [["downloads", "desktop"], "en", "Desktop"],
  ] as const)("%j in %s selects desktop, named %s", (folders, lang, name) => {
    const out = applySortAnswers(sort({ folders: [...folders] }), lang);
    expect(out).toEqual({ folderName: name, folderId: "desktop", stored: true });
    expect(localStorage.getItem("vantry_ranger_selected_category_id")).toBe("desktop");
    const map = storedMap();
    for (const id of ["desktop", "downloads"]) {
      expect(map[id]).toHaveLength(1);
      expect(map[id][0].id.startsWith("onb-")).toBe(true);
      expect(map[id][0].categoryId).toBe(id);
    }
    const remembered = JSON.parse(localStorage.getItem("vantry_ranger_last_preset")!);
    expect(remembered.desktop).toBe(map.desktop[0].id);
  });

  it("the Tidy page then shows the prepared template selected", () => {
    applySortAnswers(sort({ folders: ["downloads"] }), "fr");
    const state = firstTidyState();
    expect(state.selectedFolderId).toBe("downloads");
    expect(state.selectedTemplateId).toBe(storedMap().downloads[0].id);
  });

  it("a replay replaces the first-start templates and keeps the user's own", () => {
    const own = { ...buildSortTemplate(["images"], "type", "mine", 1, false), categoryId: "desktop" };
    localStorage.setItem("vantry_ranger_custom_presets", JSON.stringify({ desktop: [own], documents: [own] }));
    applySortAnswers(sort(), "fr");
    applySortAnswers(sort({ style: "month" }), "fr");
    const map = storedMap();
    expect(map.desktop.map((t) => t.id)[0]).toBe("mine");
    expect(map.desktop).toHaveLength(2);
    expect(map.desktop[1].rules[0].dateMode).toBe("month");
    expect(map.documents).toEqual([own]);
  });

  it("another folder chosen twice is one sidebar folder", () => {
    const first = applySortAnswers(sort({ folders: ["other"], otherPath: "/home/u/Photos à trier" }), "fr");
    const second = applySortAnswers(sort({ folders: ["other"], otherPath: "/home/u/Photos à trier/" }), "en");
    expect(first.folderName).toBe("Photos à trier");
    expect(second.folderId).toBe(first.folderId);
    expect(storedFolders()).toHaveLength(1);
    expect(storedFolders()[0]).toMatchObject({ id: first.folderId, path: "/home/u/Photos à trier", icon: "Folder", isDefault: false });
    expect(storedMap()[first.folderId!]).toHaveLength(1);
  });

  it("another folder without a picked path is skipped", () => {
    expect(applySortAnswers(sort({ folders: ["other"] }), "fr")).toEqual({ folderName: "", folderId: null, stored: true });
    expect(localStorage.getItem("vantry_ranger_selected_category_id")).toBeNull();
  });

  it.each([
    ["not JSON", "{oops", "[1"],
    ["wrong shapes", "[1,2]", '{"a":1}'],
    ["a non-list under the folder", '{"desktop":"x","keep":[1]}', "[]"],
  ])("damaged stores (%s) read as empty and still give a template", (_n, presets, folders) => {
    localStorage.setItem("vantry_ranger_custom_presets", presets);
    localStorage.setItem("vantry_ranger_custom_categories", folders);
    const out = applySortAnswers(sort({ folders: ["desktop", "other"], otherPath: "/data/x" }), "fr");
    expect(out.stored).toBe(true);
    expect(storedMap().desktop).toHaveLength(1);
    expect(storedFolders().some((f) => f.path === "/data/x")).toBe(true);
  });

  it("a refused write says nothing was stored", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(applySortAnswers(sort(), "fr").stored).toBe(false);
  });
});

const naming =
  (lang: "fr" | "en"): TemplateNaming =>
  (org, byYear) =>
    `${translate(lang, org === "numbered" ? "onbOrgNumbered" : "onbOrgSimple")}${byYear ? ` · ${translate(lang, "onbOrgYear")}` : ""}`;
type Tree = { name: string; children?: Tree[] };
const names = (nodes: Tree[]): unknown[] => nodes.map((n) => (n.children?.length ? { [n.name]: names(n.children) } : n.name));

describe("buildProjectKindTemplates", () => {
  it.each([
    [
      "work, first three, numbered, no year",
      ["work", [0, 1, 2], "numbered", false, "fr"],
      [
        ["Numéroté", ["01 - Brief", "02 - Devis et factures", "03 - Échanges"]],
        ["Simple", ["Brief", "Devis et factures", "Échanges"]],
      ],
    ],
    [
      "photos defaults",
      ["photos", [0, 1, 2, 3], "simple", true, "fr"],
      [
        ["Simple · Par année", [{ "2031": ["Vacances", "Famille", "Événements", "Amis"] }]],
        ["Simple", ["Vacances", "Famille", "Événements", "Amis"]],
      ],
    ],
    [
      "nothing ticked takes the first preset items",
      ["music", [], "simple", false, "en"],
      [
        ["Simple", ["Projects", "Samples", "Recordings", "Mixes", "Masters"]],
        ["Numbered", ["01 - Projects", "02 - Samples", "03 - Recordings", "04 - Mixes", "05 - Masters"]],
      ],
    ],
    [
      "items out of order come in the kind's order",
      ["dev", [3, 0], "numbered", true, "en"],
      [
        ["Numbered · By year", [{ "2031": ["01 - Code", "02 - Tests"] }]],
        ["Numbered", ["01 - Code", "02 - Tests"]],
      ],
    ],
  ] as const)("%s", (_n, [kind, items, org, byYear, lang], expected) => {
    const out = buildProjectKindTemplates(kind, [...items], org, byYear, lang, 2031, naming(lang));
    expect(out.map((t) => [t.name, names(t.folders)])).toEqual(expected);
    const ids = out.flatMap((t) => t.folders.flatMap((f) => [f.id, ...(f.children ?? []).map((c) => c.id)]));
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.every((id) => id.startsWith("onb-"))).toBe(true);
  });
});

describe("buildFirstStartCategory", () => {
  const answers: CreateAnswers = { kind: "work", items: [0, 1, 2], org: "numbered", byYear: false, destination: null };
  const now = new Date("2031-03-04T10:00:00Z");

  it("makes the kind's category with its two templates at one instant", () => {
    const { category, replaceIds } = buildFirstStartCategory(answers, "en", now, [], naming("en"));
    expect(replaceIds).toEqual([]);
    expect(category).toMatchObject({ name: "Work or client", icon: "Briefcase", isCustom: true, isDeletable: true, createdAt: now.getTime() });
    expect(category.id.startsWith("onb-")).toBe(true);
    expect(category.presets.map((t) => t.name)).toEqual(["Numbered", "Simple"]);
    expect(category.presets.every((t) => t.categoryId === category.id && t.createdAt === now)).toBe(true);
  });

  it("a replay of the same kind replaces the earlier category and carries the user's templates", () => {
    const first = buildFirstStartCategory(answers, "en", now, [], naming("en")).category;
    const added = { id: "mine", name: "Mine", folders: [{ id: "a", name: "A" }], categoryId: first.id, createdAt: new Date(now.getTime() + 60_000) };
    // As read back from storage: dates are Date objects again.
    const loaded: CreateCategory = { ...first, presets: [...first.presets.map((t) => ({ ...t, createdAt: new Date(now) })), added] };
    const other: CreateCategory = { ...first, id: "onb-other", name: "Studies" };
    const builtin: CreateCategory = { ...first, id: "work-like", name: "Work or client", isCustom: false };
    const later = new Date(now.getTime() + 3_600_000);
    const { category, replaceIds } = buildFirstStartCategory(answers, "en", later, [loaded, other, builtin], naming("en"));
    expect(replaceIds).toEqual([first.id]);
    expect(category.presets.map((t) => t.name)).toEqual(["Numbered", "Simple", "Mine"]);
    expect(category.presets[2]).toMatchObject({ id: "mine", categoryId: category.id });
  });
});
