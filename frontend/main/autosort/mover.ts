// Carries a zone's planned moves out as one undoable run of the tidy history, and undoes it.
import { getLanguage, localizedText, makeId, translate } from "../../appShell";
import { commands } from "../../appShell/commands";
import * as fs from "../../appShell/services/fs";
import { parentPath } from "../../appShell/paths";
import { moveCause } from "../../appShell/moveCauses";
import { ensureDir, moveBack } from "../tidy";
import { MOVE_SLICE, moveSliceRecorded, type ListedMove } from "../tidy";
import { HISTORY_EVENT, readHistoryEntry, withoutRestoredFiles, writeTidyHistory } from "../tidy";
import { createHistoryRecorder } from "../tidy";
import { TIDY_KEYS } from "../tidy";
import type { TidyHistoryEntry, TidyHistoryFile } from "../tidy";
import { recordLibraryMoves, renameLibraryPaths, type LibraryMove } from "../library";
import type { AutoSortEntry } from "./config";
import { ignoreWatchedPaths } from "../shared/ignored";
import type { PlannedMove } from "./planner";

export { MOVE_SLICE };

// Every run recorded in this window, whatever the storage write gave: Undo from a notification
// must work even when the history could not be stored.
const recordedRuns = new Map<string, TidyHistoryEntry>();

function readStoredHistory(): TidyHistoryEntry[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(TIDY_KEYS.history) ?? "[]");
    if (!Array.isArray(value)) return [];
    return value.map(readHistoryEntry).filter((e): e is TidyHistoryEntry => e !== null);
  } catch {
    return [];
  }
}

function storeHistory(entries: readonly TidyHistoryEntry[]): boolean {
  const { stored } = writeTidyHistory(entries);
  window.dispatchEvent(new Event(HISTORY_EVENT));
  return stored;
}

/** Removes folders a run created, deepest first, each only when empty; failures are left be. */
async function removeCreatedDirs(dirs: Iterable<string>): Promise<void> {
  for (const dir of [...dirs].sort((a, b) => b.length - a.length)) {
    try {
      await commands.remove_dir_if_empty(dir);
    } catch {
      /* a folder that cannot go stays */
    }
  }
}

function historyName(entry: AutoSortEntry): string {
  const language = getLanguage();
  const name = localizedText(entry.preset.name ?? "", language);
  return `${name} · ${translate(language, "asHistoryTag")}`;
}

/** A planned move that did not happen, and the error why. */
export interface FailedMove {
  move: PlannedMove;
  error: unknown;
}

const record = (m: PlannedMove, destination: string): TidyHistoryFile => ({ source: m.source, destination, fileName: m.fileName, ...(m.isDir ? { isDir: true } : {}) });
const listed = (m: PlannedMove): ListedMove => ({ source: m.source, folder: m.targetDir, name: m.targetName || m.fileName, isDir: m.isDir === true });
const commandIo = {
  moveFilesSafe: commands.move_files_safe,
  moveFileSafe: commands.move_file_safe,
  ignoreWatchedPaths,
  exists: fs.exists,
};

// The recorder's view of the stored history: read afresh at each write, since the Tidy page
// writes the same list.
const storedHistory = { get: readStoredHistory, save: storeHistory };

/**
 * Moves each item (a failure is logged and skipped) and records what moved; null when nothing did.
 * The run is in the history from its first folder on and after each slice of moves, so a kill
 * leaves it undoable. `onFailed` hears the moves that failed while their item is still there.
 */
