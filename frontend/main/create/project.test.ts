import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { translate } from "../../appShell/i18n";
import { builtinTemplatesOf } from "./catalogue";
import type { FolderNode } from "../shared/folderNode";
import { translateFolderTree } from "./folderNames";
import { allFolderCount, createButtonDisabled, createSummary, creationErrorMessage, projectBasePath, projectFolderNameOf, runWithProgress } from "./project";
import { sanitizeFolderTree } from "../tidy-engine/folderNameCleaner";
import { STATE_WAIT } from "../../testTimers";

const fr = (key: string, params?: Record<string, string | number>) => translate("fr", key, params);
const en = (key: string, params?: Record<string, string | number>) => translate("en", key, params);

const twoWithFive: FolderNode[] = [
  { id: "a", name: "A", children: [{ id: "a1", name: "1" }, { id: "a2", name: "2" }, { id: "a3", name: "3" }] },
  { id: "b", name: "B", children: [{ id: "b1", name: "1" }, { id: "b2", name: "2" }] },
];
const cleanedAway: FolderNode[] = [{ id: "x", name: "<>" }, { id: "y", name: "..", children: [{ id: "z", name: "ok" }] }];

describe("page derivations", () => {
  it.each([
    // name, destination, tree → folder name, base path, button disabled, summary (English)
    ["Projet A", "/home/u/Documents/", twoWithFive, "Projet A", "/home/u/Documents/Projet A", false, "2 folders · 5 subfolders", "created in ~/Documents/Projet A"],
    ["Projet A", "/", twoWithFive, "Projet A", "/Projet A", false, "2 folders · 5 subfolders", "created in /Projet A"],
    ["con", "/home/u", twoWithFive, "con_", "/home/u/con_", false, "2 folders · 5 subfolders", "created in ~/con_"],
    ["<>", "/home/u", twoWithFive, "", null, true, "2 folders · 5 subfolders", "name your project"],
    ["a/b", "", twoWithFive, "a b", null, true, "2 folders · 5 subfolders", "choose a destination"],
    ["P", "/home/u", [], "P", "/home/u/P", true, "", "Choose a template or build a structure"],
    // Names that all clean to nothing: nothing would be made, so no button and a request for a structure.
    ["P", "/home/u", cleanedAway, "P", "/home/u/P", true, "", "Choose a template or build a structure"],
    ["P", "/srv/x", [{ id: "s", name: "Solo" }], "P", "/srv/x/P", false, "1 folder", "created in /srv/x/P"],
  ])("%j in %j", (name, dest, tree, folderName, basePath, disabled, main, tail) => {
    expect(projectFolderNameOf(name)).toBe(folderName);
    if (basePath !== null) expect(projectBasePath(dest, folderName)).toBe(basePath);
    expect(createButtonDisabled(false, folderName, dest, tree)).toBe(disabled);
    expect(createSummary(tree, folderName, dest, en)).toEqual({ main, tail });
  });

  it("counts seven folders for the confirmation where the summary says 2 · 5", () => {
    expect(allFolderCount(sanitizeFolderTree(twoWithFive))).toBe(7);
    expect(fr("cfCreateFolders", { n: 7, dest: "~/Documents" })).toBe("7 dossier(s) dans ~/Documents");
  });

  it("sends a shipped template's stored names from the grid, and the shown names from the English editor", () => {
    const business = builtinTemplatesOf("office").find((t) => t.name === "Entreprise")!;
    expect(sanitizeFolderTree(business.folders).map((n) => n.name)).toEqual(["Compta", "RH", "Contrats", "Rapports"]);
    const edited = translateFolderTree(business.folders, "en");
    expect(sanitizeFolderTree(edited).map((n) => n.name)).toEqual(["Accounting", "HR", "Contracts", "Reports"]);
  });

  it("a long project name is cut to a name the file system takes", () => {
    expect(Array.from(projectFolderNameOf("é".repeat(200)))).toHaveLength(120);
    expect(projectFolderNameOf("a\nb")).toBe("a b");
    expect(projectFolderNameOf("..")).toBe("");
  });
});

describe("creation error messages", () => {
  it.each([
    ["exists", false, fr("folderExists", { name: "P" })],
    ["invalid_name", false, fr("folderInvalidName")],
    ["forbidden_path", false, fr("folderCreateFailed", { error: "forbidden_path" })],
    ["create_failed:File name too long", false, fr("folderCreateFailed", { error: "File name too long" })],
    ["create_failed:File name too long", true, `${fr("folderCreateFailed", { error: "File name too long" })}\n\n${fr("createHalfMade", { name: "P" })}`],
  ])("%s (half made: %s)", (error, halfMade, expected) => {
    expect(creationErrorMessage(error, "P", halfMade, fr)).toBe(expected);
  });

  it("the half-made paragraph names the folder in both languages", () => {
    expect(fr("createHalfMade", { name: "P" })).toContain("P");
    expect(en("createHalfMade", { name: "P" })).toContain("P");
  });
});

describe("the creation progress bar", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("climbs to its ceiling beside an instant creation, then resolves", async () => {
    const seen: number[] = [];
    let done = false;
    void runWithProgress({ create: async () => {}, onProgress: (p) => seen.push(p) }).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(800);
    expect(seen).toEqual([10, 20, 30, 40, 50, 60, 70, 80, 90]);
    expect(done).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("drops to zero at once when the creation fails", async () => {
    const seen: number[] = [];
    const run = runWithProgress({ create: async () => Promise.reject(new Error("nope")), onProgress: (p) => seen.push(p) });
    await expect(run).rejects.toThrow("nope");
    expect(seen).toEqual([0]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stops ticking when its page ends, and the creation still settles the run", async () => {
    const ended = new AbortController();
    const seen: number[] = [];
    let finish = () => {};
    const created = new Promise<void>((resolve) => (finish = resolve));
    let done = false;
    void runWithProgress({ create: () => created, onProgress: (p) => seen.push(p) }, ended.signal).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(160);
    ended.abort();
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(seen).toEqual([10, 20]);
    finish();
    await vi.waitFor(() => expect(done).toBe(true), STATE_WAIT);
  });
});
