// Records a run in the history as it goes, so a crash or a kill leaves an entry that can still be
// undone: the entry's head (in progress) goes into the history list at the first write, and the
// moves go into slices of their own (runJournal), each written once for the moves since the last,
// so a write costs what it adds and not the run so far. Moves sent to the core together are
// written first as planned and then confirmed in the same slice, so a kill during the call loses
// none of them. Single records are written at the first one, then at most once a second, and a
// second after one left unwritten (a run stalled on a slow move). The finished entry replaces the
// head whole and its slices go.
import { makeId } from "../../appShell/makeId";
import { liveRuns } from "./history";
import { removeJournal, writeJournalSlice, type JournalSlice } from "./runJournal";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

export const RECORD_WRITE_INTERVAL_MS = 1000;

/** Where a recorder writes: the list as it is now, and its writer. */
export interface HistoryStore {
  get(): TidyHistoryEntry[];
  /** Writes the list; false when storage could not take it. */
  save(entries: readonly TidyHistoryEntry[]): boolean | void;
  /** Shows the list without writing it: the running entry's count, at most once a second. */
  show?(entries: readonly TidyHistoryEntry[]): void;
}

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
  history: HistoryStore,
  now: () => number = Date.now,
): HistoryRecorder {
  const id = makeId();
  const timestamp = new Date(now());
  const files: TidyHistoryFile[] = [];
  // The slice being written: its key's index, its moves made, its moves waiting for an answer and
  // the folders made since the slice before.
  let slice = 0;
  let sliceFiles: TidyHistoryFile[] = [];
  let planned: readonly TidyHistoryFile[] = [];
  let sliceDirs: string[] = [];
  let dirsWritten = 0;
  let headWritten = false;
  let lastWrite = 0;
  let lastShown = 0;
  let result: { entry: TidyHistoryEntry | null } | null = null;
  let trailing: ReturnType<typeof setTimeout> | null = null;
  liveRuns.add(id);

  const entryWith = (list: TidyHistoryFile[], provisional: boolean): TidyHistoryEntry => {
    const entry: TidyHistoryEntry = { id, timestamp, categoryName, presetName, filesCount: list.length, files: list, createdDirs: [...createdDirs], canUndo: true };
    if (provisional) entry.inProgress = true;
    return entry;
  };
  const others = () => history.get().filter((e) => e.id !== id);

  const freshDirs = (): string[] => {
    if (createdDirs.size <= dirsWritten) return [];
    const fresh = [...createdDirs].slice(dirsWritten);
    dirsWritten = createdDirs.size;
    return fresh;
  };

  const write = () => {
    if (trailing) clearTimeout(trailing);
    trailing = null;
    const t = now();
    lastWrite = t;
    if (!headWritten) {
      headWritten = true;
      history.save([entryWith([], true), ...others()]);
    }
    sliceDirs.push(...freshDirs());
    const body: JournalSlice = {};
    if (slice === 0) body.head = { id, timestamp: timestamp.toISOString(), categoryName, presetName };
    if (sliceFiles.length > 0) body.files = sliceFiles;
    if (planned.length > 0) body.unconfirmed = [...planned];
    if (sliceDirs.length > 0) body.createdDirs = sliceDirs;
    writeJournalSlice(id, slice, body);
    // A slice with no move waiting for its answer is complete: later writes go to the next key.
    if (planned.length === 0) {
      slice++;
      sliceFiles = [];
      sliceDirs = [];
    }
    if (history.show && t - lastShown > RECORD_WRITE_INTERVAL_MS) {
      lastShown = t;
      history.show([entryWith(files, true), ...others()]);
    }
  };
  const writeNow = () => {
    if (!result) write();
  };

  return {
    add(record) {
      files.push(record);
      if (result) return;
      sliceFiles.push(record);
      if (files.length === 1 || now() - lastWrite > RECORD_WRITE_INTERVAL_MS) write();
      else trailing ??= setTimeout(writeNow, RECORD_WRITE_INTERVAL_MS);
    },
    save: writeNow,
    plan(records) {
      if (result) return;
      planned = [...records];
      write();
    },
    confirm(done) {
      files.push(...done);
      if (result) return;
      sliceFiles.push(...done);
      planned = [];
      write();
    },
    finish() {
      if (result) return result.entry;
      if (trailing) clearTimeout(trailing);
      trailing = null;
      liveRuns.delete(id);
      const slices = headWritten ? slice + 1 : 0;
      if (files.length === 0) {
        // A head written for its folders alone goes: nothing of it is left to undo.
        if (headWritten) history.save(others());
        removeJournal(id, slices);
        result = { entry: null };
        return null;
      }
      const entry = entryWith([...files], false);
      const list = [entry, ...others()];
      // The slices hold what the head lacks until the whole entry is stored; when their room is
      // what the entry needs, they go first.
      if (history.save(list) === false && slices > 0) {
        removeJournal(id, slices);
        history.save(list);
      } else removeJournal(id, slices);
      result = { entry };
      return entry;
    },
  };
}
