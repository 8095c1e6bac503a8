import { describe, expect, it } from "vitest";
import type { AIStructure } from "./model";
import { deleteCategory, deleteTemplate, keepFilled, selectionAfterRefine, type Selection } from "./proposalEdits";

const f = [{ id: "f", name: "F" }];
/** Categories "c1" (templates t1, t2) and "c2" (t3); t2 has no folders yet. */
const base = (): AIStructure => ({
  categories: [
    { id: "c1", name: "Photo", icon: "Camera", description: "", templates: [{ id: "t1", name: "Mariage", folders: f }, { id: "t2", name: "Portrait", folders: [] }] },
    { id: "c2", name: "Admin", icon: "Folder", description: "", templates: [{ id: "t3", name: "Factures", folders: f }] },
  ],
});
const sel = (categoryId: string, templateId: string): Selection => ({ categoryId, templateId });

describe("selection after hand deletes", () => {
  it.each([
    ["the selected template's category", () => deleteCategory(base(), "c1", sel("c1", "t2")), sel("c2", "t3")],
    ["another category", () => deleteCategory(base(), "c2", sel("c1", "t2")), sel("c1", "t2")],
    ["the selected template, its category stays", () => deleteTemplate(base(), "c1", "t2", sel("c1", "t2")), sel("c1", "t1")],
    ["the selected template, its category goes", () => deleteTemplate(base(), "c2", "t3", sel("c2", "t3")), sel("c1", "t1")],
    ["the last template of all", () => deleteTemplate({ categories: [base().categories[1]] }, "c2", "t3", sel("c2", "t3")), null],
  ])("deleting %s", (_name, act, expected) => {
    expect(act().selection).toEqual(expected);
  });

  it("a category left without templates goes with its last one", () => {
    expect(deleteTemplate(base(), "c2", "t3", null).structure.categories.map((c) => c.id)).toEqual(["c1"]);
  });
});

describe("selection after a refine", () => {
  it.each([
    ["same names, other case", [["PHOTO", ["x", "PORTRAIT"]]], ["c1", 1]],
    ["template renamed: first of the category", [["Photo", ["x", "Portraits"]]], ["c1", 0]],
    ["category gone: first category", [["Autre", ["y"]]], ["c1", 0]],
  ] as const)("%s", (_name, shape, [cat, index]) => {
    const after: AIStructure = {
      categories: shape.map(([name, templates], i) => ({
        id: `c${i + 1}`,
        name,
        icon: "Folder",
        description: "",
        templates: templates.map((t, j) => ({ id: `n${i}${j}`, name: t, folders: f })),
      })),
    };
    expect(selectionAfterRefine(base(), sel("c1", "t2"), after)).toEqual(sel(cat, after.categories[0].templates[index].id));
  });
});

it("keeps only the templates that have folders", () => {
  expect(keepFilled(base()).categories.map((c) => c.templates.map((t) => t.id))).toEqual([["t1"], ["t3"]]);
});
