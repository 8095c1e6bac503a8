// At start: runs a kill cut short become interrupted, and the moves one had sent to the core
// without an answer are decided by the disk, so the entry lists exactly the moves that happened.
import * as fs from "../../appShell/services/fs";
import { HISTORY_EVENT, liveRuns, loadTidyHistory, saveTidyHistory } from "./history";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

const needsLook = (e: TidyHistoryEntry) => (e.unconfirmed?.length ?? 0) > 0 && !e.inProgress && !liveRuns.has(e.id);

/**
 * Marks the runs left in progress as interrupted, then keeps each unanswered move whose source is
 * gone and whose destination exists as a recorded move and drops the others. A look that fails
 * leaves the moves unanswered and rejects.
 */
export async function settleInterruptedRuns(): Promise<void> {
  const open = (loadTidyHistory(true) ?? []).filter(needsLook);
  if (open.length === 0) return;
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
  window.dispatchEvent(new Event(HISTORY_EVENT));
}
