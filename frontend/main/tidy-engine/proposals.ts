// The pieces of the three proposals: image-format and date folders, the folders created, and
// targets made unique.
import { fileNameKey } from "../../appShell/platformNames";
import type { TidyItem } from "../shared/tidyItems";
import { text } from "./domains";
import { sanitizeFolderName } from "./folderNameCleaner";
import { localDay, normalizePath, parseStampFromName, validDate } from "./names";
import { MONTH_NAMES, type TidyOptions } from "./options";
import type { TidyAction } from "./records";

const FORMAT_NAMES: Readonly<Record<string, string>> = { jpeg: "JPG", jpg: "JPG", tif: "TIFF", tiff: "TIFF", heif: "HEIC" };

/** The image-format folder of an image (JPG, PNG, HEIC…), or null. */
export function imageFormatFolder(item: TidyItem): string | null {
  const name = String(item.name ?? "");
  let extension = typeof item.extension === "string" && item.extension ? item.extension.toLowerCase() : "";
  if (!extension) {
    const dot = name.lastIndexOf(".");
    extension = dot >= 0 ? name.slice(dot + 1).toLowerCase() : "";
  }
  if (!extension || extension === name.toLowerCase()) return null;
  return sanitizeFolderName(FORMAT_NAMES[extension] ?? extension.toUpperCase()) || null;
}

function yearMonth(date: string): [string, number] | null {
  const year = date.slice(0, 4);
  const month = Number(date.slice(5, 7));
  return /^\d{4}$/.test(year) && /^\d{2}$/.test(date.slice(5, 7)) && month >= 1 && month <= 12 ? [year, month] : null;
}

/** The date folders of a file: [] , [YYYY] or [YYYY, "MM - Month"]. */
export function dateFolderParts(item: TidyItem, mode: TidyOptions["dateFolders"], factsDate: unknown, language: "fr" | "en"): string[] {
  if (mode !== "year" && mode !== "year-month") return [];
  const candidates = [text(factsDate), parseStampFromName(String(item.name ?? "")) ?? ""];
  const local = validDate(item.modifiedAt) ?? validDate(item.createdAt);
  if (local) candidates.push(localDay(local));
  for (const candidate of candidates) {
    const found = yearMonth(candidate);
    if (!found) continue;
    const [year, month] = found;
    if (mode === "year") return [year];
    return [year, `${String(month).padStart(2, "0")} - ${MONTH_NAMES[language][month - 1]}`];
  }
  return [];
}

/** The folders a list of actions creates, relative to the root, in order and without repeats. */
export function getUsedCategories(actions: readonly TidyAction[], root: string): string[] {
  const base = normalizePath(root);
  const out: string[] = [];
  const seen = new Set<string>();
  for (const action of actions) {
    if (action.type !== "create_folder") continue;
    const to = normalizePath(action.to);
    const rel = to.startsWith(base + "/") ? to.slice(base.length + 1) : to.slice(to.lastIndexOf("/") + 1);
    if (!seen.has(rel)) {
      seen.add(rel);
      out.push(rel);
    }
  }
  return out;
}

export function withSuffix(name: string, suffix: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)}${suffix}${name.slice(dot)}` : `${name}${suffix}`;
}

/** The keys under which `makeTargetsUnique` compares paths. */
export function pathKeys(paths: Iterable<string>, ignoreCase: boolean): Set<string> {
  const keys = new Set<string>();
  for (const path of paths) keys.add(fileNameKey(path, ignoreCase));
  return keys;
}

/**
 * Makes every target of a proposal unique: a later action whose target is already taken (by
 * an earlier one, by an existing item, or as a folder that the proposal creates or moves into)
 * gets the next free name, "_2", "_3"… for files and " (1)", " (2)"… for folders.
 * `existing` holds the `pathKeys` of what already lies there: those are taken too, so the names
 * shown are the names the run will use.
 */
export function makeTargetsUnique(actions: TidyAction[], root: string, ignoreCase: boolean, existing: ReadonlySet<string> = new Set()): void {
  const key = (path: string) => fileNameKey(path, ignoreCase);
  const base = key(root);
  const taken = new Set<string>();
  const folders = new Set<string>();
  const isFree = (k: string) => !existing.has(k) && !taken.has(k) && !folders.has(k);
  const addFolderChain = (path: string) => {
    for (let p = path; p.length > base.length; p = p.slice(0, p.lastIndexOf("/"))) {
      const k = key(p);
      if (folders.has(k)) return;
      folders.add(k);
    }
  };
  for (const a of actions) {
    if (a.type === "create_folder") addFolderChain(a.to);
    else addFolderChain(a.to.slice(0, a.to.lastIndexOf("/")));
  }
  for (const a of actions) {
    if (a.type === "create_folder") continue;
    const target = key(a.to);
    if (isFree(target)) {
      taken.add(target);
      continue;
    }
    const cut = a.to.lastIndexOf("/");
    const dir = a.to.slice(0, cut);
    const name = a.to.slice(cut + 1);
    for (let n = a.type === "move_file" ? 2 : 1; ; n++) {
      const candidate = a.type === "move_file" ? withSuffix(name, `_${n}`) : `${name} (${n})`;
      const to = `${dir}/${candidate}`;
      const k = key(to);
      if (!isFree(k)) continue;
      a.to = to;
      if (a.type === "move_file") {
        if (candidate !== a.fileName) a.newName = candidate;
        else delete a.newName;
      }
      taken.add(k);
      break;
    }
  }
}