export async function applyAutoSortMoves(
  moves: PlannedMove[],
  entry: AutoSortEntry,
  onFailed?: (failed: FailedMove[]) => void,
): Promise<TidyHistoryEntry | null> {
  const destination = typeof entry.preset.destinationRoot === "string" ? entry.preset.destinationRoot.trim() : "";
  const moveRoot = destination || entry.path;
  const created = new Set<string>();
  const recorder = createHistoryRecorder(entry.label, historyName(entry), created, storedHistory);
  const libraryMoves: LibraryMove[] = [];
  const failed: FailedMove[] = [];
  let moved = 0;
  for (let at = 0; at < moves.length; at += MOVE_SLICE) {
    const slice: PlannedMove[] = [];
    // Looked at again for each slice: a folder removed between two slices is made again, and
    // known as the run's own.
    const ready = new Set<string>();
    for (const move of moves.slice(at, at + MOVE_SLICE)) {
      if (!ready.has(move.targetDir)) {
        const before = created.size;
        try {
          await ensureDir(move.targetDir, created);
          ready.add(move.targetDir);
        } catch (error) {
          console.error("[Rangement auto] Déplacement impossible :", move.source, error);
          failed.push({ move, error });
          continue;
        } finally {
          if (created.size > before) recorder.save();
        }
      }
      slice.push(move);
    }
    if (slice.length === 0) continue;
    const outcomes = await moveSliceRecorded(slice.map(listed), (i, to) => record(slice[i], to), moveRoot.trim() || null, commandIo, recorder);
    for (const [i, move] of slice.entries()) {
      const outcome = outcomes[i];
      if (!outcome || "error" in outcome) {
        console.error("[Rangement auto] Déplacement impossible :", move.source, outcome?.error);
        // A source already gone was moved or deleted by someone else: nothing is left to sort.
        if (moveCause(outcome?.error) !== "gone") failed.push({ move, error: outcome?.error });
        continue;
      }
      moved++;
      if (move.facts) libraryMoves.push({ from: move.source, to: outcome.destination, facts: move.facts, source: entry.path });
    }
  }
  if (failed.length > 0) onFailed?.(failed);
  if (moved === 0) {
    await removeCreatedDirs(created);
    recorder.finish();
    return null;
  }
  recordLibraryMoves(libraryMoves);
  const run = recorder.finish()!;
  recordedRuns.set(run.id, run);
  return run;
}

/** Puts a run's items back where they came from; true when at least one went back. */
export async function undoAutoSortRun(id: string, onStuck?: (count: number, error: unknown) => void): Promise<boolean> {
  const stored = readStoredHistory();
  const run = stored.find((e) => e.id === id) ?? recordedRuns.get(id);
  if (!run || !run.canUndo) return false;

  const restored = new Set<string>();
  const renames: { from: string; to: string }[] = [];
  let stuck = 0;
  let stuckError: unknown;
  for (const item of [...run.files].reverse()) {
    const folder = parentPath(item.source);
    if (!folder) continue;
    try {
      const back = await moveBack(commandIo, item.destination, folder, item.fileName, item.isDir === true);
      restored.add(item.destination);
      renames.push({ from: item.destination, to: back });
    } catch (error) {
      console.error("[Rangement auto] Annulation impossible :", item.destination, error);
      if (moveCause(error) !== "gone" && stuck++ === 0) stuckError = error;
    }
  }

  renameLibraryPaths(renames);
  await removeCreatedDirs(run.createdDirs ?? []);

  const updated = withoutRestoredFiles(run, restored);
  recordedRuns.set(id, updated);
  storeHistory(stored.map((e) => (e.id === id ? updated : e)));
  if (stuck > 0) onStuck?.(stuck, stuckError);
  return restored.size > 0;
}

/**
 * A history line for moves of a zone that failed, none of them made: the count and the first
 * cause, never undoable. The moves that were made are in their run's own entry.
 */
export function recordFailedMoves(entry: AutoSortEntry, failed: readonly FailedMove[]): void {
  if (failed.length === 0) return;
  const line: TidyHistoryEntry = {
    id: makeId(),
    timestamp: new Date(),
    categoryName: entry.label,
    presetName: historyName(entry),
    filesCount: 0,
    files: [],
    canUndo: false,
    failed: { count: failed.length, error: String(failed[0].error) },
  };
  storeHistory([line, ...readStoredHistory()]);
}
