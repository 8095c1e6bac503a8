// One proposal's create and move actions for the movable files. What does not depend on the
// proposal (a file's category, date folders, topic) is placed once and shared by all three.
import { fileNameKey } from "../../appShell/platformNames";
import type { FileClassification } from "./classification";
import { documentTitle } from "./titles";
import { text } from "./domains";
import { findBestExistingFolder, pickAllowedOrFallback, type FolderContent } from "./existingFolders";
import { sanitizeFolderName } from "./folderNameCleaner";
import { findLearnedFolder, type LearnedFolder } from "./learned";
import { validDate } from "./names";
import { dateFolderParts, imageFormatFolder, withSuffix } from "./proposals";
import type { TidyOptions } from "./options";
import type { ProposalId, ReviewFlag, TidyAction } from "./records";
import type { RuleAnalysisPieces } from "./readerTypes";
import { OLDER_VERSIONS_FOLDER, findOlderVersions } from "./versions";

/** A new file name must be one name. */
function usableFileName(name: string | undefined): name is string {
  return !!name && name.trim() !== "" && name !== "." && name !== ".." && !name.includes("/") && !name.includes("\\");
}

const cleanSegments = (segments: readonly string[]) => segments.map((s) => sanitizeFolderName(s)).filter((s) => s !== "");

/** What every proposal does alike with one movable file. */
export interface Placement {
  c: FileClassification;
  name: string;
  duplicate: boolean;
  category: string;
  /** The image-format and date folders below the proposal's own, as "/A/B" ("" for none). */
  tail: string;
  topic: string;
  /** The facts that make two documents one document in two versions. */
  fingerprint: string | undefined;
  modifiedAt: Date | null;
}

export interface PlacementInput {
  files: readonly FileClassification[];
  duplicates: ReadonlySet<string>;
  allowed: readonly string[];
  /** What each allowed folder mostly holds, when known. */
  contents?: ReadonlyMap<string, FolderContent | null>;
  options: TidyOptions;
  language: "fr" | "en";
}

export function placeFiles({ files, duplicates, allowed, contents, options, language }: PlacementInput): Placement[] {
  return files.map((c) => {
    const item = c.file;
    const name = String(item.name);
    const duplicate = duplicates.has(item.path);
    // A file no existing folder has a reason to take goes to its own category folder, made for it.
    const category = duplicate
      ? "Doublons"
      : allowed.length
        ? (findBestExistingFolder(c, allowed, contents) ?? pickAllowedOrFallback(c.level1Category, allowed) ?? c.level1Category)
        : c.level1Category;
    let tail = "";
    if (!duplicate && allowed.length === 0) {
      if (options.imageFormatFolders && c.level1Category === "Images") {
        const format = imageFormatFolder(item);
        if (format) tail += `/${format}`;
      }
      for (const part of dateFolderParts(item, options.dateFolders, c.facts?.date, language)) tail += `/${part}`;
    }
    const f = c.facts;
    const fingerprint = f ? [text(f.typeId) || text(f.typeLabel), text(f.date), text(f.issuer)].join("|") : undefined;
    return { c, name, duplicate, category, tail, topic: text(f?.topic).trim(), fingerprint, modifiedAt: validDate(item.modifiedAt) };
  });
}

export interface ModeInput extends PlacementInput {
  mode: ProposalId;
  root: string;
  renaming: boolean;
  plan: ReadonlyMap<string, string[]> | null;
  learned: readonly LearnedFolder[];
  rules: RuleAnalysisPieces | null;
  review: (c: FileClassification) => ReviewFlag | undefined;
  collator: Intl.Collator;
  /** `placeFiles` of this input, made once for the three proposals. */
  placements: readonly Placement[];
}

/** The create and move actions of one proposal for the movable files. */
export function buildModeActions(input: ModeInput): TidyAction[] {
  const { mode, files, root: R, allowed, options, language: L, placements } = input;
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
  const moved: { action: TidyAction; placed: Placement }[] = [];

  for (const placed of placements) {
    const { c, name, category } = placed;
    const item = c.file;
    if (placed.duplicate) {
      moves.push({ type: "move_file", from: item.path, to: `${R}/Doublons/${name}`, fileName: name, category: "Doublons" });
      useFolder(categories, "Doublons");
      continue;
    }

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

    let subs: readonly string[] = [];
    if (structured) {
      const learned = c.level1Category === "Documents" && c.facts ? findLearnedFolder(c.facts, input.learned) : null;
      const learnedSegments = learned ? cleanSegments(learned.split("/")) : [];
      const planned = input.plan?.get(item.path);
      if (learnedSegments.length) subs = learnedSegments;
      else if (planned) subs = planned;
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

    const folder = (subs.length ? `${category}/${subs.join("/")}` : category) + placed.tail;
    useFolder(categories, category);
    if (folder !== category) useFolder(subfolders, folder);
    const finalName = newName ?? name;
    const action: TidyAction = { type: "move_file", from: item.path, to: `${R}/${folder}/${finalName}`, fileName: name, category };
    if (newName !== undefined && newName !== name) action.newName = newName;
    const review = input.review(c);
    if (review) action.review = review;
    if (placed.topic) action.topic = placed.topic;
    moves.push(action);
    moved.push({ action, placed });
  }

  // Older versions go into a folder beside the newest one.
  if (structured) {
    const records = moved.map(({ action, placed }) => ({
      id: action.from,
      name: action.newName ?? action.fileName ?? "",
      dir: action.to.slice(0, action.to.lastIndexOf("/")),
      modifiedAt: placed.modifiedAt,
      fingerprint: placed.fingerprint,
    }));
    const older = findOlderVersions(records, input.collator);
    if (older.size) {
      const olderFolder = OLDER_VERSIONS_FOLDER[L];
      for (const { action } of moved) {
        if (!older.has(action.from)) continue;
        const cut = action.to.lastIndexOf("/");
        const dir = action.to.slice(0, cut);
        action.to = `${dir}/${olderFolder}/${action.to.slice(cut + 1)}`;
        useFolder(subfolders, `${dir.slice(R.length + 1)}/${olderFolder}`);
      }
    }
  }

  // Reusing a structure makes only the folders it lacks: copies' Doublons and the category
  // folders of files no existing folder takes.
  const made = allowed.length ? categories.filter((c) => !allowed.includes(c)) : [...categories, ...subfolders];
  const creates: TidyAction[] = made.map((path) => ({ type: "create_folder", from: R, to: `${R}/${path}` }));
  return [...creates, ...moves];
}
