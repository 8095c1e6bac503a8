// Undo of a recorded run: every item goes back under its recorded name (or the next free one),
// last moved first, then the folders the run made are removed when empty. Nothing is deleted.
import { baseName, parentPath } from "../../appShell/paths";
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
}

export async function undoEntry(entry: TidyHistoryEntry, hooks: UndoHooks): Promise<UndoResult> {
  const { io } = hooks;
  const now = hooks.now ?? Date.now;
  const n = entry.files.length;
  const pending = new Map(entry.files.map((r) => [r.destination, r]));
  const pairs: { from: string; to: string }[] = [];
  let restored = 0;
  let processed = 0;
  let lastRebuild = 0;
  try {
    for (const record of [...entry.files].reverse()) {
      const folder = parentPath(record.source) || parentPath(record.destination);
      if (folder) {
        try {
          await io.mkdir(folder, { recursive: true });
          const target = await uniqueTargetPath(folder, record.fileName || baseName(record.source), record.isDir === true, io);
          await io.ignoreWatchedPaths([target]);
          const final = await io.moveFileSafe({ from: record.destination, to: target, root: null });
          pending.delete(record.destination);
          restored++;
          pairs.push({ from: record.destination, to: typeof final === "string" && final ? final : target });
        } catch (error) {
          const stillThere = await io.exists(record.destination).catch(() => true);
          if (stillThere) console.error("Erreur annulation fichier:", record.destination, record.source, error);
          else pending.delete(record.destination);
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
  return { total: n, restored };
}
