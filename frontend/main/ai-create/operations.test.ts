import { describe, expect, it } from "vitest";
import type { FolderNode } from "../shared/folderNode";
import type { AIOperation, AIStructure } from "./model";
import { applyOperations } from "./operations";

let n = 0;
const f = (name: string, children?: FolderNode[]): FolderNode => ({ id: `f${n++}`, name, ...(children ? { children } : {}) });
const tpl = (name: string, folders: FolderNode[]) => ({ id: `t${n++}`, name, folders });
const cat = (name: string, templates: ReturnType<typeof tpl>[]) => ({ id: `c${n++}`, name, icon: "Camera" as const, description: "", templates });

// Photo / [Mariage: Séances > Jour J > Préparatifs, Livraison ; Portrait: Brut] ; Admin / [Factures: 2026]
const base = (): AIStructure => ({
  categories: [
    cat("Photo", [tpl("Mariage", [f("Séances", [f("Jour J", [f("Préparatifs")])]), f("Livraison")]), tpl("Portrait", [f("Brut")])]),
    cat("Admin", [tpl("Factures", [f("2026")])]),
  ],
});
const single = (): AIStructure => ({ categories: [cat("Seule", [tpl("Unique", [f("Racine")])])] });

type Shape = Record<string, Record<string, unknown>>;
const shape = (s: AIStructure): Shape => {
  const tree = (t: FolderNode[]): unknown => t.map((x) => (x.children?.length ? { [x.name]: tree(x.children) } : x.name));
  return Object.fromEntries(s.categories.map((c) => [c.name, Object.fromEntries(c.templates.map((t) => [t.name, tree(t.folders)]))]));
};

const add = (parent: string, name: string): AIOperation => ({ op: "add_folder", category: "photo", template: "MARIAGE", parent, name });

describe("applying operations", () => {
  it.each<[string, () => AIStructure, AIOperation[], number, (s: Shape) => unknown, unknown]>([
    ["add_folder at the root, found by name without case or accents", base, [add("", "Factures")], 1, (s) => s.Photo.Mariage, [{ Séances: [{ "Jour J": ["Préparatifs"] }] }, "Livraison", "Factures"]],
    ["add_folder under a level-2 path with odd slashes", base, [add(" seances / jour j /", "Retouches")], 1, (s) => s.Photo.Mariage, [{ Séances: [{ "Jour J": ["Préparatifs", "Retouches"] }] }, "Livraison"]],
    ["add_folder under level 3 is refused", base, [add("Séances/Jour J/Préparatifs", "Trop")], 0, (s) => s.Photo.Mariage, [{ Séances: [{ "Jour J": ["Préparatifs"] }] }, "Livraison"]],
    ["add_folder of a taken name is refused", base, [add("", "livraison")], 0, () => null, null],
    ["add_folder under a missing parent does nothing", base, [add("Nulle part", "X")], 0, () => null, null],
    ["rename_folder to its own name counts", base, [{ op: "rename_folder", category: "Photo", template: "Mariage", path: "Livraison", name: "LIVRAISON" }], 1, (s) => s.Photo.Mariage, [{ Séances: [{ "Jour J": ["Préparatifs"] }] }, "LIVRAISON"]],
    ["rename_folder onto a sibling's name is refused", base, [{ op: "rename_folder", category: "Photo", template: "Mariage", path: "Livraison", name: "Séances" }], 0, () => null, null],
    ["remove_folder of the only root is refused", single, [{ op: "remove_folder", category: "Seule", template: "Unique", path: "Racine" }], 0, (s) => s.Seule.Unique, ["Racine"]],
    ["remove_folder takes the sub-tree", base, [{ op: "remove_folder", category: "Photo", template: "Mariage", path: "Séances" }], 1, (s) => s.Photo.Mariage, ["Livraison"]],
    ["remove_template of the last template of the only category is refused", single, [{ op: "remove_template", category: "Seule", template: "Unique" }], 0, (s) => Object.keys(s), ["Seule"]],
    ["remove_template of the last template of one of two categories drops the category", base, [{ op: "remove_template", category: "Admin", template: "Factures" }], 1, (s) => Object.keys(s), ["Photo"]],
    ["remove_category of the only category is refused", single, [{ op: "remove_category", category: "Seule" }], 0, (s) => Object.keys(s), ["Seule"]],
    ["rename_template onto another's name differing in accents is refused", base, [{ op: "rename_template", category: "Photo", template: "Portrait", name: "Mariagé" }], 0, (s) => Object.keys(s.Photo), ["Mariage", "Portrait"]],
    ["rename_category to its own name counts", base, [{ op: "rename_category", category: "admin", name: "Admin" }], 1, (s) => Object.keys(s), ["Photo", "Admin"]],
    ["add_template past five is refused", base, ["A", "B", "C", "D"].map((name) => ({ op: "add_template", category: "Photo", name, folders: [] })), 3, (s) => Object.keys(s.Photo), ["Mariage", "Portrait", "A", "B", "C"]],
    ["add_category without templates is refused", base, [{ op: "add_category", name: "Neuve", icon: "Star", description: "", templates: [] }], 0, (s) => Object.keys(s), ["Photo", "Admin"]],
    ["add_category of a taken name is refused", base, [{ op: "add_category", name: "PHOTO", icon: "Star", description: "", templates: [tpl("x", [])] }], 0, () => null, null],
    ["operations naming nothing do nothing", base, [{ op: "remove_category", category: "Inconnue" }, { op: "rename_template", category: "Photo", template: "Inconnu", name: "x" }, { op: "remove_folder", category: "Photo", template: "Mariage", path: "" }], 0, () => null, null],
    ["operations apply in order against the result so far", base, [{ op: "rename_category", category: "Admin", name: "Gestion" }, { op: "remove_category", category: "Gestion" }, { op: "remove_category", category: "Photo" }], 2, (s) => Object.keys(s), ["Photo"]],
  ])("%s", (_label, make, ops, applied, pick, expected) => {
    const before = make();
    const snapshot = JSON.stringify(before);
    const r = applyOperations(before, ops);
    expect(r.applied).toBe(applied);
    if (pick(shape(r.structure)) !== null) expect(pick(shape(r.structure))).toEqual(expected);
    expect(JSON.stringify(before)).toBe(snapshot); // the proposal given is never changed
  });

  it("keeps the limits of nine roots and seven children", () => {
    const full = (): AIStructure => ({ categories: [cat("C", [tpl("T", [f("P", Array.from({ length: 7 }, (_, i) => f(`s${i}`))), ...Array.from({ length: 8 }, (_, i) => f(`r${i}`))])])] });
    expect(applyOperations(full(), [{ op: "add_folder", category: "C", template: "T", parent: "", name: "x" }]).applied).toBe(0);
    expect(applyOperations(full(), [{ op: "add_folder", category: "C", template: "T", parent: "P", name: "x" }]).applied).toBe(0);
  });
});
