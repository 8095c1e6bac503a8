// The rule run: every top-level file of the folder goes to its rule's folder (or the catch-all),
// every top-level subfolder moves whole, and the moves go to the core a slice at a time, each
// slice recorded before it is sent. Moves never replace anything; a stop ends the loops at their
// next check, and moves waiting for their slice are then not sent.
import type { Language } from "../../appShell/i18n";
import { joinPath } from "../../appShell/paths";
import { dateFolderSegments, getFileDate } from "./dates";
import { ensureDir, fileExtension, isIgnoredFile, samePath } from "./files";
import { MOVE_SLICE, moveSliceRecorded, type ListedMove } from "./moveList";
import type { HistoryRecorder } from "./recorder";
import { chooseFolderRule, isOthersRule, othersFolderName, ruleExtensionSet, ruleFolderName, ruleFolderPath, rulesDeepestFirst, splitFolderPath } from "./rules";
import type { TidyIo } from "./tidyIo";
import type { TidyRule, TidyTemplate } from "./types";

export interface LiveItem {
  name: string;
  path: string;
  isDir: boolean;
}

export interface RunHooks {
  io: TidyIo;
  language: Language;
  recorder: HistoryRecorder;
  /** The folders the run made (every missing ancestor included). */
  created: Set<string>;
  shouldStop(): boolean;
  onPlanned(items: LiveItem[]): void;
  onMoved(path: string, moved: number, total: number): void;
}

export type RunOutcome =
  | { kind: "nothing" }
  | { kind: "finished"; moved: number; failed: number }
  | { kind: "stopped"; moved: number }
  | { kind: "error"; error: unknown };

interface Planned {
  name: string;
  path: string;
  moved: boolean;
  /** A rule took it but the move failed: it stays where it is rather than going to the catch-all. */
  failed?: boolean;
}

export interface RunPlan {
  root: string;
  base: string;
  othersFolder: string;
  files: Planned[];
  subfolders: (Planned & { destination: string })[];
}

/** Whether names on this volume fold letter case: one entry asked for with its letters' case swapped. */
export async function foldsCase(io: TidyIo, folder: string, names: readonly string[]): Promise<boolean> {
  const listed = new Set(names);
  for (const name of names) {
    const swapped = [...name].map((c) => (c === c.toLowerCase() ? c.toUpperCase() : c.toLowerCase())).join("");
    if (swapped === name || listed.has(swapped)) continue;
    try {
      return await io.exists(joinPath(folder, swapped));
    } catch {
      return false;
    }
  }
  return false;
}

function containsPath(folder: string, inner: string): boolean {
  const f = folder.toLowerCase();
  const i = inner.toLowerCase();
  return i === f || i.startsWith(`${f}/`) || i.startsWith(`${f}\\`);
}

/** What the run will move and where, from the folder's top level. */
export async function planRuleRun(io: TidyIo, folderPath: string, template: TidyTemplate, language: Language): Promise<RunPlan> {
  const others = template.rules.find((r) => isOthersRule(r, language));
  const master = splitFolderPath(template.masterFolder);
  const root = template.destinationRoot?.trim() || folderPath;
  const base = master.reduce(joinPath, root);
  const othersName = (others && splitFolderPath(ruleFolderName(others, language))[0]) || othersFolderName(language);
  const othersFolder = joinPath(base, othersName);
  const kept: string[] = [];
  if (!template.destinationRoot?.trim()) {
    if (master.length > 0) kept.push(master[0]);
    else {
      kept.push(othersName);
      for (const r of template.rules) {
        if (r === others) continue;
        const first = ruleFolderPath(r, template.rules, language)[0]?.trim();
        if (first) kept.push(first);
      }
    }
  }

  const entries = await io.readDir(folderPath);
  const hidden = new Set(await io.hiddenNames(folderPath).catch(() => [] as string[]));
  const desktop = await io.desktopDir().catch(() => "");
  const onDesktop = samePath(folderPath, desktop);
  const folded = await foldsCase(io, folderPath, entries.map((e) => e.name));
  const keptSet = new Set(folded ? kept.map((k) => k.toLowerCase()) : kept);

  const files: Planned[] = [];
  const folders: Planned[] = [];
  for (const entry of entries) {
    const name = entry.name;
    if (!name) continue;
    const trimmed = name.trim();
    if (keptSet.has(folded ? trimmed.toLowerCase() : trimmed)) continue;
    if (isIgnoredFile(name, onDesktop) || hidden.has(name.toLowerCase())) continue;
    const path = joinPath(folderPath, name);
    let isDir = entry.isDirectory;
    let isFile = entry.isFile;
    if (entry.isSymlink || (!isDir && !isFile)) {
      try {
        const info = await io.stat(path);
        isDir = info.isDirectory;
        isFile = info.isFile;
      } catch {
        continue;
      }
      if (!isDir && !isFile) continue;
    }
    if (isDir) {
      if (!name.startsWith(".") && !containsPath(path, base)) folders.push({ name, path, moved: false });
    } else files.push({ name, path, moved: false });
  }

  let counts: Record<string, number>[] = [];
  if (folders.length > 0) counts = await io.folderFormatCounts(folders.map((f) => f.path)).catch(() => []);
  const subfolders = folders.map((f, i) => {
    const { rule } = chooseFolderRule(counts[i] ?? {}, template.rules, language);
    const destination = rule ? ruleFolderPath(rule, template.rules, language).reduce(joinPath, base) : othersFolder;
    return { ...f, destination };
  });
  return { root, base, othersFolder, files, subfolders };
}

