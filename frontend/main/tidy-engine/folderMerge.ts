// The folders lying directly in the tidied folder: merged item by item into a proposal's
// folder of the same meaning, or moved whole into the category most of their files belong to.
import type { TidyItem } from "../shared/tidyItems";
import type { FileClassification } from "./classification";
import { TIDY_EXECUTABLE_EXTENSIONS } from "./families";
import { fold, getRelativeParts, normalizePath } from "./names";
import type { TidyAction } from "./records";

export const CATEGORY_FOLDERS = ["Images", "Documents", "Audio", "Vidéos", "Archives", "Exécutables", "Autres", "Doublons"] as const;
const CATEGORY_SET: ReadonlySet<string> = new Set(CATEGORY_FOLDERS);
const PROGRAMS: ReadonlySet<string> = new Set(TIDY_EXECUTABLE_EXTENSIONS);
const PROGRAM_FILES: ReadonlySet<string> = new Set([...TIDY_EXECUTABLE_EXTENSIONS, "dll", "appimage", "dmg", "pkg", "deb"]);
const MEDIA = new Set(["Images", "Vidéos", "Audio"]);

/** The key under which folder names are compared: Image, images and Images (2) are one. */
export function folderKey(name: string): string {
  return fold(String(name ?? ""))
    .replace(/\s*\(\d+\)\s*$/, "")
    .replace(/\s*-\s*(?:copie|copy)(?:\s*\(\d+\))?\s*$/, "")
    .replace(/[_.-]+/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .split(" ")
    .map((w) => (w.length > 3 && w.endsWith("s") ? w.slice(0, -1) : w))
    .join(" ");
}

function isShortCode(name: string, key: string): boolean {
  return /^[a-z0-9]{2,5}$/.test(key) && name === name.toUpperCase() && name !== name.toLowerCase();
}

/** A program or a piece of one (an installer, a library, a package). */
export function isProgramFile(item: TidyItem): boolean {
  return PROGRAM_FILES.has(extensionForCount(item));
}

function extensionForCount(item: TidyItem): string {
  if (typeof item.extension === "string" && item.extension) return item.extension.toLowerCase();
  const name = String(item.name ?? "");
  const dot = name.lastIndexOf(".");
  return (dot >= 0 ? name.slice(dot + 1) : name).toLowerCase();
}

/** Where the items lie below the tidied folder: the same for every proposal, so worked out once. */
export interface FolderLayout {
  /** The folders lying directly in the tidied folder (hidden and system ones left out). */
  tops: TidyItem[];
  /** Each top folder's own items, by its name. */
  children: Map<string, TidyItem[]>;
  /** The category a top folder goes into when moved whole, by its name. */
  wholeCategory: Map<string, string>;
  /** "Category/Sub" for the folders lying in a category folder. */
  secondLevel: string[];
}

export function folderLayout(
  items: readonly TidyItem[],
  basePath: string,
  classifications: ReadonlyMap<string, FileClassification>,
): FolderLayout {
  // Every item indexed once by the top-level folder it lies in.
  const tops: TidyItem[] = [];
  const children = new Map<string, TidyItem[]>();
  const subtreeFiles = new Map<string, TidyItem[]>();
  const secondLevel: string[] = [];
  for (const item of items) {
    const parts = getRelativeParts(item.path, basePath);
    if (parts.length === 1) {
      if (item.isDir && !item.name.startsWith(".") && !item.name.startsWith("$")) tops.push(item);
      continue;
    }
    if (parts.length < 2) continue;
    const top = parts[0];
    if (parts.length === 2) push(children, top, item);
    if (!item.isDir) push(subtreeFiles, top, item);
    // Folders under Doublons hold earlier copies: nothing else is merged into them.
    if (item.isDir && parts.length === 2 && CATEGORY_SET.has(top) && top !== "Doublons") secondLevel.push(`${top}/${parts[1]}`);
  }
  const wholeCategory = new Map<string, string>();
  for (const folder of tops) {
    if (!wholeCategory.has(folder.name)) wholeCategory.set(folder.name, categoryOfWhole(subtreeFiles.get(folder.name) ?? [], classifications));
  }
  return { tops, children, wholeCategory, secondLevel };
}

// The category most of a folder's files belong to; a folder holding a program goes with the programs.
function categoryOfWhole(files: readonly TidyItem[], classifications: ReadonlyMap<string, FileClassification>): string {
  const counts = new Map<string, number>();
  let holdsProgram = false;
  for (const file of files) {
    const extension = extensionForCount(file);
    if (PROGRAMS.has(extension)) holdsProgram = true;
    const category = PROGRAM_FILES.has(extension) ? "Exécutables" : (classifications.get(file.path)?.level1Category ?? "Autres");
    counts.set(category, (counts.get(category) ?? 0) + 1);
  }
  let dominant = "Autres";
  let most = 0;
  for (const [category, n] of counts) if (n > most) [dominant, most] = [category, n];
  const share = files.length ? most / files.length : 0;
  return holdsProgram && !(MEDIA.has(dominant) && share >= 0.6) ? "Exécutables" : share >= 0.6 ? dominant : "Autres";
}

export interface FolderActionInput {
  layout: FolderLayout;
  root: string;
  actions: readonly TidyAction[];
  fileNamesIgnoreCase: boolean;
}

/** The actions that tidy the folders lying in the tidied folder, to append to a proposal. */
export function buildFolderActions({ layout, root, actions, fileNamesIgnoreCase }: FolderActionInput): TidyAction[] {
  const { tops, children, wholeCategory, secondLevel } = layout;
  if (tops.length === 0) return [];

  const mergeMap = new Map<string, string>();
  const keys = new Map<string, string>();
  const keyOf = (name: string) => {
    let k = keys.get(name);
    if (k === undefined) keys.set(name, (k = folderKey(name)));
    return k;
  };
  for (const c of CATEGORY_FOLDERS) mergeMap.set(keyOf(c), c);
  const offered = new Set<string>();
  const offer = (path: string) => {
    if (offered.has(path)) return;
    offered.add(path);
    const last = path.slice(path.lastIndexOf("/") + 1);
    const k = keyOf(last);
    if (!k || /^\d/.test(k) || isShortCode(last, k)) return;
    const present = mergeMap.get(k);
    if (present === undefined || path.length < present.length) mergeMap.set(k, path);
  };
  const rootPrefix = normalizePath(root) + "/";
  const seenDirs = new Set<string>();
  for (const action of actions) {
    if (action.type === "create_folder") continue;
    const to = normalizePath(action.to);
    const dir = to.slice(0, to.lastIndexOf("/"));
    if (seenDirs.has(dir) || !to.startsWith(rootPrefix)) continue;
    seenDirs.add(dir);
    const parts = to.slice(rootPrefix.length).split("/").filter((s) => s !== "");
    for (let i = 2; i < parts.length; i++) offer(parts.slice(0, i).join("/"));
  }
  for (const path of secondLevel) offer(path);

  const creates: string[] = [];
  const createSet = new Set<string>();
  const toCreate = (folder: string) => {
    if (!createSet.has(folder)) {
      createSet.add(folder);
      creates.push(folder);
    }
  };
  const moves: TidyAction[] = [];
  for (const folder of tops) {
    if (CATEGORY_SET.has(folder.name)) continue;
    const destination = mergeMap.get(keyOf(folder.name));
    if (destination !== undefined) {
      // Where names ignore case, "documents" is the folder "Documents" itself: it stays.
      if (fileNamesIgnoreCase && !destination.includes("/") && destination.toLowerCase() === folder.name.toLowerCase()) continue;
      for (const child of children.get(folder.name) ?? []) {
        moves.push({
          type: child.isDir ? "move_folder" : "move_file",
          from: child.path,
          to: `${root}/${destination}/${child.name}`,
          fileName: child.name,
          category: destination.split("/")[0],
          mergeFrom: folder.path,
        });
      }
      if (!destination.includes("/")) toCreate(destination);
      continue;
    }
    const category = wholeCategory.get(folder.name)!;
    moves.push({ type: "move_folder", from: folder.path, to: `${root}/${category}/${folder.name}`, fileName: folder.name, category });
    toCreate(category);
  }

  const already = new Set(actions.filter((a) => a.type === "create_folder").map((a) => normalizePath(a.to)));
  const createActions: TidyAction[] = creates
    .filter((folder) => !already.has(normalizePath(`${root}/${folder}`)))
    .map((folder) => ({ type: "create_folder", from: root, to: `${root}/${folder}` }));
  return [...createActions, ...moves];
}

function push<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}
