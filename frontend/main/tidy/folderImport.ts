// Taking a template's rules from an existing folder tree: a bounded scan, then one rule per
// top folder (and its sub-folders) typed by the files found or by its name.
import { baseName, joinPath, trimTrailingSeparators } from "../../appShell/paths";
import * as fs from "../../appShell/services/fs";
import { EXTENSION_FAMILIES, FAMILY_ORDER, familyOfExtension, type FamilyId } from "./families";
import { fileExtension, isIgnoredFile } from "./files";
import type { EditorRule } from "./editorModel";

export interface FolderScanNode {
  name: string;
  exts: string[];
  children: FolderScanNode[];
}

export const SCAN_SKIPPED_FOLDERS = ["node_modules", ".git", "target", "dist", "$recycle.bin", "system volume information"];
export const SCAN_ENTRY_BUDGET = 5000;
const SCAN_MAX_DEPTH = 4;
const MAX_TOP_FOLDERS = 30;
const MAX_SUB_FOLDERS = 20;
const MAX_NAME = 120;

const byName = new Intl.Collator(undefined, { numeric: true });

export type ReadDir = (path: string) => Promise<fs.DirEntry[]>;

/** The folder's tree: 5000 entries in all, four levels below it, never through a link. */
export async function scanFolderTree(path: string, readDir: ReadDir = fs.readDir): Promise<FolderScanNode> {
  const root = trimTrailingSeparators(path);
  let budget = SCAN_ENTRY_BUDGET;
  const walk = async (dir: string, name: string, depth: number): Promise<FolderScanNode> => {
    const node: FolderScanNode = { name, exts: [], children: [] };
    let entries: fs.DirEntry[];
    try {
      entries = await readDir(dir);
    } catch {
      return node;
    }
    for (const entry of entries) {
      if (budget <= 0) break;
      budget--;
      const n = entry.name;
      if (!n || n.startsWith(".") || SCAN_SKIPPED_FOLDERS.includes(n.toLowerCase())) continue;
      if (entry.isSymlink) continue;
      if (entry.isDirectory) {
        if (depth < SCAN_MAX_DEPTH) node.children.push(await walk(joinPath(dir, n), n, depth + 1));
      } else if (entry.isFile && !isIgnoredFile(n, true)) {
        const ext = fileExtension(n);
        if (ext && !node.exts.includes(ext)) node.exts.push(ext);
      }
    }
    node.children.sort((a, b) => byName.compare(a.name, b.name));
    return node;
  };
  return walk(root, baseName(root) || root, 0);
}

/** Every extension of the node and the nodes below it. */
export function collectTreeExtensions(node: FolderScanNode): string[] {
  const out = new Set<string>(node.exts);
  for (const child of node.children) for (const e of collectTreeExtensions(child)) out.add(e);
  return [...out];
}

/** "01 - Images" → "Images", "2) Photos" → "Photos"; digits without such a sign stay. */
export function stripNumberPrefix(name: string): string {
  const m = /^\s*\d+\s*[-._)]\s*/.exec(name);
  return (m ? name.slice(m[0].length) : name).trim();
}

const FOLDER_NAME_FAMILY_PATTERNS: ReadonlyArray<[FamilyId | "others", readonly string[]]> = [
  ["images", ["image", "images", "photo", "photos", "picture", "pictures", "capture", "captures", "screenshot", "screenshots", "illustration", "illustrations", "img"]],
  ["videos", ["vidéo", "vidéos", "video", "videos", "film", "films", "movie", "movies", "clip", "clips"]],
  ["musique", ["musique", "musiques", "music", "audio", "son", "sons", "sound", "sounds", "podcast", "podcasts"]],
  ["documents", ["document", "documents", "doc", "docs", "pdf", "pdfs", "papier", "papiers", "paper", "papers", "texte", "textes", "text", "texts"]],
  ["archives", ["archive", "archives", "zip", "zips", "compressé", "compressés", "compresse", "compresses", "compressed"]],
  ["programmes", ["programme", "programmes", "program", "programs", "installateur", "installateurs", "installer", "installers", "logiciel", "logiciels", "software", "app", "apps", "application", "applications", "setup", "setups"]],
  ["others", ["autre", "autres", "other", "others", "divers", "misc", "miscellaneous", "vrac"]],
];

