// The template editor's model: the tree round trip, the checks, rule operations and taking
// rules from a folder tree.
import { describe, expect, it } from "vitest";
import { translate } from "../../../appShell/i18n";
import { EXTENSION_FAMILIES } from "../families";
import {
  addFamily,
  addSubfolder,
  rulesToTree,
  setFileType,
  templateRulesForSave,
  validateRules,
  type EditorRule,
} from "../editorModel";
import { familyFromFolderName, ruleFromExtensions, rulesFromFolderTree, scanFolderTree, stripNumberPrefix, type FolderScanNode } from "../folderImport";
import type { TidyRule } from "../types";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
const rule = (id: string, folderName: string, extensions: string[] = [], extra: Partial<EditorRule> = {}): EditorRule => ({
  id,
  folderName,
  extensionPreset: extensions.length ? "custom" : "",
  extensions,
  dateMode: "",
  ...extra,
});

describe("tree round trip", () => {
  const stored: TidyRule[] = [rule("i", "Images", ["png"]), rule("s", "Images/Screenshots", ["png"]), rule("a", "Projets/Clients/Acme", ["pdf"])];

  it("shows Images with Screenshots, and a group Projets with Clients/Acme", () => {
    const tree = rulesToTree(stored, "fr");
    const view = tree.map((r) => [r.folderName, r.parentId ? tree.find((p) => p.id === r.parentId)!.folderName : null]);
    expect(view).toEqual([["Images", null], ["Screenshots", "Images"], ["Projets", null], ["Clients/Acme", "Projets"]]);
  });

  it("saves the same three rules again, without the group folder", () => {
    const saved = templateRulesForSave(rulesToTree(stored, "fr"), "fr", "Others");
    expect(saved.map((r) => [r.id, r.folderName])).toEqual([["i", "Images"], ["s", "Images/Screenshots"], ["a", "Projets/Clients/Acme"]]);
    expect(saved.every((r) => !("parentId" in r))).toBe(true);
  });

  it("a nameless catch-all is saved as Others; a documents rule without formats gets them all", () => {
    const saved = templateRulesForSave([rule("o", "", [], { isOthers: true, dateMode: "year" }), rule("d", "D", [], { extensionPreset: "documents" })], "en", "Others");
    expect(saved[0]).toMatchObject({ folderName: "Others", extensionPreset: "custom", dateMode: "" });
    expect(saved[1].extensions).toHaveLength(87);
  });
});

describe("checks", () => {
  const top = rule("t", "Parent");
  it.each([
    ["no type", [rule("a", "A")], "Choose a file type for each folder.", true],
    ["custom without formats", [rule("a", "A", [], { extensionPreset: "custom" })], null, false],
    ["nameless top-level rule with a type", [rule("a", "", ["pdf"])], null, false],
    ["nameless sub-folder", [top, rule("s", "", ["pdf"], { parentId: "t" })], "Give every folder and subfolder a name.", true],
    ["pdf in two folders", [rule("a", "A", ["pdf"]), rule("b", "B", ["pdf"])], '.pdf is already in "A": "B" won\'t get it.', false],
    ["pdf in a folder and its own sub-folder", [rule("a", "A", ["pdf"]), rule("s", "S", ["pdf"], { parentId: "a" })], null, false],
    ["a group folder needs no type", [top, rule("s", "S", ["pdf"], { parentId: "t" })], null, false],
  ])("%s", (_label, rules, message, blocking) => {
    expect(validateRules(rules, "en", t)).toEqual({ message, blocking });
  });
});

describe("rule operations", () => {
  it.each([
    ["videos added to images", rule("a", "A", [...EXTENSION_FAMILIES.images], { extensionPreset: "images" }), "videos", 27, "custom"],
    ["images added to a rule without type", rule("a", "A"), "images", 20, "images"],
    ["the same family again", rule("a", "A", ["jpg"], { extensionPreset: "images" }), "images", 20, "images"],
  ] as const)("%s", (_label, start, family, count, preset) => {
    const [out] = addFamily([start], "a", family);
    expect([out.extensions.length, out.extensionPreset]).toEqual([count, preset]);
  });

  it("choosing others makes a named catch-all; choosing custom empties the formats", () => {
    const [others] = setFileType([rule("a", "", ["pdf"], { dateMode: "year" })], "a", "others", "Others", "en");
    expect(others).toMatchObject({ isOthers: true, folderName: "Others", extensions: [], dateMode: "", extensionPreset: "custom" });
    const [custom] = setFileType([others], "a", "custom", "Others", "en");
    expect(custom).toMatchObject({ isOthers: false, extensions: [], extensionPreset: "custom" });
  });

  it("a sub-folder goes after its parent's last sub-folder", () => {
    const rules = [rule("p", "P"), rule("s1", "S1", [], { parentId: "p" }), rule("q", "Q")];
    const { rules: out, id } = addSubfolder(rules, "p");
    expect(out.map((r) => r.id)).toEqual(["p", "s1", id, "q"]);
  });
});

