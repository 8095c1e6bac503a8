import { describe, expect, it } from "vitest";
import type { FolderNode } from "../shared/folderNode";
import { buildAIFolderTree, parseFolderAnswer, parseLooseJSON, parseOperations, parsePlan, sanitizeAIName } from "./parse";

const names = (tree: FolderNode[]): unknown => tree.map((f) => (f.children ? { [f.name]: names(f.children) } : f.name));
const cat = (name: unknown, templates: unknown, extra: object = {}) => ({ name, icon: "Camera", description: "d", templates, ...extra });
const plan = (categories: unknown, message: unknown = "ok") => JSON.stringify({ message, categories });
const range = (n: number, f: (i: number) => unknown) => Array.from({ length: n }, (_, i) => f(i));

describe("reading an answer's JSON", () => {
  it.each([
    ["a plain object", '{"a":1}', { a: 1 }],
    ["prose around the object", 'Voici : {"a":{"b":2}} bonne journée', { a: { b: 2 } }],
    ["not JSON", "je ne sais pas", undefined],
    ["a top-level array", "[1,2]", undefined],
    ["null", "null", undefined],
    ["braces around nonsense", "{ pas du json }", undefined],
    ["a number instead of text", 42, undefined],
  ])("%s", (_label, content, expected) => {
    expect(parseLooseJSON(content)).toEqual(expected);
  });

  it("does not read an answer over 256 KiB, even a valid one", () => {
    const big = JSON.stringify({ folders: [{ name: "a" }], pad: "x".repeat(300 * 1024) });
    expect(parseLooseJSON(big)).toBeUndefined();
    const wide = JSON.stringify({ pad: "é".repeat(140 * 1024) }); // under the cap in characters, over it in bytes
    expect(parseLooseJSON(wide)).toBeUndefined();
  });

  it("gives no answer for nesting deeper than the engine can read", () => {
    const deep = "{\"folders\":" + "[".repeat(100_000) + "]".repeat(100_000) + "}";
    expect(() => parseFolderAnswer(deep, "x")).not.toThrow();
  });
});

describe("name cleaning", () => {
  it.each([
    ["///", ""],
    ["..", ""],
    ["../../dehors", ".. .. dehors"],
    ["/etc", "etc"],
    ["a/b", "a b"],
    ["C:\\Windows", "C Windows"],
    ["con", "con"],
    ["Dé\u0000\u001fvis\tfin", "Dé vis fin"],
    ["_", ""],
    ["mon_dossier__final", "mon dossier final"],
    ["Notes...  ", "Notes"],
    ["x".repeat(70), "x".repeat(50)],
    [12, ""],
    [null, ""],
  ])("%j → %j", (raw, cleaned) => {
    expect(sanitizeAIName(raw)).toBe(cleaned);
  });
});

describe("plan answers", () => {
  it("keeps the first five categories that have templates and distinct names", () => {
    const cats = [cat("A", []), ...range(7, (i) => cat(i === 2 ? "c1" : `C${i}`, ["T"]))];
    const p = parsePlan(plan(cats))!;
    expect(p.categories.map((c) => c.name)).toEqual(["C0", "C1", "C3", "C4", "C5"]);
    expect(p.message).toBe("ok");
  });

  it("keeps five distinct templates, reads presets and template objects", () => {
    const p = parsePlan(plan([cat("A", undefined, { presets: ["t1", { name: "T1" }, { name: "t2" }, null, 7, "t3", "t4", "t5", "t6"] })]))!;
    expect(p.categories[0].templates.map((t) => t.name)).toEqual(["t1", "t2", "t3", "t4", "t5"]);
    expect(p.categories[0].templates.every((t) => t.folders.length === 0)).toBe(true);
  });

  it("drops a category whose name cleans to nothing, and fails when none is left", () => {
    expect(parsePlan(plan([cat("///", ["T"])]))).toBeUndefined();
    expect(parsePlan(plan([null, cat(5, ["T"])]))).toBeUndefined();
    expect(parsePlan(JSON.stringify({ categories: "x" }))).toBeUndefined();
    expect(parsePlan("[]")).toBeUndefined();
  });

  it.each([
    ["folder", "Folder"],
    ["Grid", "Grid"],
    [undefined, "Folder"],
    ["__proto__", "Folder"],
  ])("icon %j becomes %s", (icon, kept) => {
    expect(parsePlan(plan([cat("A", ["T"], { icon })]))!.categories[0].icon).toBe(kept);
  });

  it("cuts a description at 120 characters; a non-text message is empty", () => {
    const p = parsePlan(plan([cat("A", ["T"], { description: `  ${"d".repeat(200)}  ` })], { a: 1 }))!;
    expect(p.categories[0].description).toBe("d".repeat(120));
    expect(p.message).toBe("");
  });

  it("treats __proto__ as an ordinary name", () => {
    const p = parsePlan(plan([cat("__proto__", ["constructor", "__proto__"])]))!;
    expect(p.categories[0].name).toBe("proto");
    expect(p.categories[0].templates.map((t) => t.name)).toEqual(["constructor", "proto"]);
  });
});

