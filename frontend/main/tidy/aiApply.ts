// Running a reviewed proposal: the folders first, then every kept row with the no-replace move,
// sent in slices and recorded as they go. Paths partly come from document contents and model answers, so
// a path with an empty, "." or ".." segment, or one outside the zone or the target folder, is
// refused before any folder is made or any move is tried.
import { PATH_SEPARATOR, baseName, parentPath, trimTrailingSeparators } from "../../appShell/paths";
import type { DocumentFacts } from "../tidy-engine/readerTypes";
import type { LearnedFolder } from "../tidy-engine/learned";
import { ensureDir } from "./files";
import { MOVE_SLICE, listedTarget, moveSliceRecorded, type ListedMove } from "./moveList";
import type { HistoryRecorder } from "./recorder";
import type { ProposalItem } from "./review";
import type { TidyIo } from "./tidyIo";
import type { TidyHistoryFile } from "./types";

/** The path in this platform's separator: trimmed, trailing separators dropped; null when a segment is empty, "." or "..". */
export function flowPath(path: string): string | null {
  const text = trimTrailingSeparators(String(path ?? "").trim());
  if (!text.startsWith(PATH_SEPARATOR)) return null;
  if (text === PATH_SEPARATOR) return text;
  const segments = text.slice(PATH_SEPARATOR.length).split(PATH_SEPARATOR);
  if (segments.some((s) => s === "" || s === "." || s === "..")) return null;
  return text;
}

/** `inner` is `folder` or lies below it (letter case counts). */
export function isInside(inner: string, folder: string): boolean {
  const a = trimTrailingSeparators(inner.trim());
  const b = trimTrailingSeparators(folder.trim());
  if (!a || !b) return false;
  return a === b || a.startsWith(b.endsWith(PATH_SEPARATOR) ? b : b + PATH_SEPARATOR);
}

/** What the system shows for bytes of a name that are not UTF-8. */
const UNSPELLABLE = "\uFFFD";

export interface LibraryMoveNote {
  from: string;
  to: string;
  facts: DocumentFacts;
  source: string;
}

export interface ApplyInput {
  rows: readonly ProposalItem[];
  zone: string;
  targetRoot: string;
  /** The destinations the proposal itself offered; only a hand move to one of them is learned. */
  offeredFolders: ReadonlySet<string>;
  learned: readonly LearnedFolder[];
}

export interface ApplyHooks {
  io: Pick<TidyIo, "exists" | "mkdir" | "moveFileSafe" | "moveFilesSafe">;
  recorder: HistoryRecorder;
  created: Set<string>;
  getFacts(path: string): DocumentFacts | undefined;
  learnedFolderPath(destRel: string): string | null;
  upsertLearned(list: readonly LearnedFolder[], facts: DocumentFacts, folder: string, now: number): LearnedFolder[];
  isCurrent(): boolean;
  onFolder(done: number, total: number): void;
  /** After each slice of rows: their sources, and how many rows are done of all. */
  onRows(sources: readonly string[], processed: number, total: number): void;
  now(): number;
}

export interface ApplyOutcome {
  cancelled: boolean;
  moved: number;
  /** Rows not moved for a reason other than a source gone since the analysis. */
  failed: number;
  libraryMoves: LibraryMoveNote[];
  learned: LearnedFolder[];
  learnedChanged: boolean;
}

interface Planned {
  row: ProposalItem;
  source: string | null;
  folder: string | null;
  target: string | null;
}

function plan(row: ProposalItem, zone: string, root: string): Planned {
  const source = flowPath(row.fromPath);
  const folder = flowPath(row.destDir);
  const name = row.finalName;
  const safeName = name !== "" && name !== "." && name !== ".." && !name.includes(PATH_SEPARATOR);
  const target = folder && safeName ? flowPath(`${folder}${PATH_SEPARATOR}${name}`) : null;
  return {
    row,
    source: source && isInside(source, zone) && source !== zone ? source : null,
    folder: folder && isInside(folder, root) ? folder : null,
    target: target && isInside(target, root) && target !== root ? target : null,
  };
}

