// Rules: which rule a whole folder follows, ordering, catch-alls, summaries and stored forms.
import { describe, expect, it } from "vitest";
import { DOWNLOADS_TEMPLATES } from "../builtins";
import { DOCUMENT_EXTENSIONS } from "../families";
import { translate } from "../../../appShell/i18n";
import { chooseFolderRule, isOthersRule, normalizeTidyRule, othersFolderName, rulesDeepestFirst, templateSummary } from "../rules";
import type { TidyRule } from "../types";
import { rule } from "./fixtures";


describe("chooseFolderRule", () => {
  const downloads = DOWNLOADS_TEMPLATES[0].rules;
  const noInstaller = downloads.filter((r) => r.id !== "r6");
  it.each([
    ["7 jpg, 3 pdf", { jpg: 7, pdf: 3 }, downloads, "r1"],
    ["6 jpg, 4 pdf (exactly 60 %)", { jpg: 6, pdf: 4 }, downloads, "r1"],
    ["5 jpg, 5 pdf", { jpg: 5, pdf: 5 }, downloads, null],
    ["1 exe, 9 jpg (media rule wins)", { exe: 1, jpg: 9 }, downloads, "r1"],
    ["1 exe, 9 docx (installers)", { exe: 1, docx: 9 }, downloads, "r6"],
    ["1 exe, 9 docx, no rule holds exe", { exe: 1, docx: 9 }, noInstaller, "r4"],
    ["1 exe, 2 docx, no rule holds exe", { exe: 1, docx: 2 }, noInstaller, "r4"],
    ["1 exe, 1 docx, no rule holds exe", { exe: 1, docx: 1 }, noInstaller, null],
    ["unknown extensions count towards the total", { jpg: 5, xyz: 5 }, downloads, null],
    ["zero and negative counts are skipped", { jpg: 3, pdf: 0, zip: -4 }, downloads, "r1"],
    ["leading dot and case", { ".JPG": 4 }, downloads, "r1"],
    ["empty folder", {}, downloads, null],
  ])("%s", (_label, counts, rules, expected) => {
    expect(chooseFolderRule(counts, rules, "fr").rule?.id ?? null).toBe(expected);
  });

  it("the deeper rule takes an extension both list", () => {
    const rules = [rule("a", "Images", ["png"]), rule("b", "Images/Screenshots", ["png"])];
    expect(chooseFolderRule({ png: 3 }, rules, "fr")).toEqual({ rule: rules[1], total: 3 });
  });

  it("an extension no rule takes still counts: the best rule needs 60 % of every file", () => {
    const rules = [rule("a", "A", ["aaa"]), rule("b", "B", ["bbb"])];
    expect(chooseFolderRule({ bbb: 6, aaa: 2, ccc: 2 }, rules, "fr")).toEqual({ rule: rules[1], total: 10 });
    expect(chooseFolderRule({ bbb: 5, aaa: 2, ccc: 2 }, rules, "fr").rule).toBeNull();
  });
});

describe("ordering and catch-alls", () => {
  it("deepest first, catch-all last, equal depths in template order", () => {
    const rules = [
      rule("others", "Autres", [], { isOthers: true }),
      rule("img", "Images", ["png"]),
      rule("shots", "Images/Screenshots", ["png"]),
      rule("docs", "Docs", ["pdf"]),
      rule("deep", "A/B/C", ["x"]),
    ];
    expect(rulesDeepestFirst(rules, "fr").map((r) => r.id)).toEqual(["deep", "shots", "img", "docs", "others"]);
  });

  it.each([
    [{ folderName: "x", isOthers: true }, "fr", true],
    [{ folderName: " AUTRES " }, "fr", true],
    [{ folderName: { fr: "Autres", en: "Others" } }, "en", true],
    [{ folderName: { fr: "Divers", en: "" } }, "en", false],
    [{ folderName: "Others" }, "fr", true],
  ] as const)("isOthersRule(%j, %s) = %s", (r, language, expected) => expect(isOthersRule(r as TidyRule, language)).toBe(expected));
});

describe("the catch-all's one name", () => {
  // The folder, the rename option for its files and the rule's short line name it alike.
  it.each(["fr", "en"] as const)("%s", (language) => {
    const name = othersFolderName(language);
    expect(translate(language, "rgOthers")).toBe(name);
    expect(translate(language, "rgOptOthers")).toBe(name);
    expect(translate(language, "rgOthersShort")).toContain(name);
  });
});

describe("templateSummary", () => {
  it.each([
    ["families", [rule("1", "I", ["png"], { extensionPreset: "images" }), rule("2", "V", ["mp4"], { extensionPreset: "videos" })], "en", "Images · Videos"],
    [
      "more than three",
      ["images", "videos", "musique", "documents", "archives", "programmes"].map((f, i) => rule(String(i), f, ["x"], { extensionPreset: f })),
      "fr",
      "Images · Vidéos · Audio · +3",
    ],
    ["custom only", [rule("1", "A", ["a", "b"]), rule("2", "Autres", [], { isOthers: true, extensionPreset: "images" })], "en", "2 folders • 2 extensions"],
    ["custom only, French", [rule("1", "A", ["a", "b"]), rule("2", "B", ["c"])], "fr", "2 dossiers • 3 extensions"],
    ["one folder, no extension", [rule("1", "A", [])], "en", "1 folder • 0 extensions"],
    ["one folder, no extension, French", [rule("1", "A", [])], "fr", "1 dossier • 0 extension"],
    ["one extension", [rule("1", "A", ["a"]), rule("2", "B", [])], "en", "2 folders • 1 extension"],
  ])("%s", (_label, rules, language, text) => expect(templateSummary({ rules }, language as "fr" | "en")).toBe(text));
});

describe("normalizeTidyRule", () => {
  it.each([
    ["legacy catch-all", { id: "x", folderName: "Autres", fileType: "autres" }, { extensionPreset: "custom", isOthers: true, extensions: [] }],
    ["legacy family", { id: "x", folderName: "Img", fileType: "images", extensions: [".JPG ", "", "png"] }, { extensionPreset: "images", isOthers: false, extensions: ["jpg", "png"] }],
    ["legacy documents list upgraded", { id: "x", folderName: "D", extensionPreset: "documents", extensions: ["PDF", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "rtf", "md", "odt", "ods", "odp", "csv"] }, { extensions: [...DOCUMENT_EXTENSIONS] }],
    ["empty documents list upgraded", { id: "x", folderName: "D", extensionPreset: "documents" }, { extensions: [...DOCUMENT_EXTENSIONS] }],
    ["extensions not a list", { id: "x", folderName: "D", extensions: "pdf" }, { extensions: [], extensionPreset: "" }],
    ["number id and name", { id: 7, folderName: 12, extensions: [1, "b"] }, { id: "7", folderName: "12", extensions: ["1", "b"] }],
    ["unknown date mode", { id: "x", folderName: "D", dateMode: "week" }, { dateMode: "" }],
  ])("%s", (_label, stored, expected) => expect(normalizeTidyRule(stored)).toMatchObject(expected));

  it("keeps only the six fields and gives a new id when none is stored", () => {
    const r = normalizeTidyRule({ folderName: "A", parentId: "p", extra: 1 });
    expect(Object.keys(r).sort()).toEqual(["dateMode", "extensionPreset", "extensions", "folderName", "id", "isOthers"]);
    expect(r.id).not.toBe("");
  });
});
