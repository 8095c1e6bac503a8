// Undo of a recorded run: every item goes back under its recorded name (or the next free one),
// last moved first, then the folders the run made are removed when empty. The move puts an item
// back even from a volume whose trash cannot take it, once its copy is verified.
import { baseName, joinPath, parentPath } from "../../appShell/paths";
import { uniqueTargetPath } from "./files";
import type { HistoryHolder } from "./historyHolder";
import { withoutRestoredFiles } from "./history";
import type { LiveItem } from "./ruleRun";
import type { TidyIo } from "./tidyIo";
import type { TidyHistoryEntry, TidyHistoryFile } from "./types";

const collator = new Intl.Collator();

/** One item per moved destination, plus their parent folders; folders first, then by name. */
export function undoLiveItems(records: readonly TidyHistoryFile[]): LiveItem[] {
  const items = new Map<string, LiveItem>();
  const parents = new Map<string, LiveItem>();
  for (const r of records) {
    if (!items.has(r.destination)) items.set(r.destination, { name: r.fileName, path: r.destination, isDir: r.isDir === true });
    const parent = parentPath(r.destination);
    if (parent && !parents.has(parent)) parents.set(parent, { name: baseName(parent), path: parent, isDir: true });
  }
  return [...parents.values(), ...items.values()].sort((a, b) => Number(b.isDir) - Number(a.isDir) || collator.compare(a.name, b.name));
}

export interface UndoHooks {
  io: TidyIo;
  history: HistoryHolder;
  onLive(items: LiveItem[]): void;
  onProgress(percent: number): void;
  now?: () => number;
}

export interface UndoResult {
  total: number;
  restored: number;
  /** Items no longer where the run put them (moved or deleted since): left out of the entry. */
  gone: number;
  /** Items still there that could not go back: they stay in the entry, and the first error why. */
  stuck: number;
  stuckError?: unknown;
}

/**
 * Moves an item back under its recorded name, else the next free one, announcing the name to
 * auto-sort before the move. A recorded name already taken is asked first without that: an
 * earlier undo cut off once its copy stood there is then finished rather than doubled, and a
 * file of the user's that arrived there is never announced as ours.
 */
export async function moveBack(
  io: Pick<TidyIo, "moveFileSafe" | "ignoreWatchedPaths" | "exists">,
  from: string,
  folder: string,
  name: string,
  isDir: boolean,
): Promise<string> {
  const move = async (to: string) => {
    const final = await io.moveFileSafe({ from, to, root: null, restore: true });
    return typeof final === "string" && final ? final : to;
  };
  const plain = joinPath(folder, name);
  if (await io.exists(plain)) {
    try {
      return await move(plain);
    } catch (error) {
      if (error !== "exists") throw error;
    }
  }
  const target = await uniqueTargetPath(folder, name, isDir, io);
  await io.ignoreWatchedPaths([target]);
  return move(target);
}

export async function undoEntry(entry: TidyHistoryEntry, hooks: UndoHooks): Promise<UndoResult> {
  const { io } = hooks;
  const now = hooks.now ?? Date.now;
  const n = entry.files.length;
  const pending = new Map(entry.files.map((r) => [r.destination, r]));
  const pairs: { from: string; to: string }[] = [];
  let restored = 0;
  let gone = 0;
  let stuck = 0;
  let stuckError: unknown;
  let processed = 0;
  let lastRebuild = 0;
  try {
    for (const record of [...entry.files].reverse()) {
      const folder = parentPath(record.source) || parentPath(record.destination);
      if (folder) {
        try {
          await io.mkdir(folder, { recursive: true });
          const final = await moveBack(io, record.destination, folder, record.fileName || baseName(record.source), record.isDir === true);
          pending.delete(record.destination);
          restored++;
          pairs.push({ from: record.destination, to: final });
        } catch (error) {
          const stillThere = await io.exists(record.destination).catch(() => true);
          if (stillThere) {
            console.error("Erreur annulation fichier:", record.destination, record.source, error);
            if (stuck++ === 0) stuckError = error;
          } else {
            pending.delete(record.destination);
            gone++;
          }
        }
      }
      processed++;
      if (processed % 10 === 0 || processed === n) hooks.onProgress(Math.round((processed / n) * 100));
      if (processed === n || (processed % 10 === 0 && now() - lastRebuild > 100)) {
        lastRebuild = now();
        hooks.onLive(undoLiveItems([...pending.values()]));
      }
    }
    for (const dir of [...(entry.createdDirs ?? [])].sort((a, b) => b.length - a.length)) {
      await io.removeDirIfEmpty(dir).catch(() => false);
    }
  } finally {
    if (pairs.length > 0) io.renameLibraryPaths(pairs);
    const gone = new Set(entry.files.map((f) => f.destination).filter((d) => !pending.has(d)));
    const updated = withoutRestoredFiles(entry, gone);
    const list = hooks.history.get();
    if (list.some((e) => e.id === entry.id)) hooks.history.save(list.map((e) => (e.id === entry.id ? updated : e)));
  }
  return { total: n, restored, gone, stuck, ...(stuck > 0 ? { stuckError } : {}) };
}
