// A running entry's moves are written a slice at a time, each slice under a key of its own, so a
// write costs the slice and not the run so far. The history list holds the entry's head (in
// progress) from its first write; the finished entry replaces it whole and its slices go. After a
// kill, the first load joins the slices to their entry (or makes the entry again from the first
// slice when the list lost it), and the entry reads as if it had been rewritten at every slice.
import { writeStorage } from "../../appShell/storage";
import { TIDY_KEYS } from "./stores";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

export const JOURNAL_PREFIX = `${TIDY_KEYS.history}_run_`;

/** The entry's fields a lost head is made again from; the first slice carries them. */
export interface JournalHead {
  id: string;
  timestamp: string;
  categoryName: string;
  presetName: string;
}

export interface JournalSlice {
  head?: JournalHead;
  /** Moves made. */
  files?: TidyHistoryFile[];
  /** Moves sent to the core and not yet answered. */
  unconfirmed?: TidyHistoryFile[];
  /** Folders the run made since the slice before. */
  createdDirs?: string[];
}

export const journalKey = (id: string, index: number) => `${JOURNAL_PREFIX}${id}_${index}`;

/** Writes one slice; false (and the storage-full notice) when storage refuses it. */
export function writeJournalSlice(id: string, index: number, slice: JournalSlice): boolean {
  return writeStorage(journalKey(id, index), JSON.stringify(slice));
}

export function removeJournal(id: string, count: number): void {
  for (let i = 0; i < count; i++) {
    try {
      localStorage.removeItem(journalKey(id, i));
    } catch {
      /* a key left behind goes at the next start */
    }
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** Every run's slices in storage, in their order, by the run's id; unreadable slices count as empty. */
export function readJournals(): Map<string, JournalSlice[]> {
  const found = new Map<string, { index: number; slice: JournalSlice }[]>();
  let keys: string[] = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key?.startsWith(JOURNAL_PREFIX)) keys.push(key);
    }
  } catch {
    keys = [];
  }
  for (const key of keys) {
    const rest = key.slice(JOURNAL_PREFIX.length);
    const at = rest.lastIndexOf("_");
    const index = Number(rest.slice(at + 1));
    if (at <= 0 || !Number.isInteger(index) || index < 0) continue;
    let slice: JournalSlice = {};
    try {
      const value: unknown = JSON.parse(localStorage.getItem(key) ?? "null");
      if (isObject(value)) slice = value as JournalSlice;
    } catch {
      /* an unreadable slice adds nothing */
    }
    const id = rest.slice(0, at);
    const list = found.get(id) ?? [];
    list.push({ index, slice });
    found.set(id, list);
  }
  return new Map([...found].map(([id, list]) => [id, list.sort((a, b) => a.index - b.index).map((s) => s.slice)]));
}

/** The keys of every slice in storage whose run is not among `live`. */
export function journalKeysOutside(live: ReadonlySet<string>): string[] {
  const keys: string[] = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (!key?.startsWith(JOURNAL_PREFIX)) continue;
      const rest = key.slice(JOURNAL_PREFIX.length);
      if (!live.has(rest.slice(0, rest.lastIndexOf("_")))) keys.push(key);
    }
  } catch {
    /* nothing to clear */
  }
  return keys;
}

const recordsOf = (value: unknown): TidyHistoryFile[] =>
  Array.isArray(value)
    ? value.filter((f): f is TidyHistoryFile => isObject(f) && typeof f.source === "string" && typeof f.destination === "string").map((f) => ({
        source: f.source,
        destination: f.destination,
        fileName: typeof f.fileName === "string" ? f.fileName : "",
        ...(f.isDir === true ? { isDir: true } : {}),
      }))
    : [];

const pairKey = (f: TidyHistoryFile) => `${f.source}\u0000${f.destination}`;

/**
 * The entry with its slices joined: moves in order, each once (a list written by another writer
 * during the run may already hold some), the folders of every slice. Without an entry, the first
 * slice's head makes one; without a head there is nothing to make.
 */
export function joinJournal(entry: TidyHistoryEntry | null, slices: readonly JournalSlice[]): TidyHistoryEntry | null {
  const head = slices.find((s) => isObject(s.head))?.head;
  let base = entry;
  if (!base) {
    if (!head || typeof head.id !== "string") return null;
    base = {
      id: head.id,
      timestamp: new Date(head.timestamp),
      categoryName: typeof head.categoryName === "string" ? head.categoryName : "",
      presetName: typeof head.presetName === "string" ? head.presetName : "",
      filesCount: 0,
      files: [],
      canUndo: true,
      inProgress: true,
    };
  }
  const seen = new Set(base.files.map(pairKey));
  const files = [...base.files];
  const planned = [...(base.unconfirmed ?? [])];
  const dirs = new Set(base.createdDirs ?? []);
  for (const slice of slices) {
    for (const f of recordsOf(slice.files)) {
      if (seen.has(pairKey(f))) continue;
      seen.add(pairKey(f));
      files.push(f);
    }
    planned.push(...recordsOf(slice.unconfirmed));
    if (Array.isArray(slice.createdDirs)) for (const d of slice.createdDirs) if (typeof d === "string") dirs.add(d);
  }
  const unconfirmed = planned.filter((f) => !seen.has(pairKey(f)));
  const joined: TidyHistoryEntry = { ...base, files, filesCount: files.length, createdDirs: [...dirs], canUndo: base.canUndo || files.length > 0 };
  if (unconfirmed.length > 0) joined.unconfirmed = unconfirmed;
  else delete joined.unconfirmed;
  return joined;
}

/**
 * The list with the slices of every run that is not `live` joined to its entry: only an entry
 * left in progress takes them (a finished one was written whole before its slices went), and a
 * run whose entry the list lost comes back in its place by time. `joined` tells whether anything
 * changed.
 */
export function joinJournals(entries: readonly TidyHistoryEntry[], live: ReadonlySet<string>): { entries: TidyHistoryEntry[]; joined: boolean } {
  const journals = readJournals();
  let joined = false;
  const out = entries.map((e) => {
    const slices = journals.get(e.id);
    if (!slices || !e.inProgress || live.has(e.id)) return e;
    joined = true;
    return joinJournal(e, slices) ?? e;
  });
  const known = new Set(entries.map((e) => e.id));
  for (const [id, slices] of journals) {
    if (known.has(id) || live.has(id)) continue;
    const made = joinJournal(null, slices);
    if (!made || made.files.length + (made.unconfirmed?.length ?? 0) === 0) continue;
    joined = true;
    const at = out.findIndex((e) => !(e.timestamp.getTime() >= made.timestamp.getTime()));
    out.splice(at < 0 ? out.length : at, 0, made);
  }
  return { entries: out, joined };
}
