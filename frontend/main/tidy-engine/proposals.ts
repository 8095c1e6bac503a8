// The three proposals for a folder, each a complete list of create and move actions.
import { fileNameKey } from "../../appShell/platformNames";
import type { TidyItem } from "../shared/tidyItems";
import type { FileClassification } from "./classification";
import { documentTitle } from "./titles";
import { text } from "./domains";
import { findBestExistingFolder, pickAllowedOrFallback } from "./existingFolders";
import { sanitizeFolderName } from "./folderNameCleaner";
import { findLearnedFolder, type LearnedFolder } from "./learned";
import { localDay, normalizePath, parseStampFromName, validDate } from "./names";
import { MONTH_NAMES, type TidyOptions } from "./options";
import type { ProposalId, ReviewFlag, TidyAction } from "./records";
import type { RuleAnalysisPieces } from "./readerTypes";
import { OLDER_VERSIONS_FOLDER, findOlderVersions } from "./versions";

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

/** A new file name must be one name. */
function usableFileName(name: string | undefined): name is string {
  return !!name && name.trim() !== "" && name !== "." && name !== ".." && !name.includes("/") && !name.includes("\\");
}

function withSuffix(name: string, suffix: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)}${suffix}${name.slice(dot)}` : `${name}${suffix}`;
}

const cleanSegments = (segments: readonly string[]) => segments.map((s) => sanitizeFolderName(s)).filter((s) => s !== "");

export interface ModeInput {
  mode: ProposalId;
  files: readonly FileClassification[];
  root: string;
  duplicates: ReadonlySet<string>;
  allowed: readonly string[];
  options: TidyOptions;
  renaming: boolean;
  language: "fr" | "en";
  plan: ReadonlyMap<string, string[]> | null;
  learned: readonly LearnedFolder[];
  rules: RuleAnalysisPieces | null;
  review: (c: FileClassification) => ReviewFlag | undefined;
  collator: Intl.Collator;
}

/** The create and move actions of one proposal for the movable files. */
export function buildModeActions(input: ModeInput): TidyAction[] {
  const { mode, files, root: R, duplicates, allowed, options, language: L } = input;
  const richer = mode !== "simple";
  const structured = richer && allowed.length === 0;

  const typeCounts = new Map<string, number>();
  const aiCounts = new Map<string, number>();
  const aiSpelling = new Map<string, string>();
  if (mode === "advanced") {
    for (const c of files) {
      const typeKey = `${c.level1Category}\u0000${c.detectedDocType}`;
      typeCounts.set(typeKey, (typeCounts.get(typeKey) ?? 0) + 1);
      if (c.aiFolder) {
        const key = `${c.level1Category}/${c.aiFolder.toLowerCase()}`;
        aiCounts.set(key, (aiCounts.get(key) ?? 0) + 1);
        if (!aiSpelling.has(key)) aiSpelling.set(key, c.aiFolder);
      }
    }
  }

  const categories: string[] = [];
  const subfolders: string[] = [];
  const used = new Set<string>();
  const useFolder = (list: string[], path: string) => {
    if (!used.has(path)) {
      used.add(path);
      list.push(path);
    }
  };
  const nameCounts = new Map<string, number>();
  const moves: TidyAction[] = [];
  const movedFiles = new Map<TidyAction, FileClassification>();

  for (const c of files) {
    const item = c.file;
    const name = String(item.name);
    if (duplicates.has(item.path)) {
      moves.push({ type: "move_file", from: item.path, to: `${R}/Doublons/${name}`, fileName: name, category: "Doublons" });
      useFolder(categories, "Doublons");
      continue;
    }
    const category = allowed.length
      ? (findBestExistingFolder(c, allowed) ?? pickAllowedOrFallback(c.level1Category, allowed))
      : c.level1Category;

    let newName: string | undefined;
    const kindOn =
      c.level1Category === "Documents" ? options.renameDocuments : c.level1Category === "Images" ? options.renameImages : options.renameOthers;
    if (input.renaming && richer && kindOn) {
      const dot = name.lastIndexOf(".");
      const ownExtension = dot >= 0 ? name.slice(dot) : "";
      const candidates: (string | undefined)[] = [];
      if (c.facts && input.rules) {
        const title = documentTitle(c.facts, { requireWho: !input.rules.isGenericDocumentName(name) });
        if (title) candidates.push(title + ownExtension);
      }
      if (mode === "advanced" && c.aiTitle) candidates.push(c.aiTitle + ownExtension);
      candidates.push(c.suggestedRename);
      const chosen = candidates.find(usableFileName);
      if (chosen) {
        const key = `${category}\u0000${fileNameKey(chosen)}`;
        const n = (nameCounts.get(key) ?? 0) + 1;
        nameCounts.set(key, n);
        newName = n === 1 ? chosen : withSuffix(chosen, `_${n}`);
      }
    }

    let subs: string[] = [];
    if (structured) {
      const learned = c.level1Category === "Documents" && c.facts ? findLearnedFolder(c.facts, input.learned) : null;
      const learnedSegments = learned ? cleanSegments(learned.split("/")) : [];
      const planned = input.plan?.get(item.path);
      if (learnedSegments.length) subs = learnedSegments;
      else if (planned) subs = [...planned];
      else if (mode === "advanced") {
        if (c.level2Category && (typeCounts.get(`${c.level1Category}\u0000${c.detectedDocType}`) ?? 0) >= 3) {
          subs = cleanSegments(c.level2Category.split("/"));
        }
        const aiKey = c.aiFolder ? `${c.level1Category}/${c.aiFolder.toLowerCase()}` : null;
        if (aiKey && (aiCounts.get(aiKey) ?? 0) >= 2) {
          const folder = sanitizeFolderName(aiSpelling.get(aiKey)!);
          if (folder) subs = [folder];
        }
      }
    }
    if (allowed.length === 0) {
      if (options.imageFormatFolders && c.level1Category === "Images") {
        const format = imageFormatFolder(item);
        if (format) subs.push(format);
      }
      subs.push(...dateFolderParts(item, options.dateFolders, c.facts?.date, L));
    }

    const folder = [category, ...subs].join("/");
    useFolder(categories, category);
    if (subs.length) useFolder(subfolders, folder);
    const finalName = newName ?? name;
    const action: TidyAction = { type: "move_file", from: item.path, to: `${R}/${folder}/${finalName}`, fileName: name, category };
    if (newName !== undefined && newName !== name) action.newName = newName;
    const review = input.review(c);
    if (review) action.review = review;
    const topic = text(c.facts?.topic).trim();
    if (topic) action.topic = topic;
    moves.push(action);
    movedFiles.set(action, c);
  }

  // Older versions go into a folder beside the newest one.
  if (structured) {
    const records = [...movedFiles].map(([action, c]) => {
      const f = c.facts;
      const fingerprint = f ? [text(f.typeId) || text(f.typeLabel), text(f.date), text(f.issuer)].join("|") : undefined;
      return {
        id: action.from,
        name: action.newName ?? action.fileName ?? "",
        dir: action.to.slice(0, action.to.lastIndexOf("/")),
        modifiedAt: validDate(c.file.modifiedAt),
        fingerprint,
      };
    });
    const older = findOlderVersions(records, input.collator);
    if (older.size) {
      const olderFolder = OLDER_VERSIONS_FOLDER[L];
      for (const action of movedFiles.keys()) {
        if (!older.has(action.from)) continue;
        const cut = action.to.lastIndexOf("/");
        const dir = action.to.slice(0, cut);
        action.to = `${dir}/${olderFolder}/${action.to.slice(cut + 1)}`;
        useFolder(subfolders, `${dir.slice(R.length + 1)}/${olderFolder}`);
      }
    }
  }

  if (allowed.length) return moves;
  const creates: TidyAction[] = [...categories, ...subfolders].map((path) => ({ type: "create_folder", from: R, to: `${R}/${path}` }));
  return [...creates, ...moves];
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
