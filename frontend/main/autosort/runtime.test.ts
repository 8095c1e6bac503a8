import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeBridge } from "./__tests__/fakeBridge";

let bridge = new FakeBridge();
vi.mock("../../appShell/ipc", async () => (await import("./__tests__/fakeBridge")).ipcFollowing(() => bridge));
const tray = vi.fn(async (_texts: unknown, _paused: boolean, _onPause: () => void) => undefined);
vi.mock("../window/tray", () => ({ updateTray: (...a: [unknown, boolean, () => void]) => tray(...a) }));
const autostart = { enabled: false, fail: false, set: vi.fn() };
vi.mock("../window/autostart", () => ({
  isAutostartEnabled: async () => autostart.enabled,
  setAutostart: async (on: boolean) => {
    autostart.set(on);
    if (autostart.fail) throw "plug-in error";
    autostart.enabled = on;
  },
}));
const windowCalls = { hide: vi.fn(async () => undefined), close: null as null | (() => void) };
vi.mock("../window/windowHelpers", () => ({
  hideMainWindow: () => windowCalls.hide(),
  showMainWindow: async () => undefined,
  interceptWindowClose: async (handler: () => void) => {
    windowCalls.close = handler;
    return () => undefined;
  },
}));

const { AutoSortRuntime, AUTOSTART_SET_KEY } = await import("./runtime");
const { SEEN_KEY } = await import("./marks");
const { NotificationCenter } = await import("./notifications");
const { saveAutoSortEntry, setAutoSortMode } = await import("./config");
const { readReviewQueue } = await import("./reviewQueue");
const { rule, template } = await import("./__tests__/testFixtures");

const ZONE = "/home/u/dl";
const START = new Date("2026-03-02T10:00:00Z").getTime();
type Runtime = InstanceType<typeof AutoSortRuntime>;
let runtime: Runtime;
let delivered: { zone: string; names: string[]; at: number }[];

function activate(over: Record<string, unknown> = {}, id = "dl", path = ZONE) {
  saveAutoSortEntry({ categoryId: id, mode: "auto", path, label: id, preset: template({ rules: [rule("Docs", ["pdf"])], ...over }) });
}

async function startRuntime(constants = {}) {
  const center = new NotificationCenter();
  vi.spyOn(center, "deliverMoves").mockImplementation(async (entry, moves) => {
    delivered.push({ zone: entry.path, names: moves.map((m) => m.fileName), at: Date.now() - START });
  });
  vi.spyOn(center, "queueReview");
  runtime = new AutoSortRuntime({ notifications: center, constants });
  await runtime.start((k) => k);
  await vi.advanceTimersByTimeAsync(0);
  return center;
}
const batch = (zone: string, ...names: string[]) =>
  bridge.deliver("auto-sort:new-files", { zone, files: names.map((n) => ({ path: `${zone}/${n}`, name: n, size: 1 })) });
const calls = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  bridge = new FakeBridge();
  bridge.mkdirs(ZONE);
  localStorage.clear();
  delivered = [];
  tray.mockClear();
  Object.assign(autostart, { enabled: false, fail: false });
  autostart.set.mockClear();
  windowCalls.hide.mockClear();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});
afterEach(() => {
  runtime?.stop();
  vi.useRealTimers();
});

