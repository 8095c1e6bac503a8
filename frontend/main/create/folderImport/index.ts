// Reads a dropped folder's sub-folder tree. Loaded on demand, on the first import.
// Links inside the tree are never followed; the walk is breadth-first so a capped import
// keeps the upper levels, then the nodes are ordered as the folder listing orders them.
import { readDir as serviceReadDir, type DirEntry } from "../../../appShell/services/fs";
import { baseName, joinPath, trimTrailingSeparators } from "../../../appShell/paths";
import type { FolderNode } from "../../shared/folderNode";
import { sanitizeFolderName, sanitizeFolderTree } from "../../tidy-engine/folderNameCleaner";

export const IMPORT_MAX_FOLDERS = 2000;
export const IMPORT_MAX_LEVELS = 12;

export interface ImportedTree {
  folders: FolderNode[];
  /** Some folders were left out by the caps. */
  capped: boolean;
}

export type ReadDir = (path: string) => Promise<DirEntry[]>;

/** Orders as the native folder listing does: lower-cased name, by code point. */
export function compareNames(a: string, b: string): number {
  const x = a.toLowerCase();
  const y = b.toLowerCase();
  const n = Math.min(x.length, y.length);
  for (let i = 0; i < n; ) {
    const cx = x.codePointAt(i)!;
    const cy = y.codePointAt(i)!;
    if (cx !== cy) return cx - cy;
    i += cx > 0xffff ? 2 : 1;
  }
  return x.length - y.length;
}

interface Pending {
  node: FolderNode;
  path: string;
  level: number;
}

const READS_IN_FLIGHT = 16;

/** The sub-folders of each folder of a level, sorted. The first folder that cannot be read ends it. */
async function readLevel(level: readonly Pending[], readDir: ReadDir): Promise<DirEntry[][]> {
  const out: DirEntry[][] = new Array(level.length);
  let nextIndex = 0;
  let failed = false;
  const worker = async () => {
    while (nextIndex < level.length && !failed) {
      const i = nextIndex++;
      try {
        const entries = await readDir(level[i].path);
        out[i] = entries.filter((e) => e.isDirectory && !e.isSymlink).sort((a, b) => compareNames(a.name, b.name));
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(READS_IN_FLIGHT, level.length) }, worker));
  return out;
}

/**
 * The dropped folder as one root node. Any folder of it that cannot be read rejects the whole
 * import with the read's error, so nothing is taken from a tree known to be partial.
 */
export async function buildFolderTreeFromPath(path: string, readDir: ReadDir = serviceReadDir): Promise<ImportedTree> {
  const rootId = trimTrailingSeparators(path);
  const root: FolderNode = { id: rootId, name: baseName(rootId) };
  if (!sanitizeFolderName(root.name)) return { folders: [], capped: false };

  let count = 1;
  let capped = false;
  const visited = new Set<string>([rootId]);
  let level: Pending[] = [{ node: root, path: rootId, level: 1 }];
  while (level.length > 0) {
    // Nothing more can be added once the cap cut something: the rest need not be read.
    if (capped && count >= IMPORT_MAX_FOLDERS) break;
    // One level at a time, its folders read side by side; their children are then taken in
    // listing order until the cap, so a capped import keeps the upper levels whole.
    const listed = await readLevel(level, readDir);
    const next: Pending[] = [];
    for (let i = 0; i < level.length; i++) {
      const { node, path: folder, level: depth } = level[i];
      const folders = listed[i];
      if (folders.length === 0) continue;
      if (depth >= IMPORT_MAX_LEVELS || count >= IMPORT_MAX_FOLDERS) {
        capped = true;
        continue;
      }
      const children: FolderNode[] = [];
      for (const entry of folders) {
        const childPath = joinPath(folder, entry.name);
        if (visited.has(childPath)) continue;
        if (count >= IMPORT_MAX_FOLDERS) {
          capped = true;
          break;
        }
        visited.add(childPath);
        count += 1;
        const child: FolderNode = { id: childPath, name: entry.name };
        children.push(child);
        next.push({ node: child, path: childPath, level: depth + 1 });
      }
      if (children.length > 0) node.children = children;
    }
    level = next;
  }
  return { folders: sanitizeFolderTree([root]), capped };
}
