// The tidy history: trimming, crash-safe saving with storage-full fallbacks, and loading.
import { writeStorage } from "../../appShell/storage";
import { joinJournals, journalKeysOutside } from "./runJournal";
import { TIDY_KEYS } from "./stores";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

export const HISTORY_EVENT = "vantry:ranger-history-changed";
export const HISTORY_MAX_ENTRIES = 50;
const KEPT_ENTRIES_WITH_FILES = 20;
const KEPT_FILES = 6000;
const FALLBACK_ENTRIES = 20;
const FALLBACK_WITH_FILES = 2;

const withoutFiles = (e: TidyHistoryEntry): TidyHistoryEntry => {
  const { createdDirs: _dropped, unconfirmed: _unknown, ...rest } = e;
  return { ...rest, files: [], canUndo: false };
};

/** 50 entries at most; files for at most 20 entries and 6000 files, the first always keeping its own. */
export function trimTidyHistory(entries: readonly TidyHistoryEntry[]): TidyHistoryEntry[] {
  let kept = 0;
  let files = 0;
  let cutting = false;
  return entries.slice(0, HISTORY_MAX_ENTRIES).map((entry, index) => {
    if (entry.files.length === 0 && !entry.canUndo) return entry;
    if (!cutting && (kept >= KEPT_ENTRIES_WITH_FILES || (index > 0 && files + entry.files.length > KEPT_FILES))) cutting = true;
    if (cutting) return withoutFiles(entry);
    kept++;
    files += entry.files.length;
    return entry;
  });
}

function rawWrite(entries: readonly TidyHistoryEntry[]): boolean {
  try {
    localStorage.setItem(TIDY_KEYS.history, JSON.stringify(entries));
    return true;
  } catch {
    return false;
  }
}

/** What a history write kept: the list the page keeps, and whether storage took it (whole or shortened). */
export interface HistoryWrite {
  kept: TidyHistoryEntry[];
  stored: boolean;
}

/**
 * Writes the trimmed list: when storage is full, the 20 newest (two with files) are tried, then
 * the newest alone through writeStorage, which tells the user; the page then keeps the trimmed
 * list in memory.
 */
export function writeTidyHistory(entries: readonly TidyHistoryEntry[]): HistoryWrite {
  const trimmed = trimTidyHistory(entries);
  if (rawWrite(trimmed)) return { kept: trimmed, stored: true };
  const shorter = trimmed
    .slice(0, FALLBACK_ENTRIES)
    .map((e, i) => (i < FALLBACK_WITH_FILES || (e.files.length === 0 && !e.canUndo) ? e : withoutFiles(e)));
  if (rawWrite(shorter)) return { kept: shorter, stored: true };
  const stored = writeStorage(TIDY_KEYS.history, JSON.stringify(shorter.slice(0, 1)));
  return { kept: trimmed, stored };
}

/** Writes the list as writeTidyHistory does and answers the list the page keeps. */
export function saveTidyHistory(entries: readonly TidyHistoryEntry[]): TidyHistoryEntry[] {
  return writeTidyHistory(entries).kept;
}

/** Ids of the runs this window is recording now: a load while they go on must not call them interrupted. */
export const liveRuns = new Set<string>();

