import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { sanitizeFolderName, sanitizeFolderTree } from "../folderNameCleaner";
import sharedRows from "../../../../tests/data/folder_names.json";

interface Row {
  name: string;
  expected: string | null;
  note?: string;
}

// Shared with the native cleaner's test: both sides must give the same answer on every row.
const rows: Row[] = sharedRows;

describe("sanitizeFolderName agrees with the native cleaner", () => {
  it.each(rows.map((r) => [r.note ?? JSON.stringify(r.name).slice(0, 60), r] as const))("%s", (_label, row) => {
    expect(sanitizeFolderName(row.name)).toBe(row.expected ?? "");
  });
});

const NINE = /[<>:"/\\|?*]/;
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const nameChars = fc.oneof(
  fc.constantFrom("<", ">", ":", '"', "/", "\\", "|", "?", "*", ".", " ", "\t", "\u0085", "\u00a0", "\u3000", "\ufeff", "\u0000", "\u009f", "é", "😀", "_"),
  fc.constantFrom("con", "CON", "lpt1", "Aux", "nul", "com9", "x", "Docs"),
  fc.string({ unit: "binary", maxLength: 4 }),
);
const names = fc.oneof(fc.array(nameChars, { maxLength: 160 }).map((parts) => parts.join("")), fc.string({ unit: "grapheme", maxLength: 200 }));

describe("sanitizeFolderName properties", () => {
  it("is idempotent and always gives a usable name or nothing", () => {
    fc.assert(
      fc.property(names, (name) => {
        const out = sanitizeFolderName(name);
        expect(sanitizeFolderName(out)).toBe(out);
        if (out === "") return;
        expect(out).not.toMatch(NINE);
        expect(out).not.toMatch(CONTROL);
        expect(Array.from(out).length).toBeLessThanOrEqual(120);
        expect(out.endsWith(".") || out.endsWith(" ")).toBe(false);
        expect(out === "." || out === "..").toBe(false);
      }),
      { numRuns: 2000 },
    );
  });
});

describe("sanitizeFolderTree", () => {
  it("cleans names, drops refused nodes with their sub-tree and empty children lists", () => {
    const tree = [
      { id: "1", name: "Projet: A", extra: 1, children: [{ id: "2", name: "..", children: [{ id: "3", name: "lost" }] }] },
      { id: "4", name: "  ", children: [{ id: "5", name: "also lost" }] },
      { id: "6", name: "con", children: [{ id: "7", name: "Sous/dossier" }] },
    ];
    expect(sanitizeFolderTree(tree)).toEqual([
      { id: "1", name: "Projet A", extra: 1 },
      { id: "6", name: "con_", children: [{ id: "7", name: "Sous dossier" }] },
    ]);
  });
});
