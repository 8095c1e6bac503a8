// The Tidy page's decisions that depend on its busy state and the AI flow, kept apart from the
// screen so each branch can be tried on its own.
import type { RangerBusyHandle } from "../shared/busy";
import type { AiFlow } from "./aiFlow";

export interface RunFlags {
  running: boolean;
  undoing: boolean;
  stopping: boolean;
}

type FlowFlags = Pick<AiFlow, "on" | "stage" | "analysing" | "organising" | "generating">;

export function isPageBusy(run: RunFlags, flow: FlowFlags): boolean {
  return run.running || run.undoing || flow.analysing || flow.organising || flow.generating;
}

export function buildBusyHandle(
  run: RunFlags,
  flow: FlowFlags,
  actions: { leaveFlow: () => void; stopRunNow: () => void; stopOrganising: () => void },
): RangerBusyHandle {
  const flowWorking = flow.analysing || flow.organising || flow.generating;
  return {
    busy: isPageBusy(run, flow),
    cancellable: flow.on && !run.undoing && flowWorking,
    cancel: actions.leaveFlow,
    moving: run.running || flow.organising,
    undoing: run.undoing,
    stopAndRestore: () => {
      if (run.running) actions.stopRunNow();
      else if (flow.organising) actions.stopOrganising();
    },
  };
}

/** Leaving the page's content (opening the settings). */
export function leaveDecision(run: RunFlags, flow: FlowFlags): "go" | "wait" | "confirm-leave-flow" {
  if (!isPageBusy(run, flow)) return "go";
  if (flow.on && !run.undoing && !run.running) return "confirm-leave-flow";
  return "wait";
}

/** A folder chosen in the sidebar. */
export function selectDecision(
  exists: boolean,
  run: RunFlags,
  flow: FlowFlags,
): "ignore" | "select" | "leave-flow-then-select" | "confirm-busy" | "confirm-done" {
  if (!exists) return "ignore";
  const busy = isPageBusy(run, flow);
  if (!flow.on) return busy ? "ignore" : "select";
  if (busy) return "confirm-busy";
  return flow.stage === "initial" ? "leave-flow-then-select" : "confirm-done";
}