export function markInterruptedEntries(entries: readonly TidyHistoryEntry[]): TidyHistoryEntry[] {
  return entries.map((e) => {
    if (!e.inProgress || liveRuns.has(e.id)) return e;
    const { inProgress: _dropped, ...rest } = e;
    return { ...rest, interrupted: true };
  });
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

function readFile(value: unknown): TidyHistoryFile | null {
  if (!isObject(value) || typeof value.source !== "string" || typeof value.destination !== "string") return null;
  const file: TidyHistoryFile = {
    source: value.source,
    destination: value.destination,
    fileName: typeof value.fileName === "string" ? value.fileName : "",
  };
  if (value.isDir === true) file.isDir = true;
  return file;
}

/** One stored entry, or null for what is no entry at all; unreadable files make it not undoable. */
export function readHistoryEntry(value: unknown): TidyHistoryEntry | null {
  if (!isObject(value)) return null;
  const filesOk = Array.isArray(value.files);
  const files = filesOk ? (value.files as unknown[]).map(readFile).filter((f): f is TidyHistoryFile => f !== null) : [];
  const time = typeof value.timestamp === "string" || typeof value.timestamp === "number" ? new Date(value.timestamp) : new Date(NaN);
  const entry: TidyHistoryEntry = {
    ...(value as object),
    id: typeof value.id === "string" ? value.id : String(value.id ?? ""),
    timestamp: time,
    categoryName: typeof value.categoryName === "string" ? value.categoryName : "",
    presetName: typeof value.presetName === "string" ? value.presetName : "",
    filesCount: typeof value.filesCount === "number" ? value.filesCount : files.length,
    files,
    canUndo: filesOk && value.canUndo === true,
  } as TidyHistoryEntry;
  if (Array.isArray(value.unconfirmed)) entry.unconfirmed = value.unconfirmed.map(readFile).filter((f): f is TidyHistoryFile => f !== null);
  else delete entry.unconfirmed;
  if (Array.isArray(value.createdDirs)) entry.createdDirs = value.createdDirs.filter((d): d is string => typeof d === "string");
  else delete entry.createdDirs;
  const failed = value.failed;
  if (isObject(failed) && typeof failed.count === "number" && failed.count > 0) entry.failed = { count: failed.count, error: String(failed.error ?? "") };
  else delete entry.failed;
  return entry;
}

/** The stored list; null when absent, "unreadable" when it is there but no list can be read from it. */
function readStoredList(): TidyHistoryEntry[] | null | "unreadable" {
  let text: string | null;
  try {
    text = localStorage.getItem(TIDY_KEYS.history);
  } catch {
    return "unreadable";
  }
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    console.error("❌ Historique Ranger illisible, ignoré:", error);
    return "unreadable";
  }
  if (!Array.isArray(value)) return "unreadable";
  return value.map(readHistoryEntry).filter((e): e is TidyHistoryEntry => e !== null);
}

/**
 * The stored history, or null when there is none to take (absent, not a list, unreadable). On
 * the page's first load, the slices of runs a kill cut short join their entries, entries left in
 * progress become interrupted and the list is saved; then the slices go.
 */
export function loadTidyHistory(firstLoad: boolean): TidyHistoryEntry[] | null {
  const stored = readStoredList();
  if (stored === "unreadable") return null;
  if (!firstLoad) return stored;
  const stale = journalKeysOutside(liveRuns);
  if (stored === null && stale.length === 0) return null;
  const { entries, joined } = stale.length > 0 ? joinJournals(stored ?? [], liveRuns) : { entries: stored ?? [], joined: false };
  let kept: TidyHistoryEntry[] | null = stored;
  if (joined || entries.some((e) => e.inProgress && !liveRuns.has(e.id))) {
    let write = writeTidyHistory(markInterruptedEntries(entries));
    // Slices fill the storage the joined list needs: they go, and the list is tried again.
    if (!write.stored && stale.length > 0) {
      removeKeys(stale);
      write = writeTidyHistory(markInterruptedEntries(entries));
    }
    if (!write.stored) return write.kept;
    kept = write.kept;
  }
  removeKeys(stale);
  return kept;
}

function removeKeys(keys: readonly string[]): void {
  for (const key of keys) {
    try {
      localStorage.removeItem(key);
    } catch {
      /* left for the next start */
    }
  }
}

/** After an undo: the restored items leave the entry; when none would be left it only stops being undoable. */
export function withoutRestoredFiles(entry: TidyHistoryEntry, restored: ReadonlySet<string>): TidyHistoryEntry {
  const left = entry.files.filter((f) => !restored.has(f.destination));
  if (left.length === 0) return { ...entry, canUndo: false };
  return { ...entry, files: left, filesCount: left.length, canUndo: true };
}
