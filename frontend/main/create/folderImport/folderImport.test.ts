import { describe, expect, it } from "vitest";
import type { FileSystemItem } from "../../../appShell/commands";
import type { FolderNode } from "../../shared/folderNode";
import { buildFolderTreeFromPath, IMPORT_MAX_FOLDERS, IMPORT_MAX_LEVELS } from "./index";

// A file system as a map from folder path to its entries, each a folder name, a file or a link
// to a folder; anything else cannot be read. Listed as the native command lists: folders (links
// to folders among them) first, by lower-cased name.
type Fake = Record<string, (string | { file: string } | { link: string })[]>;
function reader(fs: Fake, unreadable: string[] = []) {
  const reads: string[] = [];
  let inFlight = 0;
  let mostInFlight = 0;
  const read = async (path: string): Promise<FileSystemItem[]> => {
    reads.push(path);
    inFlight++;
    mostInFlight = Math.max(mostInFlight, inFlight);
    await Promise.resolve();
    inFlight--;
    if (unreadable.includes(path) || !(path in fs)) throw new Error(`cannot read ${path}`);
    const item = (e: string | { file: string } | { link: string }): FileSystemItem => {
      const name = typeof e === "string" ? e : "file" in e ? e.file : e.link;
      return { name, path: `${path === "/" ? "" : path}/${name}`, type: typeof e === "object" && "file" in e ? "file" : "directory", size: null, modifiedAt: null };
    };
    const key = (i: FileSystemItem) => [i.type === "directory" ? 0 : 1, i.name.toLowerCase()] as const;
    return fs[path].map(item).sort((a, b) => key(a)[0] - key(b)[0] || (key(a)[1] < key(b)[1] ? -1 : key(a)[1] > key(b)[1] ? 1 : 0));
  };
  const links = async (path: string) =>
    new Set((fs[path] ?? []).flatMap((e) => (typeof e === "object" && "link" in e ? [e.link] : [])));
  return { read: { readDirectory: read, links }, reads, mostInFlight: () => mostInFlight };
}

const names = (nodes: FolderNode[] | undefined): unknown =>
  nodes?.map((n) => (n.children ? { [n.name]: names(n.children) } : n.name));
const count = (nodes: FolderNode[]): number => nodes.reduce((n, node) => n + 1 + count(node.children ?? []), 0);
const depth = (nodes: FolderNode[] | undefined): number => (nodes?.length ? 1 + Math.max(...nodes.map((n) => depth(n.children))) : 0);

describe("folder import walk", () => {
  it.each([
    ["an empty folder", { "/p/Empty": [] }, "/p/Empty", [{ id: "/p/Empty", name: "Empty" }]],
    ["a trailing /", { "/p/Empty": [] }, "/p/Empty/", [{ id: "/p/Empty", name: "Empty" }]],
    ["files only", { "/p/F": [{ file: "a.txt" }, { file: "b" }] }, "/p/F", [{ id: "/p/F", name: "F" }]],
    ["the root /", { "/": [] }, "/", [{ id: "/", name: "/" }]],
  ])("%s", async (_name, fs, path, expected) => {
    expect((await buildFolderTreeFromPath(path, reader(fs as Fake).read)).folders).toEqual(expected);
  });

  it("keeps the names as the disk has them, in the listing's order, one folder read at a time", async () => {
    const fs: Fake = {
      "/p/Root": ["b", "A", { file: "x.txt" }, { link: "usr" }, "c:d", "con", "..x", "nl\nname", "Émile", "zz", "Factures 2024"],
      "/p/Root/A": [{ link: "loop" }, "Deep"],
      "/p/Root/A/Deep": [],
      "/p/Root/b": [],
      "/p/Root/c:d": [],
      "/p/Root/con": [],
      "/p/Root/..x": [],
      "/p/Root/nl\nname": [],
      "/p/Root/Émile": [],
      "/p/Root/zz": [],
      "/p/Root/Factures 2024": [],
    };
    const r = reader(fs);
    const { folders, capped } = await buildFolderTreeFromPath("/p/Root", r.read);
    expect(capped).toBe(false);
    expect(names(folders)).toEqual([{ Root: ["..x", { A: ["Deep"] }, "b", "c:d", "con", "Factures 2024", "nl\nname", "zz", "Émile"] }]);
    expect(folders[0].children![1].id).toBe("/p/Root/A");
    expect(r.mostInFlight()).toBe(1);
    expect(r.reads.filter((p) => p.includes("x.txt") || p.includes("usr") || p.includes("loop"))).toEqual([]);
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
});
