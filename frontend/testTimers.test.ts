import { describe, expect, it, vi } from "vitest";
import { startedByUs, watchTimers } from "./testTimers";

// A stand-in global with timers the test fires by hand.
function fakeGlobals() {
  let next = 1;
  const due = new Map<number, () => void>();
  const frames = new Map<number, FrameRequestCallback>();
  const g = {
    setTimeout: ((fn: () => void) => (due.set(next, fn), next++)) as unknown as typeof setTimeout,
    clearTimeout: ((h: number) => void due.delete(h)) as unknown as typeof clearTimeout,
    setInterval: ((fn: () => void) => (due.set(next, fn), next++)) as unknown as typeof setInterval,
    clearInterval: ((h: number) => void due.delete(h)) as unknown as typeof clearInterval,
    requestAnimationFrame: (fn: FrameRequestCallback) => (frames.set(next, fn), next++),
    cancelAnimationFrame: (h: number) => void frames.delete(h),
  };
  const fire = (h: number) => (due.get(h) ?? frames.get(h))?.(0);
  return { g, fire, due, frames };
}

describe("the watch on timers left by a test file", () => {
  it.each([
    ["a timeout that ran", (g: ReturnType<typeof fakeGlobals>) => g.fire(g.g.setTimeout(() => {}, 5) as unknown as number)],
    ["a cleared timeout", ({ g }: ReturnType<typeof fakeGlobals>) => g.clearTimeout(g.setTimeout(() => {}, 5))],
    ["a cleared interval", ({ g }: ReturnType<typeof fakeGlobals>) => g.clearInterval(g.setInterval(() => {}, 5))],
    ["an interval cleared as a timeout", ({ g }: ReturnType<typeof fakeGlobals>) => g.clearTimeout(g.setInterval(() => {}, 5))],
    ["a frame that ran", (g: ReturnType<typeof fakeGlobals>) => g.fire(g.g.requestAnimationFrame!(() => {}))],
    ["a cancelled frame", ({ g }: ReturnType<typeof fakeGlobals>) => g.cancelAnimationFrame!(g.requestAnimationFrame!(() => {}))],
  ])("forgets %s", (_, act) => {
    const fake = fakeGlobals();
    const watch = watchTimers(fake.g);
    act(fake);
    expect(watch.pending()).toEqual([]);
  });

  it("names each timer still pending with where it started, and clears them on demand", () => {
    const fake = fakeGlobals();
    const watch = watchTimers(fake.g);
    const ran = vi.fn();
    function startsTwo() {
      for (let i = 0; i < 2; i++) fake.g.setTimeout(ran, 1000);
    }
    startsTwo();
    fake.g.setInterval(ran, 50);
    fake.g.requestAnimationFrame!(ran);
    const lines = watch.pending();
    expect(lines).toHaveLength(3);
    expect(lines[0]).toMatch(/^2 × setTimeout\(1000 ms\) started at .*startsTwo .*testTimers\.test\.ts/);
    expect(lines[1]).toMatch(/^setInterval\(50 ms\) started at .*testTimers\.test\.ts/);
    expect(lines[2]).toMatch(/^requestAnimationFrame\(0 ms\) started at/);
    watch.clearAll();
    expect(watch.pending()).toEqual([]);
    expect(fake.due.size + fake.frames.size).toBe(0);
    expect(ran).not.toHaveBeenCalled();
  });
});

describe("whose timers the watch keeps", () => {
  it.each([
    ["the HTTP client's own clock", ["at Timeout.refresh (node:internal/deps/undici/undici.js:2201:9)", "at new Promise (<anonymous>)"], false],
    [
      "the HTTP client's own clock, started in a test's request",
      ["at onConnect (node:internal/deps/undici/undici.js:2201:9)", "at new Promise (<anonymous>)", "at startServer (/repo/frontend/main/ai/__tests__/aiClient.standin.test.ts:50:18)"],
      false,
    ],
    ["our code called back by the runtime", ["at Timeout._onTimeout (/repo/frontend/main/window/quit.ts:64:17)", "at listOnTimeout (node:internal/timers:581:17)"], true],
    ["a package with nothing of ours below it", ["at later (/repo/node_modules/lib/index.js:3:7)", "at process.processTicksAndRejections (node:internal/process/task_queues:105:5)"], false],
    ["a component's effect", ["at Effect (/repo/frontend/main/kit/Toast.tsx:43:19)", "at commitHookEffectListMount (/repo/node_modules/react-dom/cjs/react-dom.js:1:1)"], true],
    ["a package working for a test", ["at waitFor (/repo/node_modules/@testing-library/dom/dist/wait-for.js:1:1)", "at /repo/frontend/main/a.test.tsx:12:5"], true],
    ["a module loaded from a file URL", ["at file:///repo/frontend/main/window/quit.ts:64:17"], true],
  ] as const)("%s", (_, frames, ours) => expect(startedByUs(frames)).toBe(ours));
});