describe("folder answers", () => {
  const folders = (f: unknown, template = "Mariage") => names(parseFolderAnswer(JSON.stringify({ folders: f }), template));

  it.each([
    ["plain names stand for folders", ["A", { name: "B" }], ["A", "B"]],
    ["a lone root named like the template is unwrapped", [{ name: "MARIAGÉ!", children: ["x", "y"] }], ["x", "y"]],
    ["a lone root containing the template's name is unwrapped", [{ name: "Projet mariage", children: ["x", "y"] }], ["x", "y"]],
    ["a lone root with one child stays", [{ name: "Mariage", children: ["x"] }], [{ Mariage: ["x"] }]],
    ["a lone root of any name with three children is unwrapped", [{ name: "Zut", children: ["x", "y", "z"] }], ["x", "y", "z"]],
    ["a lone unrelated root with two children stays", [{ name: "Zut", children: ["x", "y"] }], [{ Zut: ["x", "y"] }]],
    ["a fourth level is dropped", [{ name: "1", children: [{ name: "2", children: [{ name: "3", children: ["4"] }] }] }, "b"], [{ 1: [{ 2: ["3"] }] }, "b"]],
    ["null items and numbers are skipped", [null, 3, "A", { name: ["x"] }, "a"], ["A"]],
    ["hostile names are cleaned or dropped", ["../../dehors", "/etc", "..", "a/b", "con", "\u0001", "_"], [".. .. dehors", "etc", "a b", "con"]],
  ])("%s", (_label, input, expected) => {
    expect(folders(input)).toEqual(expected);
  });

  it("keeps nine roots, seven children and three levels out of huge trees", () => {
    const wide = range(1000, (i) => ({ name: `R${i}`, children: range(20, (j) => `c${j}`) }));
    const tree = parseFolderAnswer(JSON.stringify({ folders: wide }), "t");
    expect(tree).toHaveLength(9);
    expect(tree[0].children).toHaveLength(7);
    let deep: unknown = "bottom";
    for (let i = 0; i < 50; i++) deep = { name: `L${i}`, children: [deep, "x"] };
    let depth = 0;
    for (let level = buildAIFolderTree([deep]); level.length > 0; level = level[0].children ?? []) depth++;
    expect(depth).toBe(3);
  });

  it("gives an empty tree for no answer or no folders list", () => {
    expect(parseFolderAnswer("nope", "t")).toEqual([]);
    expect(parseFolderAnswer('{"folders":{"name":"a"}}', "t")).toEqual([]);
  });

  it("gives every folder its own id", () => {
    const tree = parseFolderAnswer('{"folders":["a",{"name":"b","children":["c"]}]}', "t");
    const ids = [tree[0].id, tree[1].id, tree[1].children![0].id];
    expect(new Set(ids).size).toBe(3);
  });
});

describe("refine answers", () => {
  const ops = (list: unknown) => parseOperations(JSON.stringify({ message: " fait ", operations: list }));

  it("reads known operations with their required fields and skips the rest", () => {
    const p = ops([
      { op: "add_folder", category: "C", template: "T", name: "Fac_tures", parent: 3 },
      { op: "add_folder", category: "C", template: "T", name: "///" },
      { op: "rename_folder", category: "C", template: "T", name: "x" },
      { op: "drop_database", category: "C" },
      { op: "__proto__" },
      null,
      "remove_category",
      { op: "remove_category", category: "C" },
    ])!;
    expect(p.message).toBe("fait");
    expect(p.ops).toEqual([
      { op: "add_folder", category: "C", template: "T", parent: "", name: "Fac tures" },
      { op: "remove_category", category: "C" },
    ]);
  });

  it("reads the trees of add_template and add_category", () => {
    const p = ops([
      { op: "add_template", category: "C", name: "Devis", folders: [{ name: "Devis", children: ["a", "b"] }] },
      { op: "add_category", name: "N", icon: "folder", description: 5, templates: ["x", { name: "X" }, { name: "y", folders: ["f"] }] },
    ])!;
    const [tpl, catOp] = p.ops as unknown as [{ folders: FolderNode[] }, { icon: string; description: string; templates: { name: string; folders: FolderNode[] }[] }];
    expect(names(tpl.folders)).toEqual(["a", "b"]);
    expect(catOp.icon).toBe("Folder");
    expect(catOp.description).toBe("");
    expect(catOp.templates.map((t) => [t.name, names(t.folders)])).toEqual([["x", []], ["y", ["f"]]]);
  });

  it("gives nothing without an operations list", () => {
    expect(parseOperations('{"message":"rien"}')).toBeUndefined();
    expect(parseOperations("pas de JSON")).toBeUndefined();
    expect(ops([])).toEqual({ message: "fait", ops: [] });
  });
});
