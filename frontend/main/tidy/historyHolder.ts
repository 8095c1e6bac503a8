// The page's history list, mirrored for the asynchronous run, recorder and undo: they read and
// write the current list, never a copy taken when they started.
import { loadTidyHistory, writeTidyHistory } from "./history";
import type { TidyHistoryEntry } from "./types";

export interface HistoryHolder {
  get(): TidyHistoryEntry[];
  /** Trims, writes (with the storage-full fallbacks) and keeps what saving answered; false when storage took nothing. */
  save(entries: readonly TidyHistoryEntry[]): boolean;
  /** Keeps and shows the list without writing it. */
  show(entries: readonly TidyHistoryEntry[]): void;
  /** Reads the store; the first load marks entries left in progress as interrupted. */
  load(firstLoad: boolean): void;
  subscribe(listener: () => void): () => void;
}

export function createHistoryHolder(): HistoryHolder {
  let list: TidyHistoryEntry[] = [];
  const listeners = new Set<() => void>();
  const set = (next: TidyHistoryEntry[]) => {
    list = next;
    for (const l of listeners) l();
  };
  return {
    get: () => list,
    save: (entries) => {
      const { kept, stored } = writeTidyHistory(entries);
      set(kept);
      return stored;
    },
    show: (entries) => set([...entries]),
    load: (firstLoad) => {
      const loaded = loadTidyHistory(firstLoad);
      if (loaded) set(loaded);
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
