// At start: runs a kill cut short become interrupted, and the moves one had sent to the core
// without an answer are decided by the disk, so the entry lists exactly the moves that happened.
// A run cut off before its first move leaves only the folders it made: they go when empty, and
// so does the entry, which had nothing to undo.
import { commands } from "../../appShell/commands";
import * as fs from "../../appShell/services/fs";
import { HISTORY_EVENT, liveRuns, loadTidyHistory, saveTidyHistory } from "./history";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

const settledRun = (e: TidyHistoryEntry) => !e.inProgress && !liveRuns.has(e.id);
const needsLook = (e: TidyHistoryEntry) => (e.unconfirmed?.length ?? 0) > 0 && settledRun(e);
const movedNothing = (e: TidyHistoryEntry) => e.interrupted === true && settledRun(e) && e.files.length === 0 && !e.unconfirmed?.length;

/** The folders that could not be removed (not empty, or a failed call), longest first. */
async function removeEmptyFolders(dirs: readonly string[]): Promise<string[]> {
  const left: string[] = [];
  for (const dir of [...dirs].sort((a, b) => b.length - a.length)) {
    const gone = await commands.remove_dir_if_empty(dir).catch(() => false);
    if (!gone && (await fs.exists(dir).catch(() => true))) left.push(dir);
  }
  return left;
}

/**
 * Marks the runs left in progress as interrupted, then keeps each unanswered move whose source is
 * gone and whose destination exists as a recorded move and drops the others. A look that fails
 * leaves the moves unanswered and rejects. Then the interrupted runs that moved nothing remove
 * their empty folders and leave the history (or, with a folder that is no longer empty, stay as
 * not undoable).
 */
export async function settleInterruptedRuns(): Promise<void> {
  const open = (loadTidyHistory(true) ?? []).filter(needsLook);
  let changed = false;
  if (open.length > 0) {
    const planned = open.flatMap((e) => e.unconfirmed!);
    const answers = await fs.statMany(planned.flatMap((f) => [f.source, f.destination]));
    const made = new Set<TidyHistoryFile>(planned.filter((_, i) => answers[2 * i] && "error" in answers[2 * i] && answers[2 * i + 1] && "info" in answers[2 * i + 1]));
    const settled = new Map(open.map((e) => [e.id, e.unconfirmed!.filter((f) => made.has(f))]));
    // Written into the list as it is now: the page may have written it while the look ran.
    const now = loadTidyHistory(false) ?? [];
    saveTidyHistory(
      now.map((e) => {
        const done = settled.get(e.id);
        if (!done || !e.unconfirmed) return e;
        const { unconfirmed: _settled, ...rest } = e;
        const files = [...e.files, ...done];
        return { ...rest, files, filesCount: files.length, canUndo: e.canUndo || done.length > 0 };
      }),
    );
    changed = true;
  }
  const empty = (loadTidyHistory(false) ?? []).filter(movedNothing);
  if (empty.length > 0) {
    const left = new Map<string, string[]>();
    for (const e of empty) left.set(e.id, await removeEmptyFolders(e.createdDirs ?? []));
    const now = loadTidyHistory(false) ?? [];
    saveTidyHistory(
      now.flatMap((e) => {
        const dirs = left.get(e.id);
        if (!dirs || !movedNothing(e)) return [e];
        return dirs.length === 0 ? [] : [{ ...e, createdDirs: dirs, canUndo: false }];
      }),
    );
    changed = true;
  }
  if (changed) window.dispatchEvent(new Event(HISTORY_EVENT));
}