export function familyFromFolderName(name: string): FamilyId | "others" | null {
  const key = stripNumberPrefix(name).trim().toLowerCase();
  return FOLDER_NAME_FAMILY_PATTERNS.find(([, names]) => names.includes(key))?.[0] ?? null;
}

export interface RuleType {
  extensions: string[];
  extensionPreset: string;
  isOthers: boolean;
}

export function ruleFromExtensions(extensions: readonly string[], name: string, catchAllAllowed: boolean): RuleType {
  const clean = [...new Set(extensions.map((e) => String(e).replace(/^\./, "").toLowerCase().trim()).filter((e) => e !== ""))];
  if (clean.length === 0) {
    const family = familyFromFolderName(name);
    if (family === "others") {
      return catchAllAllowed
        ? { extensions: [], extensionPreset: "custom", isOthers: true }
        : { extensions: [], extensionPreset: "", isOthers: false };
    }
    if (family) return { extensions: [...EXTENSION_FAMILIES[family]], extensionPreset: family, isOthers: false };
    return { extensions: [], extensionPreset: "", isOthers: false };
  }
  const families = clean.map(familyOfExtension);
  if (families.every((f) => f !== null && f === families[0])) {
    const family = families[0] as FamilyId;
    return { extensions: [...EXTENSION_FAMILIES[family]], extensionPreset: family, isOthers: false };
  }
  const met = FAMILY_ORDER.filter((f) => families.includes(f));
  const loose = clean.filter((e) => familyOfExtension(e) === null).sort();
  return { extensions: [...met.flatMap((f) => EXTENSION_FAMILIES[f]), ...loose], extensionPreset: "custom", isOthers: false };
}

const cutName = (name: string) => Array.from(name.trim()).slice(0, MAX_NAME).join("").trim();

export interface ImportedRules {
  rules: EditorRule[];
  added: number;
  skipped: number;
}

export function rulesFromFolderTree(
  tree: FolderScanNode,
  options: { topNames: readonly string[]; othersTaken: boolean },
  newId: () => string,
): ImportedRules {
  const known = new Set(options.topNames.map((n) => n.trim().toLowerCase()));
  let othersTaken = options.othersTaken;
  const rules: EditorRule[] = [];
  let added = 0;
  let skipped = 0;
  for (const child of tree.children.slice(0, MAX_TOP_FOLDERS)) {
    const name = cutName(child.name);
    if (!name) continue;
    if (known.has(name.toLowerCase())) {
      skipped++;
      continue;
    }
    known.add(name.toLowerCase());
    const type: RuleType =
      child.exts.length === 0 && child.children.length > 0
        ? { extensions: [], extensionPreset: "", isOthers: false }
        : ruleFromExtensions(child.exts, name, !othersTaken);
    if (type.isOthers) othersTaken = true;
    const top: EditorRule = { id: newId(), folderName: name, dateMode: "", ...type };
    if (!type.isOthers) delete top.isOthers;
    rules.push(top);
    added++;
    const seen = new Set<string>();
    for (const sub of child.children.slice(0, MAX_SUB_FOLDERS)) {
      const subName = cutName(sub.name);
      if (!subName || seen.has(subName.toLowerCase())) continue;
      seen.add(subName.toLowerCase());
      const subType = ruleFromExtensions(collectTreeExtensions(sub), subName, false);
      rules.push({ id: newId(), folderName: subName, dateMode: "", parentId: top.id, extensions: subType.extensions, extensionPreset: subType.extensionPreset });
      added++;
    }
  }
  return { rules, added, skipped };
}
