// Reads a dropped folder's sub-folder tree. Loaded on demand, on the first import.
// Links inside the tree are never followed; the walk is breadth-first so a capped import
// keeps the upper levels, then the nodes are ordered as the folder listing orders them.
import { readDir as serviceReadDir, type DirEntry } from "../appShell/services/fs";
import { baseName, joinPath, trimTrailingSeparators } from "../appShell/paths";
import type { FolderNode } from "../main/create/folderNode";
import { sanitizeFolderName, sanitizeFolderTree } from "../main/tidy-engine/folderNameCleaner";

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

/**
 * The dropped folder as one root node. Only a failure to read the dropped folder itself
 * rejects; a sub-folder that cannot be read is kept without children.
 */
export async function buildFolderTreeFromPath(path: string, readDir: ReadDir = serviceReadDir): Promise<ImportedTree> {
  const rootId = trimTrailingSeparators(path);
  const root: FolderNode = { id: rootId, name: baseName(rootId) };
  if (!sanitizeFolderName(root.name)) return { folders: [], capped: false };

  let count = 1;
  let capped = false;
  const visited = new Set<string>([rootId]);
  const queue: Pending[] = [{ node: root, path: rootId, level: 1 }];
  for (let head = 0; head < queue.length; head++) {
    const { node, path: folder, level } = queue[head];
    let entries: DirEntry[];
    try {
      entries = await readDir(folder);
    } catch (error) {
      if (head === 0) throw error;
      console.warn("Dossier illisible ignoré :", folder, error);
      continue;
    }
    const folders = entries.filter((e) => e.isDirectory && !e.isSymlink).sort((a, b) => compareNames(a.name, b.name));
    if (folders.length === 0) continue;
    if (level >= IMPORT_MAX_LEVELS) {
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
      queue.push({ node: child, path: childPath, level: level + 1 });
    }
    if (children.length > 0) node.children = children;
  }
  return { folders: sanitizeFolderTree([root]), capped };
}
