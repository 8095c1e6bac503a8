// The Tidy page's busy handle and the decisions that depend on it.
import { describe, expect, it, vi } from "vitest";
import { buildBusyHandle, leaveDecision, selectDecision, type RunFlags } from "../pageLogic";

const run = (f: Partial<RunFlags> = {}): RunFlags => ({ running: false, undoing: false, stopping: false, ...f });
const flow = (f: Partial<{ on: boolean; stage: "initial" | "structure" | "proposals" | "organizing"; analysing: boolean; organising: boolean; generating: boolean }> = {}) => ({
  on: false,
  stage: "initial" as const,
  analysing: false,
  organising: false,
  generating: false,
  ...f,
});

describe("busy handle", () => {
  it.each([
    ["idle", run(), flow(), { busy: false, cancellable: false, moving: false, undoing: false }],
    ["rule run", run({ running: true }), flow(), { busy: true, cancellable: false, moving: true, undoing: false }],
    ["stopping", run({ running: true, stopping: true }), flow(), { busy: true, cancellable: false, moving: true, undoing: false }],
    ["undoing", run({ undoing: true }), flow(), { busy: true, cancellable: false, moving: false, undoing: true }],
    ["flow analysing", run(), flow({ on: true, analysing: true }), { busy: true, cancellable: true, moving: false, undoing: false }],
    ["flow organising", run(), flow({ on: true, organising: true }), { busy: true, cancellable: true, moving: true, undoing: false }],
    ["flow generating", run(), flow({ on: true, generating: true }), { busy: true, cancellable: true, moving: false, undoing: false }],
    ["flow undoing", run({ undoing: true }), flow({ on: true }), { busy: true, cancellable: false, moving: false, undoing: true }],
  ])("%s", (_label, r, f, fields) => {
    expect(buildBusyHandle(r, f, { leaveFlow: vi.fn(), stopRunNow: vi.fn(), stopOrganising: vi.fn() })).toMatchObject(fields);
  });

  it.each([
    ["a rule run stops at once", run({ running: true }), flow(), "stopRunNow"],
    ["the flow's moving loop stops", run(), flow({ on: true, organising: true }), "stopOrganising"],
    ["nothing else", run({ undoing: true }), flow({ on: true, analysing: true }), null],
  ] as const)("stopAndRestore: %s", (_label, r, f, called) => {
    const actions = { leaveFlow: vi.fn(), stopRunNow: vi.fn(), stopOrganising: vi.fn() };
    buildBusyHandle(r, f, actions).stopAndRestore();
    expect(Object.entries(actions).filter(([, fn]) => fn.mock.calls.length > 0).map(([k]) => k)).toEqual(called ? [called] : []);
  });
});

describe("leaving the page", () => {
  it.each([
    ["idle", run(), flow(), "go"],
    ["a rule run", run({ running: true }), flow(), "wait"],
    ["an undo inside the flow", run({ undoing: true }), flow({ on: true }), "wait"],
    ["the flow analysing", run(), flow({ on: true, analysing: true }), "confirm-leave-flow"],
    ["the flow open and idle", run(), flow({ on: true, stage: "proposals" }), "go"],
  ] as const)("%s", (_label, r, f, decision) => expect(leaveDecision(r, f)).toBe(decision));
});

describe("selecting a folder", () => {
  it.each([
    ["an unknown id", false, run(), flow(), "ignore"],
    ["idle", true, run(), flow(), "select"],
    ["while a run moves files", true, run({ running: true }), flow(), "ignore"],
    ["flow in its first stage", true, run(), flow({ on: true }), "leave-flow-then-select"],
    ["flow at a later stage", true, run(), flow({ on: true, stage: "proposals" }), "confirm-done"],
    ["flow busy", true, run(), flow({ on: true, generating: true }), "confirm-busy"],
  ] as const)("%s", (_label, exists, r, f, decision) => expect(selectDecision(exists, r, f)).toBe(decision));
});
