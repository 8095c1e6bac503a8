// Records a run in the history as it goes: the entry is written at the first move and then at
// most once a second, and a second after a move left unwritten (a run stalled on a slow move),
// so a crash or a kill leaves an entry that can still be undone. Moves sent to the core together
// are written first as planned and then confirmed, so a kill during the call loses none of them.
import { makeId } from "../../appShell/makeId";
import { liveRuns } from "./history";
import type { HistoryHolder } from "./historyHolder";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

export const RECORD_WRITE_INTERVAL_MS = 1000;

export interface HistoryRecorder {
  add(record: TidyHistoryFile): void;
  /** Writes the entry now (folders were just created: a kill must leave them to an entry). */
  save(): void;
  /** Writes these moves now as sent and not yet answered, in place of any plan before. */
  plan(records: readonly TidyHistoryFile[]): void;
  /** The made moves of the plan join the entry and the plan goes, in one write. */
  confirm(done: readonly TidyHistoryFile[]): void;
  /** The completed entry (written), or null when nothing was recorded; later calls answer the same. */
  finish(): TidyHistoryEntry | null;
}

export function createHistoryRecorder(
  categoryName: string,
  presetName: string,
  createdDirs: ReadonlySet<string>,
  history: Pick<HistoryHolder, "get" | "save">,
  now: () => number = Date.now,
): HistoryRecorder {
  const id = makeId();
  const timestamp = new Date(now());
  const files: TidyHistoryFile[] = [];
  let planned: readonly TidyHistoryFile[] = [];
  let lastWrite = 0;
  let written = false;
  let result: { entry: TidyHistoryEntry | null } | null = null;
  let trailing: ReturnType<typeof setTimeout> | null = null;
  liveRuns.add(id);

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
    if (provisional && planned.length > 0) entry.unconfirmed = [...planned];
    return entry;
  };
  const write = (entry: TidyHistoryEntry) => {
    if (trailing) clearTimeout(trailing);
    trailing = null;
    written = true;
    history.save([entry, ...history.get().filter((e) => e.id !== id)]);
  };
  const saveNow = () => {
    if (result) return;
    lastWrite = now();
    write(snapshot(true));
  };

  return {
    add(record) {
      files.push(record);
      if (result) return;
      const t = now();
      if (files.length === 1 || t - lastWrite > RECORD_WRITE_INTERVAL_MS) {
        lastWrite = t;
        write(snapshot(true));
      } else {
        trailing ??= setTimeout(() => {
          trailing = null;
          if (result) return;
          lastWrite = now();
          write(snapshot(true));
        }, RECORD_WRITE_INTERVAL_MS);
      }
    },
    save: saveNow,
    plan(records) {
      planned = [...records];
      saveNow();
    },
    confirm(done) {
      files.push(...done);
      planned = [];
      saveNow();
    },
    finish() {
      if (result) return result.entry;
      liveRuns.delete(id);
      if (files.length === 0) {
        // An entry written for its folders alone goes: nothing of it is left to undo.
        if (written) history.save(history.get().filter((e) => e.id !== id));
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
