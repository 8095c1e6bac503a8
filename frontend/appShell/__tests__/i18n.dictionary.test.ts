import { describe, expect, it } from "vitest";
import { translate } from "../i18n";

// The lookup against the real dictionary: plural marks stay, plurals are the caller's choice.
describe("lookup in the dictionary", () => {
  it.each([
    ["fr", "rgFilesCount", { n: 3 }, "3 fichier(s)"],
    ["en", "rgFilesCount", { n: 3 }, "3 file(s)"],
    ["en", "rgImportDoneOne", { n: 5, name: "Work" }, "1 folder taken from “Work”. Check its file type."],
    ["en", "aiRefineLeftMany", { n: 2 }, "2 adjustments left"],
    ["fr", "rgDuplicateExt", { ext: "pdf", first: "A", second: "B" }, ".pdf est déjà dans «\u202fA\u202f»\u00a0: «\u202fB\u202f» ne le recevra pas."],
    ["en", "noSuchKey", undefined, "noSuchKey"],
  ] as const)("%s %s", (language, key, params, expected) => {
    expect(translate(language, key, params)).toBe(expected);
  });
});
