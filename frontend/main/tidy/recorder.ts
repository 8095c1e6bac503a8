// Records a run in the history as it goes: the entry is written at the first move and then at
// most once a second, so a crash or a kill leaves an entry that can still be undone.
import { makeId } from "../../appShell/makeId";
import type { HistoryHolder } from "./historyHolder";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

export const RECORD_WRITE_INTERVAL_MS = 1000;

export interface HistoryRecorder {
  add(record: TidyHistoryFile): void;
  /** The completed entry (written), or null when nothing was recorded; later calls answer the same. */
  finish(): TidyHistoryEntry | null;
}

export function createHistoryRecorder(
  categoryName: string,
  presetName: string,
  createdDirs: ReadonlySet<string>,
  history: HistoryHolder,
  now: () => number = Date.now,
): HistoryRecorder {
  const id = makeId();
  const timestamp = new Date(now());
  const files: TidyHistoryFile[] = [];
  let lastWrite = 0;
  let result: { entry: TidyHistoryEntry | null } | null = null;

  const snapshot = (provisional: boolean): TidyHistoryEntry => {
    const entry: TidyHistoryEntry = {
      id,
      timestamp,
      categoryName,
      presetName,
      filesCount: files.length,
      files: [...files],
      createdDirs: [...createdDirs],
      canUndo: true,
    };
    if (provisional) entry.inProgress = true;
    return entry;
  };
  const write = (entry: TidyHistoryEntry) => history.save([entry, ...history.get().filter((e) => e.id !== id)]);

  return {
    add(record) {
      files.push(record);
      if (result) return;
      const t = now();
      if (lastWrite === 0 || t - lastWrite > RECORD_WRITE_INTERVAL_MS) {
        lastWrite = t;
        write(snapshot(true));
      }
    },
    finish() {
      if (result) return result.entry;
      if (files.length === 0) {
        result = { entry: null };
        return null;
      }
      const entry = snapshot(false);
      write(entry);
      result = { entry };
      return entry;
    },
  };
}
