import { describe, expect, it } from "vitest";
import type { DirEntry } from "../../../appShell/services/fs";
import type { FolderNode } from "../../shared/folderNode";
import { buildFolderTreeFromPath, compareNames, IMPORT_MAX_FOLDERS, IMPORT_MAX_LEVELS } from "./index";

type Fake = Record<string, (DirEntry | string)[]>;
const dir = (name: string): DirEntry => ({ name, isDirectory: true, isFile: false, isSymlink: false });
const file = (name: string): DirEntry => ({ name, isDirectory: false, isFile: true, isSymlink: false });
const link = (name: string): DirEntry => ({ name, isDirectory: true, isFile: false, isSymlink: true });

// A file system as a map from folder path to its entries; anything else cannot be read.
function reader(fs: Fake, unreadable: string[] = []) {
  const reads: string[] = [];
  const read = async (path: string): Promise<DirEntry[]> => {
    reads.push(path);
    if (unreadable.includes(path) || !(path in fs)) throw new Error(`cannot read ${path}`);
    return fs[path].map((e) => (typeof e === "string" ? dir(e) : e));
  };
  return { read, reads };
}

const names = (nodes: FolderNode[] | undefined): unknown =>
  nodes?.map((n) => (n.children ? { [n.name]: names(n.children) } : n.name));
const count = (nodes: FolderNode[]): number => nodes.reduce((n, node) => n + 1 + count(node.children ?? []), 0);
const depth = (nodes: FolderNode[] | undefined): number => (nodes?.length ? 1 + Math.max(...nodes.map((n) => depth(n.children))) : 0);

describe("folder import walk", () => {
  it.each([
    ["an empty folder", { "/p/Empty": [] }, "/p/Empty", [{ id: "/p/Empty", name: "Empty" }]],
    ["a trailing /", { "/p/Empty": [] }, "/p/Empty/", [{ id: "/p/Empty", name: "Empty" }]],
    ["files only", { "/p/F": [file("a.txt"), file("b")] }, "/p/F", [{ id: "/p/F", name: "F" }]],
    // The root's name cleans to nothing: there is nothing to import.
    ["the root /", { "/": ["home"] }, "/", []],
  ])("%s", async (_name, fs, path, expected) => {
    expect((await buildFolderTreeFromPath(path, reader(fs).read)).folders).toEqual(expected);
  });

  it("orders sub-folders as the listing does, skips files and links, and cleans names", async () => {
    const fs: Fake = {
      "/p/Root": ["b", "A", link("usr"), file("x.txt"), "c:d", "con", "..x", "nl\nname", "Émile", "zz"],
      "/p/Root/A": [link("loop"), "Deep"],
      "/p/Root/A/Deep": [],
      "/p/Root/b": [],
      "/p/Root/c:d": [],
      "/p/Root/con": [],
      "/p/Root/..x": [],
      "/p/Root/nl\nname": [],
      "/p/Root/Émile": [],
      "/p/Root/zz": [],
    };
    const { read, reads } = reader(fs);
    const { folders, capped } = await buildFolderTreeFromPath("/p/Root", read);
    expect(capped).toBe(false);
    expect(names(folders)).toEqual([{ Root: ["..x", { A: ["Deep"] }, "b", "c d", "con_", "nl name", "zz", "Émile"] }]);
    expect(reads.some((p) => p.includes("usr") || p.includes("loop"))).toBe(false);
    expect(folders[0].children![1].id).toBe("/p/Root/A");
  });

  it.each([
    ["the dropped folder", "/p/R", []],
    ["a missing one", "/p/missing", []],
    ["a sub-folder", "/p/R", ["/p/R/locked"]],
    ["a deeper one", "/p/R", ["/p/R/ok/x"]],
  ])("fails as a whole, naming the folder, when %s cannot be read", async (_name, path, locked) => {
    const fs: Fake = { "/p/R": ["ok", "locked"], "/p/R/ok": ["x"], "/p/R/ok/x": [], "/p/R/locked": ["hidden"], "/p/R/locked/hidden": [] };
    const unreadable = locked.length > 0 ? locked : [path];
    await expect(buildFolderTreeFromPath(path, reader(fs, unreadable).read)).rejects.toThrow(`cannot read ${unreadable[0]}`);
  });

  it("caps the count breadth-first, keeping the upper levels", async () => {
    const fs: Fake = { "/w": [] };
    // 30 folders of 100 each, one of them with a chain below: the cap falls on the third level.
    for (let i = 0; i < 30; i++) {
      const name = `wide${String(i).padStart(2, "0")}`;
      fs["/w"].push(name);
      fs[`/w/${name}`] = Array.from({ length: 100 }, (_, j) => `f${j}`);
      for (let j = 0; j < 100; j++) fs[`/w/${name}/f${j}`] = [];
    }
    fs["/w/wide00/f0"] = ["deeper"];
    fs["/w/wide00/f0/deeper"] = [];
    const { folders, capped } = await buildFolderTreeFromPath("/w", reader(fs).read);
    expect(capped).toBe(true);
    expect(count(folders)).toBe(IMPORT_MAX_FOLDERS);
    expect(depth(folders)).toBe(3);
    expect(folders[0].children!.map((n) => n.name)).toEqual(Array.from({ length: 30 }, (_, i) => `wide${String(i).padStart(2, "0")}`));
  });

  it("caps the depth", async () => {
    const fs: Fake = {};
    let chain = "/c";
    for (let d = 0; d < 20; d++) {
      fs[chain] = ["next"];
      chain += "/next";
    }
    fs[chain] = [];
    const { folders, capped } = await buildFolderTreeFromPath("/c", reader(fs).read);
    expect([capped, depth(folders), count(folders)]).toEqual([true, IMPORT_MAX_LEVELS, IMPORT_MAX_LEVELS]);
  });

  it("is not capped at exactly the limits", async () => {
    const fs: Fake = { "/e": Array.from({ length: IMPORT_MAX_FOLDERS - 1 }, (_, i) => `d${i}`) };
    for (const name of fs["/e"]) fs[`/e/${name}`] = [];
    const { folders, capped } = await buildFolderTreeFromPath("/e", reader(fs).read);
    expect([capped, count(folders)]).toEqual([false, IMPORT_MAX_FOLDERS]);
  });

  it("compares lower-cased names by code point", () => {
    expect(["b", "B2", "a", "😀", "\uffff", "É"].sort(compareNames)).toEqual(["a", "b", "B2", "É", "\uffff", "😀"]);
  });
});
