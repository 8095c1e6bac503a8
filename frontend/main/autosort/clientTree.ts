// The client folders of a destination root and each client's tree of folders. Links are never
// followed nor offered: a client folder that points elsewhere (another client's, say) would
// hide a document where nobody looks for it.
import { joinPath } from "../../appShell/paths";
import * as fs from "../../appShell/services/fs";

export const TREE_DEPTH = 3;
export const TREE_LIMIT = 300;
export const TREE_KEEP_MS = 30_000;

export interface FolderLister {
  readDir(path: string): Promise<fs.DirEntry[]>;
}

export const realLister: FolderLister = { readDir: fs.readDir };

const isPlainFolder = (e: fs.DirEntry) => e.isDirectory && !e.isSymlink && !e.name.startsWith(".") && !e.name.includes("/");

/** The non-hidden folders directly in the root, in listing order; none when it cannot be read. */
export async function listClientFolders(root: string, lister: FolderLister = realLister): Promise<string[]> {
  try {
    return (await lister.readDir(root)).filter(isPlainFolder).map((e) => e.name);
  } catch {
    return [];
  }
}

/** A folder's subfolders as "/"-joined relative paths, depth first, 3 levels and 300 at most. */
export async function listFolderTree(folder: string, lister: FolderLister = realLister): Promise<string[]> {
  const out: string[] = [];
  const walk = async (dir: string, relative: string, depth: number): Promise<void> => {
    let entries: fs.DirEntry[];
    try {
      entries = await lister.readDir(dir);
    } catch {
      return;
    }
    for (const e of entries) {
      if (!isPlainFolder(e)) continue;
      if (out.length >= TREE_LIMIT) return;
      const path = relative ? `${relative}/${e.name}` : e.name;
      out.push(path);
      if (depth < TREE_DEPTH) await walk(joinPath(dir, e.name), path, depth + 1);
    }
  };
  await walk(folder, "", 1);
  return out;
}

/**
 * Whether the folders `segments` below `root` are plain folders as far as they exist: a link, a
 * file or an unreadable level on the way gives false. What does not exist yet will be made.
 */
export async function plainFoldersBelow(root: string, segments: readonly string[], lister: FolderLister = realLister): Promise<boolean> {
  let dir = root;
  for (const name of segments) {
    let entries: fs.DirEntry[];
    try {
      entries = await lister.readDir(dir);
    } catch {
      return false;
    }
    const found = entries.find((e) => e.name === name);
    if (!found) return true;
    if (!isPlainFolder(found)) return false;
    dir = joinPath(dir, name);
  }
  return true;
}

/** Client trees kept for a while by lower-cased folder path: a batch asks for the same ones often. */
export class ClientTreeCache {
  private readonly trees = new Map<string, { at: number; tree: Promise<string[]> }>();

  constructor(
    private readonly lister: FolderLister = realLister,
    private readonly now: () => number = () => Date.now(),
  ) {}

  tree(folder: string): Promise<string[]> {
    const key = folder.toLowerCase();
    const kept = this.trees.get(key);
    if (kept && this.now() - kept.at < TREE_KEEP_MS) return kept.tree;
    const tree = listFolderTree(folder, this.lister);
    this.trees.set(key, { at: this.now(), tree });
    return tree;
  }

  forget(folder: string): void {
    this.trees.delete(folder.toLowerCase());
  }
}

export const clientTrees = new ClientTreeCache();