describe("rules from a folder tree", () => {
  const node = (name: string, exts: string[] = [], children: FolderScanNode[] = []): FolderScanNode => ({ name, exts, children });
  let n = 0;
  const newId = () => `id${n++}`;

  it("01 - Photos, Factures and Divers", () => {
    const tree = node("Root", [], [node("01 - Photos", ["jpg", "png"]), node("Factures", ["pdf", "xlsx"]), node("Divers")]);
    const { rules, added } = rulesFromFolderTree(tree, { topNames: [], othersTaken: false }, newId);
    expect(added).toBe(3);
    expect(rules.map((r) => [r.folderName, r.extensionPreset, r.isOthers ?? false])).toEqual([
      ["01 - Photos", "images", false],
      ["Factures", "documents", false],
      ["Divers", "custom", true],
    ]);
    const again = rulesFromFolderTree(tree, { topNames: ["01 - photos "], othersTaken: true }, newId);
    const divers = again.rules.find((r) => r.folderName === "Divers")!;
    expect([divers.extensionPreset, divers.isOthers ?? false]).toEqual(["", false]);
    expect(again.skipped).toBe(1);
  });

  it("a folder of folders becomes a group; its sub-folders take the extensions below them", () => {
    const tree = node("R", [], [node("Clients", [], [node("Acme", [], [node("2024", ["pdf"])]), node("acme", ["zip"])])]);
    const { rules } = rulesFromFolderTree(tree, { topNames: [], othersTaken: false }, newId);
    expect(rules.map((r) => [r.folderName, r.extensionPreset, Boolean(r.parentId)])).toEqual([
      ["Clients", "", false],
      ["Acme", "documents", true],
    ]);
  });

  it("names are cut to 120 characters without splitting a character", () => {
    const long = "😀".repeat(130);
    const { rules } = rulesFromFolderTree(node("R", [], [node(long)]), { topNames: [], othersTaken: false }, newId);
    expect(Array.from(rules[0].folderName as string)).toHaveLength(120);
  });

  it.each([
    [[], "02 - Photos", true, { extensionPreset: "images" }],
    [[], "Vrac", false, { extensionPreset: "", isOthers: false }],
    [["pdf", "zip", "xyz", "abc"], "Mix", true, { extensionPreset: "custom" }],
  ])("ruleFromExtensions(%j, %j)", (exts, name, allowed, expected) => expect(ruleFromExtensions(exts, name, allowed)).toMatchObject(expected));

  it("mixed families list each family whole, then loose extensions sorted", () => {
    const r = ruleFromExtensions(["zip", "xyz", "pdf", "abc"], "Mix", true);
    expect(r.extensions.slice(-2)).toEqual(["abc", "xyz"]);
    expect(r.extensions).toHaveLength(87 + 6 + 2);
  });

  it.each([
    ["01 - Images", "Images"],
    ["2) Photos", "Photos"],
    ["2024 Budget", "2024 Budget"],
    ["  3_Docs ", "Docs"],
  ])("stripNumberPrefix(%j) = %j", (name, out) => expect(stripNumberPrefix(name)).toBe(out));

  it.each([["01 - Vidéos", "videos"], ["MISC", "others"], ["Budget", null]])("familyFromFolderName(%j)", (name, family) =>
    expect(familyFromFolderName(name)).toBe(family),
  );
});

describe("scanFolderTree", () => {
  it("stays within 5000 entries on a 6000-file folder, skips links and hidden names", async () => {
    const listing = new Map<string, { name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }[]>([
      ["/r", [
        ...Array.from({ length: 6000 }, (_, i) => ({ name: `f${i}.txt`, isDirectory: false, isFile: true, isSymlink: false })),
      ]],
      ["/s", [
        { name: "loop", isDirectory: true, isFile: false, isSymlink: true },
        { name: ".git", isDirectory: true, isFile: false, isSymlink: false },
        { name: "b", isDirectory: true, isFile: false, isSymlink: false },
        { name: "a10", isDirectory: true, isFile: false, isSymlink: false },
        { name: "a9", isDirectory: true, isFile: false, isSymlink: false },
        { name: "x.jpg", isDirectory: false, isFile: true, isSymlink: false },
        { name: "Thumbs.db", isDirectory: false, isFile: true, isSymlink: false },
      ]],
    ]);
    let reads = 0;
    const readDir = async (p: string) => {
      reads++;
      return listing.get(p) ?? [];
    };
    const big = await scanFolderTree("/r/", readDir);
    expect([big.name, big.exts]).toEqual(["r", ["txt"]]);
    const small = await scanFolderTree("/s", readDir);
    expect(small.children.map((c) => c.name)).toEqual(["a9", "a10", "b"]);
    expect(small.exts).toEqual(["jpg"]);
    expect(reads).toBe(5);
  });
});
