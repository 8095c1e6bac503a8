import { describe, expect, it } from "vitest";
import { sanitizeFolderName, sanitizeFolderTree } from "./folderNameCleaner";

describe("sanitizeFolderName", () => {
  const emoji = "😀";
  it.each([
    ["a<b>:c", "a b c"],
    ["<>", ""],
    ["a/b", "a b"],
    ["a\\b", "a b"],
    ["con", "con_"],
    ["CON.txt", "CON.txt_"],
    [" lpt9 .x", "lpt9 .x_"],
    ["com0", "com0"],
    ["console", "console"],
    [".", ""],
    ["..", ""],
    [". . .", ""],
    ["Projet.", "Projet"],
    ["  Projet  A  ", "Projet A"],
    ["a\nb", "a b"],
    ["a\u0085b", "a b"],
    ["a\u009fb", "a b"],
    ["a\u00a0\u3000b", "a b"],
    // U+FEFF is no white space for the native rule: it stays.
    ["\ufeffa", "\ufeffa"],
    ["x".repeat(200), "x".repeat(120)],
    ["x".repeat(119) + emoji + "y", "x".repeat(119) + emoji],
    ["é".repeat(130), "é".repeat(120)],
    ["x".repeat(119) + ". y", "x".repeat(119)],
  ])("%j → %j", (name, expected) => {
    expect(sanitizeFolderName(name)).toBe(expected);
  });

  it("is idempotent and never leaves a forbidden character", () => {
    const samples = ["a<b", " con ", "..a..", "x".repeat(150) + "...", "a\u0001\u007fb", "AUX.", "\u2028x\u2029"];
    for (const s of samples) {
      const once = sanitizeFolderName(s);
      expect(sanitizeFolderName(once)).toBe(once);
      expect(once).not.toMatch(/[<>:"/\\|?*\p{Cc}]/u);
      expect(once).not.toMatch(/[. ]$/);
    }
  });
});

describe("sanitizeFolderTree", () => {
  it("cleans names, drops empty ones with their sub-tree, and drops emptied children lists", () => {
    const tree = [
      { id: "1", name: "a/b", children: [{ id: "2", name: "???", children: [{ id: "3", name: "kept?" }] }] },
      { id: "4", name: "<>", children: [{ id: "5", name: "lost" }] },
      { id: "6", name: "nul" },
    ];
    expect(sanitizeFolderTree(tree)).toEqual([
      { id: "1", name: "a b" },
      { id: "6", name: "nul_" },
    ]);
  });
});
