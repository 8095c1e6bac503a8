import { describe, expect, it } from "vitest";
import {
  fitMainWindowAtStart,
  fittedSize,
  resizeForQuestionnaire,
  restoreMainWindowSize,
  workAreaOf,
  type LogicalSize,
  type MonitorInfo,
  type SizingWindow,
} from "./sizing";

interface FakeState {
  maximized: boolean;
  outer: LogicalSize; // physical
  scale: number;
  monitor: MonitorInfo | null;
  fail?: string;
}

function fakeWindow(state: FakeState, log: string[] = []): SizingWindow & { log: string[] } {
  const step = async <T>(name: string, value: T): Promise<T> => {
    await Promise.resolve();
    if (state.fail === name) throw new Error(`${name} failed`);
    log.push(name);
    return value;
  };
  return {
    log,
    isMaximized: () => step("isMaximized", state.maximized),
    unmaximize: () => step("unmaximize", undefined).then(() => void (state.maximized = false)),
    setMinSize: (s) => step(`min ${s.width}x${s.height}`, undefined),
    setSize: (s) => step(`size ${s.width}x${s.height}`, undefined),
    outerSize: () => step("outerSize", state.outer),
    scaleFactor: () => step("scaleFactor", state.scale),
    center: () => step("center", undefined),
    currentMonitor: () => step("monitor", state.monitor),
  };
}

const monitor = (width: number, height: number, scaleFactor = 1, workArea?: LogicalSize): MonitorInfo => ({
  scaleFactor,
  size: { width, height },
  workArea: workArea ? { size: workArea } : null,
});

function sizeCalls(log: string[]): string[] {
  return log.filter((l) => l.startsWith("size") || l.startsWith("min") || l === "center" || l === "unmaximize");
}

describe("fitted size", () => {
  it.each<[LogicalSize | null, LogicalSize]>([
    [{ width: 1366, height: 728 }, { width: 1280, height: 712 }],
    [{ width: 900, height: 560 }, { width: 960, height: 600 }],
    [{ width: 1920, height: 1040 }, { width: 1280, height: 800 }],
    [{ width: 1295.7, height: 815.9 }, { width: 1279, height: 799 }],
    [null, { width: 1280, height: 800 }],
  ])("work area %j gives %j", (area, expected) => {
    expect(fittedSize(area)).toEqual(expected);
  });

  it.each<[MonitorInfo | null, LogicalSize | null]>([
    [monitor(2732, 1536, 2, { width: 2732, height: 1456 }), { width: 1366, height: 728 }],
    [monitor(1920, 1080), { width: 1920, height: 1080 }],
    [null, null],
  ])("work area of %j", (m, expected) => {
    expect(workAreaOf(m)).toEqual(expected);
  });
});

describe("fitMainWindowAtStart", () => {
  it.each<[string, FakeState, string[]]>([
    ["too tall for 1366 × 728", { maximized: false, outer: { width: 1280, height: 800 }, scale: 1, monitor: monitor(1366, 768, 1, { width: 1366, height: 728 }) }, ["size 1280x712", "center"]],
    ["small screen", { maximized: false, outer: { width: 1280, height: 800 }, scale: 1, monitor: monitor(900, 600, 1, { width: 900, height: 560 }) }, ["size 960x600", "center"]],
    ["hi-dpi, fits once scaled", { maximized: false, outer: { width: 2560, height: 1600 }, scale: 2, monitor: monitor(3840, 2160, 2) }, []],
    ["fits", { maximized: false, outer: { width: 1280, height: 800 }, scale: 1, monitor: monitor(1920, 1080, 1, { width: 1920, height: 1040 }) }, []],
    ["maximised", { maximized: true, outer: { width: 1366, height: 768 }, scale: 1, monitor: monitor(1366, 768, 1, { width: 1366, height: 728 }) }, []],
    ["no monitor", { maximized: false, outer: { width: 1280, height: 800 }, scale: 1, monitor: null }, []],
    ["monitor query fails", { maximized: false, outer: { width: 1280, height: 800 }, scale: 1, monitor: monitor(900, 560), fail: "monitor" }, []],
  ])("%s", async (_name, state, expected) => {
    const win = fakeWindow(state);
    await fitMainWindowAtStart(win);
    expect(sizeCalls(win.log)).toEqual(expected);
  });

  it("does nothing outside the desktop shell", async () => {
    await expect(fitMainWindowAtStart(null)).resolves.toBeUndefined();
  });
});

describe("questionnaire sizing", () => {
  it("unmaximises, lowers the minimum, sizes and centres; restoring gives the fitted size back", async () => {
    const win = fakeWindow({ maximized: true, outer: { width: 1280, height: 800 }, scale: 1, monitor: monitor(1366, 768, 1, { width: 1366, height: 728 }) });
    await resizeForQuestionnaire(win, 720, 560);
    await restoreMainWindowSize(win);
    expect(sizeCalls(win.log)).toEqual(["unmaximize", "min 480x300", "size 720x560", "center", "min 960x600", "size 1280x712", "center"]);
  });

  it("runs queued operations one after the other, and a failure ends only its own", async () => {
    const log: string[] = [];
    const state: FakeState = { maximized: false, outer: { width: 1280, height: 800 }, scale: 1, monitor: monitor(1366, 768, 1, { width: 1366, height: 728 }), fail: "unmaximize" };
    const win = fakeWindow(state, log);
    const a = fitMainWindowAtStart(win);
    const b = resizeForQuestionnaire(win, 400, 250);
    const c = restoreMainWindowSize(win);
    await Promise.all([a, b, c]);
    expect(sizeCalls(log)).toEqual(["size 1280x712", "center", "min 960x600", "size 1280x712", "center"]);
  });
});
