// Running a reviewed proposal: the folders first, then every kept row with the no-replace move,
// each recorded as it happens. Paths partly come from document contents and model answers, so
// a path with an empty, "." or ".." segment, or one outside the zone or the target folder, is
// refused before any folder is made or any move is tried.
import { PATH_SEPARATOR, baseName, parentPath, trimTrailingSeparators } from "../../appShell/paths";
import type { DocumentFacts } from "../tidy-engine/readerTypes";
import type { LearnedFolder } from "../tidy-engine/learned";
import { ensureDir, moveToFreeName } from "./files";
import type { HistoryRecorder } from "./recorder";
import type { ProposalItem } from "./review";
import type { TidyIo } from "./tidyIo";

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
  io: Pick<TidyIo, "exists" | "mkdir" | "moveFileSafe">;
  recorder: HistoryRecorder;
  created: Set<string>;
  getFacts(path: string): DocumentFacts | undefined;
  learnedFolderPath(destRel: string): string | null;
  upsertLearned(list: readonly LearnedFolder[], facts: DocumentFacts, folder: string, now: number): LearnedFolder[];
  isCurrent(): boolean;
  onFolder(done: number, total: number): void;
  onRow(source: string, processed: number, total: number): void;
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
  hooks.onRow("", 0, kept.length);
  for (const p of kept) {
    if (!hooks.isCurrent()) return { ...out, cancelled: true };
    const { row, source, target } = p;
    try {
      if (!source || !target || !p.folder) {
        out.failed++;
        console.error("Erreur déplacement:", row.fromPath, row.destDir, row.finalName, "chemin refusé");
      } else if (target === source) {
        // Already where the proposal puts it.
      } else {
        if (!present.has(p.folder) && !(await io.exists(p.folder))) await ensureDir(p.folder, hooks.created, io);
        present.add(p.folder);
        // The move is asked first: it answers "not_found" for a source gone since the analysis
        // and "exists" for a taken name, so the usual row costs one call.
        let moved: { target: string; result: string } | null = null;
        try {
          moved = await moveToFreeName(parentPath(target), baseName(target), row.isDir, (to) => io.moveFileSafe({ from: source, to, root }));
        } catch (error) {
          if (error !== "not_found") throw error;
          // Gone since the analysis: passed over. A name the system could not spell (not UTF-8) is
          // still there but out of reach: a failure, not a vanished file.
          if (source.includes(UNSPELLABLE)) {
            out.failed++;
            console.error("Erreur déplacement:", source, target, "not_found");
          }
        }
        if (moved) {
          const destination = typeof moved.result === "string" && moved.result ? moved.result : moved.target;
          hooks.recorder.add({ source, destination, fileName: row.originalName, isDir: row.isDir });
          out.moved++;
          const facts = row.isDir ? undefined : hooks.getFacts(row.fromPath);
          if (facts) {
            out.libraryMoves.push({ from: source, to: destination, facts, source: zone });
            const learnedFolder = row.movedByUser && input.offeredFolders.has(row.destRel) ? hooks.learnedFolderPath(row.destRel) : null;
            if (learnedFolder) {
              const next = hooks.upsertLearned(out.learned, facts, learnedFolder, hooks.now());
              out.learnedChanged ||= JSON.stringify(next) !== JSON.stringify(out.learned);
              out.learned = next;
            }
          }
        }
      }
    } catch (error) {
      out.failed++;
      console.error("Erreur déplacement:", source ?? row.fromPath, target, error);
    }
    processed++;
    hooks.onRow(row.fromPath, processed, kept.length);
  }
  return out;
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