describe("scheduling", () => {
  it("sorts a reported file 120 s after its batch, not before", async () => {
    activate();
    await startRuntime();
    bridge.write(`${ZONE}/a.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(119_999);
    expect(delivered).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(delivered).toEqual([{ zone: ZONE, names: ["a.pdf"], at: 120_000 }]);
  });

  it("never fires sooner than 1 s after the timer is set", async () => {
    activate();
    await startRuntime({ quietDelay: 0 });
    bridge.write(`${ZONE}/a.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(999);
    expect(delivered).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(delivered.map((d) => d.at)).toEqual([1000]);
  });

  it("drops a file gone before its due time and keeps one pending per path; a letter-case twin is its own file", async () => {
    activate();
    await startRuntime();
    bridge.write(`${ZONE}/a.pdf`);
    bridge.write(`${ZONE}/A.PDF`);
    batch(ZONE, "a.pdf", "gone.pdf");
    batch(ZONE, "a.pdf", "A.PDF");
    expect(runtime.pendingItems(ZONE).map((i) => i.name)).toEqual(["a.pdf", "gone.pdf", "A.PDF"]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(delivered.map((d) => d.names)).toEqual([["a.pdf", "A.PDF"]]);
  });

  it.each([
    ["the look fails while the file is there", ["io: busy"], []],
    ["the look and the check both fail", ["io: busy"], ["channel closed"]],
  ])("keeps a file whose look at its due time fails (%s) and sorts it a quiet delay later", async (_, stat, exists) => {
    activate();
    await startRuntime();
    bridge.write(`${ZONE}/a.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(119_999);
    bridge.failures.set("plugin:fs|stat", [...stat]);
    bridge.failures.set("plugin:fs|exists", [...exists]);
    await vi.advanceTimersByTimeAsync(1);
    expect(delivered).toEqual([]);
    expect(runtime.pendingItems(ZONE).map((i) => i.name)).toEqual(["a.pdf"]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(delivered).toEqual([{ zone: ZONE, names: ["a.pdf"], at: 240_000 }]);
    expect(bridge.failures.get("plugin:fs|stat")).toEqual([]);
  });

  it("hands batches arriving during a run to a later run, never twice", async () => {
    activate();
    const center = await startRuntime();
    let release!: () => void;
    vi.mocked(center.deliverMoves).mockImplementationOnce(async (entry, moves) => {
      delivered.push({ zone: entry.path, names: moves.map((m) => m.fileName), at: Date.now() - START });
      await new Promise<void>((r) => (release = r));
    });
    bridge.write(`${ZONE}/a.pdf`);
    bridge.write(`${ZONE}/b.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(120_000);
    batch(ZONE, "b.pdf"); // while the first run waits
    await vi.advanceTimersByTimeAsync(130_000);
    expect(delivered.map((d) => d.names)).toEqual([["a.pdf"]]);
    release();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(delivered.map((d) => d.names)).toEqual([["a.pdf"], ["b.pdf"]]);
  });

  it("forgets the pending items of a zone that is switched off", async () => {
    activate();
    await startRuntime();
    bridge.write(`${ZONE}/a.pdf`);
    batch(ZONE, "a.pdf");
    setAutoSortMode("dl", "off");
    await vi.advanceTimersByTimeAsync(200_000);
    expect(delivered).toEqual([]);
  });

  it("lets a file still growing at its due time wait a new quiet delay", async () => {
    activate();
    await startRuntime();
    bridge.write(`${ZONE}/big.pdf`, "1");
    batch(ZONE, "big.pdf");
    await vi.advanceTimersByTimeAsync(60_000);
    bridge.write(`${ZONE}/big.pdf`, "12"); // appended after its report
    await vi.advanceTimersByTimeAsync(60_000);
    expect(delivered).toEqual([]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(delivered).toEqual([{ zone: ZONE, names: ["big.pdf"], at: 240_000 }]);
  });
  it("looks at a burst's files in one call when reported, and in one more once a run took them", async () => {
    activate();
    await startRuntime({ quietDelay: 0, minimumTimer: 0 });
    const names = Array.from({ length: 40 }, (_, i) => `f${i}.pdf`);
    const paths = names.map((n) => `${ZONE}/${n}`);
    for (const n of names) bridge.write(`${ZONE}/${n}`);
    // The look asked at report time answers only once the run has taken the files.
    const look = bridge.handlers.get("plugin:fs|stat_many")!;
    let open = () => undefined as void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    let held = true;
    bridge.on("plugin:fs|stat_many", async (args) => {
      if (held) await gate;
      return look(args);
    });
    batch(ZONE, ...names);
    expect(calls("plugin:fs|stat_many")).toEqual([{ paths }]);
    held = false;
    await vi.advanceTimersByTimeAsync(0);
    open();
    await vi.advanceTimersByTimeAsync(0);
    expect(delivered.map((d) => d.names)).toEqual([names]);
    expect(calls("plugin:fs|stat_many")).toEqual([{ paths }, { paths }]);
    expect(calls("plugin:fs|exists").filter((a) => paths.includes(a.path as string))).toEqual([]);
  });

  // A look that fails for the whole list asks each file whether it is still there: a gone file
  // is dropped, one still there waits a new quiet delay, and none is stranded.
  it("after a failed look, drops only the files that are gone", async () => {
    activate();
    await startRuntime({ quietDelay: 0, minimumTimer: 0 });
    bridge.write(`${ZONE}/here.pdf`);
    bridge.write(`${ZONE}/gone.pdf`);
    bridge.failures.set("plugin:fs|stat_many", ["channel closed", "channel closed"]);
    batch(ZONE, "here.pdf", "gone.pdf");
    bridge.files.delete(`${ZONE}/gone.pdf`);
    await vi.advanceTimersByTimeAsync(0);
    expect(delivered).toEqual([]);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(delivered.map((d) => d.names)).toEqual([["here.pdf"]]);
  });
});

describe("catch-up and folder poll", () => {
  it("sorts nothing at a folder's first activation, and new files 20 s after a restart", async () => {
    bridge.write(`${ZONE}/old.pdf`, "x", START - 10_000);
    activate();
    await startRuntime();
    expect(JSON.parse(localStorage.getItem(SEEN_KEY)!)[ZONE]).toBe(START);
    await vi.advanceTimersByTimeAsync(200_000);
    expect(delivered).toEqual([]);
    runtime.stop();

    bridge.write(`${ZONE}/while-closed.pdf`, "x", START + 100_000);
    vi.setSystemTime(START + 500_000);
    localStorage.setItem(SEEN_KEY, JSON.stringify({ [ZONE]: START + 50_000 }));
    await startRuntime();
    await vi.advanceTimersByTimeAsync(19_999);
    expect(delivered).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(delivered.map((d) => [d.names, d.at])).toEqual([[["while-closed.pdf"], 520_000]]);
  });

  it("queues a new folder only once filled and quiet for 30 s; an empty one never", async () => {
    activate();
    await startRuntime();
    bridge.mkdirs(`${ZONE}/empty`);
    bridge.mkdirs(`${ZONE}/photos`);
    bridge.files.get(`${ZONE}/photos`)!.mtime = Date.now();
    bridge.write(`${ZONE}/photos/1.jpg`);
    await vi.advanceTimersByTimeAsync(60_000); // first poll: photos changed 60 s ago? no: just now
    bridge.files.get(`${ZONE}/photos`)!.mtime = Date.now() - 10_000;
    bridge.write(`${ZONE}/empty/later.jpg`);
    await vi.advanceTimersByTimeAsync(60_000); // second poll: photos quiet for 70 s → queued
    expect(runtime.pendingItems(ZONE).map((i) => i.name)).toEqual(["photos"]);
    await vi.advanceTimersByTimeAsync(240_000);
    expect(delivered.map((d) => d.names)).toEqual([["photos"]]);
  });
});

describe("the watermark across an end of the program", () => {
  // Files are written 5 s before the page hears of them; the program ends (no later save) at a
  // moment given by the case, then starts again and catches up.
  async function restartAndCatchUp(): Promise<string[]> {
    runtime.stop();
    delivered = [];
    await startRuntime();
    await vi.advanceTimersByTimeAsync(20_000);
    return delivered.flatMap((d) => d.names).sort();
  }
  const arrive = async (...names: string[]) => {
    await vi.advanceTimersByTimeAsync(10_000);
    for (const n of names) bridge.write(`${ZONE}/${n}`, "x", Date.now() - 5_000);
    batch(ZONE, ...names);
  };

  it.each([
    { name: "during the quiet delay", mode: "auto", end: async () => vi.advanceTimersByTimeAsync(60_000), found: ["a.pdf", "b.pdf"] },
    {
      name: "while the batch is being sorted",
      mode: "auto",
      end: async (center: InstanceType<typeof NotificationCenter>) => {
        vi.mocked(center.deliverMoves).mockImplementation(() => new Promise(() => undefined));
        await vi.advanceTimersByTimeAsync(180_000);
      },
      found: ["a.pdf", "b.pdf"],
    },
    {
      name: "while the user has not answered",
      mode: "ask",
      end: async (center: InstanceType<typeof NotificationCenter>) => {
        vi.mocked(center.deliverMoves).mockRestore();
        await vi.advanceTimersByTimeAsync(180_000);
        expect(center.current?.payload.kind).toBe("ask");
      },
      found: ["a.pdf", "b.pdf"],
    },
    {
      name: "after the user chose to leave them",
      mode: "ask",
      end: async (center: InstanceType<typeof NotificationCenter>) => {
        vi.mocked(center.deliverMoves).mockRestore();
        await vi.advanceTimersByTimeAsync(130_000);
        await center.handleNotifierAnswer({ id: center.current!.payload.id, action: "ignore", remember: false });
        await vi.advanceTimersByTimeAsync(60_000);
      },
      found: [],
    },
  ])("ended $name: the next start finds $found", async ({ mode, end, found }) => {
    activate({}, "dl");
    setAutoSortMode("dl", mode as "auto" | "ask");
    const center = await startRuntime();
    await arrive("a.pdf", "b.pdf");
    await end(center);
    expect(await restartAndCatchUp()).toEqual(found);
  });

  it("ended while the watcher still settles a file (written, or held open): the next start finds it", async () => {
    activate();
    await startRuntime();
    await vi.advanceTimersByTimeAsync(10_000);
    const written = Date.now() - 1_000;
    bridge.write(`${ZONE}/c.pdf`, "x", written);
    bridge.unsettled = { [ZONE]: written };
    await vi.advanceTimersByTimeAsync(60_000); // a watermark save, nothing else pending
    expect(JSON.parse(localStorage.getItem(SEEN_KEY)!)[ZONE]).toBe(written - 1);
    expect(await restartAndCatchUp()).toEqual(["c.pdf"]);
  });

  it("keeps the marks where they were when the watcher cannot answer", async () => {
    activate();
    await startRuntime();
    const before = localStorage.getItem(SEEN_KEY);
    bridge.failures.set("auto_watch_status", ["watcher gone"]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(localStorage.getItem(SEEN_KEY)).toBe(before);
  });
});

describe("unreachable destination", () => {
  it.each([
    ["a reading template gives review items", { enabled: true, subfolderBy: "type", rename: true, ai: false }, 1],
    ["a rule template leaves the files", undefined, 0],
  ])("retries at 30/60/120/300/600 s with later files joining; after the fifth, %s", async (_, reading, reviews) => {
    activate({ destinationRoot: "/mnt/usb/Clients", reading });
    const center = await startRuntime();
    const probes: number[] = [];
    bridge.on("plugin:fs|exists", ({ path }) => {
      if (path === "/mnt/usb/Clients") probes.push(Date.now() - START);
      return bridge.files.has(String(path));
    });
    bridge.write(`${ZONE}/a.pdf`);
    bridge.write(`${ZONE}/b.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(10_000);
    batch(ZONE, "b.pdf"); // due at 130 s, while a waits for its first retry: it joins
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(probes).toEqual([120_000, 130_000, 150_000, 210_000, 330_000, 630_000, 1_230_000]);
    expect(delivered).toEqual([]);
    expect(readReviewQueue().map((i) => [i.fileName, i.reasons])).toEqual(
      reviews ? [["a.pdf", ["destination_unavailable"]], ["b.pdf", ["destination_unavailable"]]] : [],
    );
    expect(vi.mocked(center.queueReview).mock.calls.filter(([, items]) => items.length > 0)).toHaveLength(reviews);
  });

  it("places the files at the retry after the drive is back, and keeps the watermark below them meanwhile", async () => {
    activate({ destinationRoot: "/mnt/usb/Tri" });
    await startRuntime();
    bridge.write(`${ZONE}/a.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(120_000);
    await vi.advanceTimersByTimeAsync(60_000); // the watermark save runs during the retry wait
    expect(JSON.parse(localStorage.getItem(SEEN_KEY)!)[ZONE]).toBeLessThan(START);
    bridge.mkdirs("/mnt/usb/Tri");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(delivered.map((d) => [d.names, d.at])).toEqual([[["a.pdf"], 210_000]]);
  });
});

describe("pause, zones and start at log-on", () => {
  it("pauses for one hour: arrivals dropped, the watcher told, the tray rebuilt", async () => {
    activate();
    await startRuntime();
    const onPause = tray.mock.calls.at(-1)![2];
    onPause();
    expect(tray.mock.calls.at(-1)![1]).toBe(true);
    bridge.write(`${ZONE}/a.pdf`);
    batch(ZONE, "a.pdf");
    await vi.advanceTimersByTimeAsync(3_599_999);
    expect(calls("auto_watch_pause")).toEqual([{ paused: true }]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls("auto_watch_pause")).toEqual([{ paused: true }, { paused: false }]);
    expect(tray.mock.calls.at(-1)![1]).toBe(false);
    await vi.advanceTimersByTimeAsync(200_000);
    expect(delivered).toEqual([]);
  });

  it("re-points the watcher only when the active zones change", async () => {
    activate();
    await startRuntime();
    saveAutoSortEntry({ categoryId: "dl", mode: "ask", path: ZONE, label: "renamed", preset: template() });
    await vi.advanceTimersByTimeAsync(0);
    bridge.mkdirs("/home/u/Bureau");
    activate({}, "desk", "/home/u/Bureau");
    await vi.advanceTimersByTimeAsync(0);
    expect(calls("auto_watch_set")).toEqual([{ zones: [ZONE] }, { zones: [ZONE, "/home/u/Bureau"] }]);
  });

  it("switches start at log-on on once, again after a failure, never after the user turned it off", async () => {
    autostart.fail = true;
    activate();
    await startRuntime();
    expect(localStorage.getItem(AUTOSTART_SET_KEY)).toBeNull();
    autostart.fail = false;
    await runtime.syncWatchedZones();
    expect(autostart.set.mock.calls).toEqual([[true], [true]]);
    expect(localStorage.getItem(AUTOSTART_SET_KEY)).toBe("1");
    autostart.enabled = false; // the user turned it off in the settings
    await runtime.syncWatchedZones();
    expect(autostart.set).toHaveBeenCalledTimes(2);
  });

  it("does not touch start at log-on while no folder is watched", async () => {
    await startRuntime();
    expect(autostart.set).not.toHaveBeenCalled();
  });

  it("explains closing the first time, then only hides", async () => {
    await startRuntime();
    const intro = vi.fn();
    window.addEventListener("vantry:close-to-tray-intro", intro);
    windowCalls.close!();
    expect([intro.mock.calls.length, windowCalls.hide.mock.calls.length]).toEqual([1, 0]);
    localStorage.setItem("vantry_close_to_tray_ack", "1");
    windowCalls.close!();
    window.removeEventListener("vantry:close-to-tray-intro", intro);
    expect([intro.mock.calls.length, windowCalls.hide.mock.calls.length]).toEqual([1, 1]);
  });
});