export async function applyRows(input: ApplyInput, hooks: ApplyHooks): Promise<ApplyOutcome> {
  const { io } = hooks;
  const zone = flowPath(input.zone) ?? "";
  const root = flowPath(input.targetRoot) ?? "";
  const kept = input.rows.filter((r) => !r.excluded).map((r) => plan(r, zone, root));
  const out: ApplyOutcome = { cancelled: false, moved: 0, failed: 0, libraryMoves: [], learned: [...input.learned], learnedChanged: false };

  const folders = [...new Set(kept.filter((p) => p.source && p.target && p.folder).map((p) => p.folder!))];
  // Folders known to be there: each is asked about once, not once per row.
  const present = new Set<string>();
  for (let i = 0; i < folders.length; i++) {
    if (!hooks.isCurrent()) return { ...out, cancelled: true };
    try {
      if (!(await io.exists(folders[i]))) await ensureDir(folders[i], hooks.created, io);
      present.add(folders[i]);
    } catch {
      // A folder that cannot be made fails its moves one by one.
    }
    hooks.onFolder(i + 1, folders.length);
  }

  let processed = 0;
  hooks.onRows([], 0, kept.length);
  for (let at = 0; at < kept.length; at += MOVE_SLICE) {
    if (!hooks.isCurrent()) return { ...out, cancelled: true };
    const slice = kept.slice(at, at + MOVE_SLICE);
    const sent: Sent[] = [];
    for (const p of slice) {
      const { row, source, target, folder } = p;
      if (!source || !target || !folder) {
        out.failed++;
        console.error("Erreur déplacement:", row.fromPath, row.destDir, row.finalName, "chemin refusé");
        continue;
      }
      if (target === source) continue; // already where the proposal puts it
      try {
        if (!present.has(folder) && !(await io.exists(folder))) await ensureDir(folder, hooks.created, io);
        present.add(folder);
      } catch (error) {
        out.failed++;
        console.error("Erreur déplacement:", source, target, error);
        continue;
      }
      sent.push({ row, source, move: { source, folder: parentPath(target), name: baseName(target), isDir: row.isDir } });
    }
    if (sent.length > 0) await moveSent(sent, root, hooks, zone, input, out);
    processed += slice.length;
    hooks.onRows(
      slice.map((p) => p.row.fromPath),
      processed,
      kept.length,
    );
  }
  // A cancel that came during the last slice still rolls the run back.
  if (!hooks.isCurrent()) return { ...out, cancelled: true };
  return out;
}

interface Sent {
  row: ProposalItem;
  source: string;
  move: ListedMove;
}

/** One slice of moves in one call, recorded around it; the made moves counted and filed. */
async function moveSent(sent: readonly Sent[], root: string, hooks: ApplyHooks, zone: string, input: ApplyInput, out: ApplyOutcome): Promise<void> {
  const record = (i: number, destination: string): TidyHistoryFile => ({ source: sent[i].source, destination, fileName: sent[i].row.originalName, isDir: sent[i].row.isDir });
  const outcomes = await moveSliceRecorded(
    sent.map((s) => s.move),
    record,
    root,
    hooks.io,
    hooks.recorder,
  );
  for (const [i, s] of sent.entries()) {
    const outcome = outcomes[i];
    if (!outcome || "error" in outcome) {
      const error = outcome?.error;
      // Gone since the analysis: passed over. A name the system could not spell (not UTF-8) is
      // still there but out of reach: a failure, not a vanished file.
      if (error !== "not_found" || s.source.includes(UNSPELLABLE)) {
        out.failed++;
        console.error("Erreur déplacement:", s.source, listedTarget(s.move), error);
      }
      continue;
    }
    const { row, source } = s;
    out.moved++;
    const facts = row.isDir ? undefined : hooks.getFacts(row.fromPath);
    if (!facts) continue;
    out.libraryMoves.push({ from: source, to: outcome.destination, facts, source: zone });
    const learnedFolder = row.movedByUser && input.offeredFolders.has(row.destRel) ? hooks.learnedFolderPath(row.destRel) : null;
    if (learnedFolder) {
      const next = hooks.upsertLearned(out.learned, facts, learnedFolder, hooks.now());
      out.learnedChanged ||= JSON.stringify(next) !== JSON.stringify(out.learned);
      out.learned = next;
    }
  }
}

/** The folders whose content the run merged elsewhere, each once, in this platform's form. */
export function mergedFolders(rows: readonly ProposalItem[], zone: string): string[] {
  const out = new Set<string>();
  for (const r of rows) {
    if (r.excluded || !r.mergeFrom) continue;
    const folder = flowPath(r.mergeFrom);
    if (folder && isInside(folder, zone) && folder !== flowPath(zone)) out.add(folder);
  }
  return [...out];
}
