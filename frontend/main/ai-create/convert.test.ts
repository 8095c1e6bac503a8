import { describe, expect, it } from "vitest";
import type { FolderNode } from "../shared/folderNode";
import type { AIStructure } from "./model";
import { toCreateCategories } from "./convert";

const ids = (tree: FolderNode[] = []): string[] => tree.flatMap((f) => [f.id, ...ids(f.children)]);

const structure = (): AIStructure => ({
  categories: Array.from({ length: 9 }, (_, i) => ({
    id: `c${i}`,
    name: `Cat ${i}`,
    icon: "Star" as const,
    description: i === 0 ? "Une phrase" : "",
    templates: [{ id: `t${i}`, name: `T${i}`, folders: [{ id: "f", name: "con", children: [{ id: "g", name: "Sous" }] }, { id: "h", name: "..", children: [{ id: "k", name: "perdu" }] }] }],
  })),
});

describe("a proposal as Create records", () => {
  it("replaces an id already in use and never hands the same id out twice", () => {
    const used = ["c0", "c3"];
    const cats = toCreateCategories(structure(), used);
    expect(cats[0].id).not.toBe("c0");
    expect(cats[3].id).not.toBe("c3");
    expect(cats[1].id).toBe("c1");
    expect(new Set([...used, ...cats.map((c) => c.id)]).size).toBe(used.length + cats.length);
    expect(cats.every((c) => c.presets.every((t) => t.categoryId === c.id))).toBe(true);
  });

  it("colours categories by position, blue first, wrapping after eight", () => {
    const colours = toCreateCategories(structure(), []).map((c) => c.color);
    expect(colours[0]).toBe("#3b82f6");
    expect(colours[8]).toBe(colours[0]);
    expect(new Set(colours.slice(0, 8)).size).toBe(8);
  });

  it("gives every folder a new id and names the disk will accept", () => {
    const s = structure();
    const [first, second] = toCreateCategories(s, []);
    const tree = first.presets[0].folders;
    expect(tree).toEqual([{ id: expect.any(String), name: "con_", children: [{ id: expect.any(String), name: "Sous" }] }]);
    const all = [...ids(tree), ...ids(second.presets[0].folders)];
    expect(new Set(all).size).toBe(all.length);
    expect(all).not.toContain("f");
    expect(first).toMatchObject({ isCustom: true, isDeletable: true, isIA: true, description: "Une phrase", icon: "Star" });
    expect(second).not.toHaveProperty("description");
    expect(first.presets[0].createdAt).toBeInstanceOf(Date);
    expect(typeof first.createdAt).toBe("number");
  });
});
