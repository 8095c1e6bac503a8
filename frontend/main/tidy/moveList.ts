// Moves sent to the core as one list command, answered item by item, with the numbering of a
// taken name kept as one move after another gives it.
import type { MoveAnswer, MoveFilesSafeArgs, MoveFileSafeArgs } from "../../appShell/commands";
import { joinPath } from "../../appShell/paths";
import { moveToFreeName } from "./files";
import type { HistoryRecorder } from "./recorder";
import type { TidyHistoryFile } from "./types";

/**
 * Moves go to the core this many at a time. A run writes each slice to the history as planned
 * before it is sent and confirms it when answered, so a kill during the call loses no record.
 */
export const MOVE_SLICE = 50;

export interface ListedMove {
  source: string;
  folder: string;
  name: string;
  isDir: boolean;
}

export type MoveOutcome = { destination: string } | { error: unknown };

export interface MoveListIo {
  moveFilesSafe(args: MoveFilesSafeArgs): Promise<MoveAnswer[]>;
  moveFileSafe(args: MoveFileSafeArgs): Promise<string>;
}

export const listedTarget = (m: ListedMove) => joinPath(m.folder, m.name);

/**
 * The moves in order, each under its own name first; one that finds its name taken goes through
 * the numbering before any later move is sent, so names come out as one move after another
 * gives. `sending` hears each numbered target before its move is asked.
 */
export async function moveListed(
  moves: readonly ListedMove[],
  root: string | null,
  io: MoveListIo,
  sending: (index: number, to: string) => void = () => undefined,
): Promise<MoveOutcome[]> {
  const out: MoveOutcome[] = [];
  while (out.length < moves.length) {
    const rest = moves.slice(out.length);
    let answers: MoveAnswer[];
    try {
      answers = await io.moveFilesSafe({ from: rest.map((m) => m.source), to: rest.map(listedTarget), root });
    } catch (error) {
      for (let i = 0; i < rest.length; i++) out.push({ error });
      break;
    }
    for (const [k, answer] of answers.slice(0, rest.length).entries()) {
      if ("ok" in answer) out.push({ destination: answer.ok });
      else if (answer.error !== "exists") out.push({ error: answer.error });
      else {
        const index = out.length;
        const m = rest[k];
        const numbered = moveToFreeName(m.folder, m.name, m.isDir, (to) => {
          sending(index, to);
          return io.moveFileSafe({ from: m.source, to, root });
        });
        out.push(await numbered.then(({ target, result }) => ({ destination: result || target }), (error: unknown) => ({ error })));
      }
    }
    if (answers.length === 0) break;
  }
  return out;
}

/**
 * One slice moved in one call and recorded around it: written to the history as planned (a
 * numbered target anew as it is tried) before the call, and its made moves confirmed after, so
 * a kill during the call loses no record. `record` gives the history line of the i-th move.
 */
export async function moveSliceRecorded(
  moves: readonly ListedMove[],
  record: (index: number, destination: string) => TidyHistoryFile,
  root: string | null,
  io: MoveListIo,
  recorder: Pick<HistoryRecorder, "plan" | "confirm">,
): Promise<MoveOutcome[]> {
  const planned = moves.map((m, i) => record(i, listedTarget(m)));
  recorder.plan(planned);
  const outcomes = await moveListed(moves, root, io, (i, to) => {
    if (planned[i].destination === to) return;
    planned[i] = record(i, to);
    recorder.plan(planned);
  });
  recorder.confirm(outcomes.flatMap((o, i) => (o && "destination" in o ? [record(i, o.destination)] : [])));
  return outcomes;
}
