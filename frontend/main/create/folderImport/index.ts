// Reads a dropped folder's sub-folder tree. Loaded on demand, on the first import. Names are
// taken as the disk has them (a project's folders are cleaned when it is created). Folders are
// read one at a time, breadth-first, so a capped import keeps the upper levels. Links are not
// followed: the folder listing counts a link to a folder as a folder, so the file-system
// service's listing of the same folder names them.
import { commands, type FileSystemItem } from "../../../appShell/commands";
import { readDir } from "../../../appShell/services/fs";
import { baseName, trimTrailingSeparators } from "../../../appShell/paths";
import type { FolderNode } from "../../shared/folderNode";

export const IMPORT_MAX_FOLDERS = 2000;
export const IMPORT_MAX_LEVELS = 12;

export interface ImportedTree {
  folders: FolderNode[];
  /** Some folders were left out by the caps. */
  capped: boolean;
}

export interface ImportIo {
  readDirectory(path: string): Promise<FileSystemItem[]>;
  /** The names of the folder's entries that are links. */
  links(path: string): Promise<Set<string>>;
}

const realIo: ImportIo = {
  readDirectory: commands.read_directory,
  links: async (path) => new Set((await readDir(path)).filter((e) => e.isSymlink).map((e) => e.name)),
};

interface Pending {
  node: FolderNode;
  path: string;
  level: number;
}

/**
 * The dropped folder as one root node. Any folder of it that cannot be read rejects the whole
 * import with the read's error, so nothing is taken from a tree known to be partial.
 */
export async function buildFolderTreeFromPath(path: string, io: ImportIo = realIo): Promise<ImportedTree> {
  const rootId = trimTrailingSeparators(path);
  const root: FolderNode = { id: rootId, name: baseName(rootId) };
  let count = 1;
  let capped = false;
  const visited = new Set<string>([rootId]);
  let level: Pending[] = [{ node: root, path: rootId, level: 1 }];
  while (level.length > 0) {
    const next: Pending[] = [];
    for (const { node, path: folder, level: depth } of level) {
      // Nothing more can be added once the cap cut something: the rest need not be read.
      if (capped && count >= IMPORT_MAX_FOLDERS) break;
      // In the order the listing gives: folders first, by lower-cased name.
      const [listed, links] = await Promise.all([io.readDirectory(folder), io.links(folder)]).catch((error: unknown) => {
        // The import's log names the folder that failed.
        const text = String(error);
        throw text.includes(folder) ? error : `${text} (${folder})`;
      });
      const folders = listed.filter((e) => e.type === "directory" && !links.has(e.name));
      if (folders.length === 0) continue;
      if (depth >= IMPORT_MAX_LEVELS || count >= IMPORT_MAX_FOLDERS) {
        capped = true;
        continue;
      }
      const children: FolderNode[] = [];
      for (const entry of folders) {
        if (visited.has(entry.path)) continue;
        if (count >= IMPORT_MAX_FOLDERS) {
          capped = true;
          break;
        }
        visited.add(entry.path);
        count += 1;
        const child: FolderNode = { id: entry.path, name: entry.name };
        children.push(child);
        next.push({ node: child, path: entry.path, level: depth + 1 });
      }
      if (children.length > 0) node.children = children;
    }
    level = next;
  }
  return { folders: [root], capped };
}