/** Runs the plan. Any error that is not one move's failure ends the run with "error". */
export async function executeRuleRun(plan: RunPlan, template: TidyTemplate, hooks: RunHooks): Promise<RunOutcome> {
  const { io, language, recorder, created } = hooks;
  const total = plan.files.length + plan.subfolders.length;
  hooks.onPlanned([
    ...plan.files.map((f) => ({ name: f.name, path: f.path, isDir: false })),
    ...plan.subfolders.map((f) => ({ name: f.name, path: f.path, isDir: true })),
  ]);
  if (total === 0) return { kind: "nothing" };
  let moved = 0;
  let failed = 0;
  const io2 = probe(io);

  // Moves wait here until a slice is full or a pass ends, then go in one call: each slice is in
  // the history as planned before it is sent, and a taken name gets the next free one in order.
  const pending: { item: Planned; move: ListedMove }[] = [];
  const flush = async () => {
    const batch = pending.splice(0);
    if (batch.length === 0) return;
    const record = (i: number, destination: string) => {
      const r = { source: batch[i].item.path, destination, fileName: batch[i].item.name };
      return batch[i].move.isDir ? { ...r, isDir: true } : r;
    };
    const outcomes = await moveSliceRecorded(
      batch.map((b) => b.move),
      record,
      plan.root,
      io,
      recorder,
    );
    for (const [i, b] of batch.entries()) {
      const outcome = outcomes[i];
      if (!outcome || "error" in outcome) {
        b.item.failed = true;
        failed++;
        continue;
      }
      b.item.moved = true;
    }
    for (const b of batch) if (b.item.moved) hooks.onMoved(b.item.path, ++moved, total);
  };
  const queue = async (item: Planned, folder: string, isDir: boolean) => {
    pending.push({ item, move: { source: item.path, folder, name: item.name, isDir } });
    if (pending.length >= MOVE_SLICE) await flush();
  };

  try {
    const rules = rulesDeepestFirst(template.rules, language).filter((r) => !isOthersRule(r, language) && r.extensions.length > 0);
    for (const rule of rules) {
      if (hooks.shouldStop()) break;
      const set = ruleExtensionSet(rule);
      const folder = ruleFolderPath(rule, template.rules, language).reduce(joinPath, plan.base);
      let made = false;
      for (const file of plan.files) {
        if (hooks.shouldStop()) break;
        const ext = fileExtension(file.name);
        if (file.moved || file.failed || !ext || !set.has(ext)) continue;
        if (!made) {
          await ensureDir(folder, created, io2);
          made = true;
        }
        await queue(file, await datedFolder(rule, folder, file, hooks), false);
      }
      if (!hooks.shouldStop()) await flush();
    }
    const leftovers = plan.files.filter((f) => !f.moved && !f.failed);
    if (!hooks.shouldStop() && leftovers.length > 0) {
      await ensureDir(plan.othersFolder, created, io2).catch(() => undefined);
      for (const file of leftovers) {
        if (hooks.shouldStop()) break;
        await queue(file, plan.othersFolder, false);
      }
      if (!hooks.shouldStop()) await flush();
    }
    for (const sub of plan.subfolders) {
      if (hooks.shouldStop()) break;
      try {
        await ensureDir(sub.destination, created, io2);
      } catch {
        failed++;
        continue;
      }
      await queue(sub, sub.destination, true);
    }
    if (!hooks.shouldStop()) await flush();
  } catch (error) {
    return { kind: "error", error };
  }
  if (hooks.shouldStop()) return { kind: "stopped", moved };
  return { kind: "finished", moved, failed };
}

const probe = (io: TidyIo) => ({
  exists: (path: string) => io.exists(path),
  mkdir: (path: string, options: { recursive: boolean }) => io.mkdir(path, options),
});

async function datedFolder(rule: TidyRule, folder: string, file: Planned, hooks: RunHooks): Promise<string> {
  if (!rule.dateMode) return folder;
  const date = await getFileDate(file.path, file.name, (path) => hooks.io.stat(path));
  if (!date) return folder;
  const target = dateFolderSegments(rule, date, hooks.language).reduce(joinPath, folder);
  await ensureDir(target, hooks.created, probe(hooks.io));
  return target;
}

/** Removes the folders a stopped run made before it moved anything, deepest first. */
export async function removeCreatedFolders(io: TidyIo, created: Iterable<string>): Promise<void> {
  for (const dir of [...created].sort((a, b) => b.length - a.length)) {
    await io.removeDirIfEmpty(dir).catch(() => false);
  }
}
