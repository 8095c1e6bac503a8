// The AI-assisted tidy's main button and stepper, decided from the flow's state alone.
import type { TranslateFn } from "../../appShell/i18n";
import { hasMoves, type AiFlowView } from "./aiFlowController";

export interface MainButton {
  label: string;
  disabled: boolean;
  /** The bar inside the button, when above 0. */
  percent: number;
  /** The label tells what a running step does: the button is off but must read as well as on. */
  waiting: boolean;
}

type ButtonState = Pick<AiFlowView, "stage" | "generating" | "zonePath" | "structureChoice" | "chosenStructurePath" | "proposals" | "lastExecutedActionId" | "progress" | "label">;

export function flowInProgress(s: Pick<AiFlowView, "stage" | "generating">): boolean {
  return s.stage === "analyzing" || s.stage === "organizing" || (s.stage === "proposals" && s.generating);
}

/** `busy`: the page is busy (the flow or a rule run or undo); `undo`: the page's undo, with its percentage. */
export function mainButton(s: ButtonState, busy: boolean, undo: { running: boolean; percent: number }, t: TranslateFn): MainButton {
  const inProgress = flowInProgress(s);
  const applied = s.stage === "proposals" && !!s.lastExecutedActionId;
  const nothingToMove = s.proposals.length > 0 && !s.proposals.some(hasMoves);
  let label: string;
  if (undo.running) label = t("rgUndoingPct", { pct: undo.percent });
  else if (inProgress)
    label = s.label || t(s.stage === "analyzing" ? "rgAnalyzingNow" : s.stage === "organizing" ? "rgInProgress" : "rgGenProposals");
  else if (s.stage === "initial") label = t("rgRunAnalysis");
  else if (s.stage === "structure") label = t("continue");
  else if (applied) label = t("rgCancelRanging");
  else if (nothingToMove) label = t("rgNothingToMoveCta");
  else label = t("rgRun");

  let disabled: boolean;
  if (inProgress || undo.running) disabled = true;
  else if (s.stage === "initial") disabled = busy || !s.zonePath;
  else if (s.stage === "structure") disabled = busy || (s.structureChoice === "choose" && !s.chosenStructurePath);
  else if (applied) disabled = busy;
  else disabled = busy || nothingToMove;

  const percent = undo.running ? undo.percent : inProgress ? s.progress : 0;
  return { label, disabled, percent: percent > 0 ? percent : 0, waiting: inProgress || undo.running };
}

/** The stepper's step: the folder, the analysis, the sort, then done once a run was applied. */
export function flowStep(s: Pick<AiFlowView, "stage" | "lastExecutedActionId">): number {
  if (s.stage === "initial") return 1;
  if (s.stage === "analyzing" || s.stage === "structure") return 2;
  return s.stage === "proposals" && s.lastExecutedActionId ? 4 : 3;
}
