// Moves that fail keep their files waiting, are told once with their cause and are tried again;
// the catch-up mark comes from when a file was first seen, never from its own times.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeBridge } from "./__tests__/fakeBridge";

let bridge = new FakeBridge();
vi.mock("../../appShell/ipc", async () => (await import("./__tests__/fakeBridge")).ipcFollowing(() => bridge));
vi.mock("../window/tray", () => ({ updateTray: async () => undefined }));
vi.mock("../window/autostart", () => ({ isAutostartEnabled: async () => true, setAutostart: async () => undefined }));
vi.mock("../window/windowHelpers", () => ({
  hideMainWindow: async () => undefined,
  showMainWindow: async () => undefined,
  interceptWindowClose: async () => () => undefined,
}));

const { AutoSortRuntime } = await import("./runtime");
const { SEEN_KEY, WAITING_KEY } = await import("./marks");
const { NotificationCenter } = await import("./notifications");
const { saveAutoSortEntry } = await import("./config");
const { rule, template } = await import("./__tests__/testFixtures");
const { translate } = await import("../../appShell");
const { moveCauseText } = await import("../../appShell/moveCauses");

const ZONE = "/home/u/dl";
const START = new Date("2026-03-02T10:00:00Z").getTime();
const WEEK = 7 * 24 * 3600_000;
let runtime: InstanceType<typeof AutoSortRuntime>;
let center: InstanceType<typeof NotificationCenter>;

function activate(mode: "auto" | "ask" = "auto") {
  saveAutoSortEntry({ categoryId: "dl", mode, path: ZONE, label: "Téléchargements", preset: template({ rules: [rule("Docs", ["pdf"])] }) });
}
async function start(constants = {}) {
  center = new NotificationCenter();
  vi.spyOn(center, "queueFailed");
  runtime = new AutoSortRuntime({ notifications: center, constants });
  await runtime.start((k) => k);
  await vi.advanceTimersByTimeAsync(0);
}
async function restart(constants = {}) {
  runtime.stop();
  await start(constants);
}
const report = (names: string[], seenAt = Date.now()) =>
  bridge.deliver("auto-sort:new-files", { zone: ZONE, files: names.map((n) => ({ path: `${ZONE}/${n}`, name: n, size: 1, seenAt })) });
const inZone = () => Object.keys(bridge.snapshot()).filter((p) => !p.slice(ZONE.length + 1).includes("/")).map((p) => p.slice(ZONE.length + 1));
const sorted = () => Object.keys(bridge.snapshot()).filter((p) => p.startsWith(`${ZONE}/Docs/`)).map((p) => p.slice(ZONE.length + 6));
const history = () => JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]") as { filesCount: number; failed?: { count: number; error: string } }[];
const mark = () => JSON.parse(localStorage.getItem(SEEN_KEY) ?? "{}")[ZONE] as number | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  bridge = new FakeBridge();
  bridge.mkdirs(ZONE);
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});
afterEach(() => {
  runtime?.stop();
  vi.useRealTimers();
});

// Each cause, in the system's words; the files stay and are moved once the cause is gone, at the
// next retry or after a restart.
describe("failed moves", () => {
  const causes = [
    { name: "target volume full", command: "move_file_safe", error: "copy_failed:No space left on device (os error 28)", words: "disque plein" },
    { name: "rule folder read-only", command: "move_file_safe", error: "copy_failed:Permission denied (os error 13)", words: "accès refusé au dossier" },
    { name: "zone volume full at folder creation", command: "plugin:fs|mkdir", error: "No space left on device (os error 28)", words: "disque plein" },
  ];

  it.each(causes)("$name: told once with its cause, kept waiting, moved at a retry once the cause is gone", async ({ command, error, words }) => {
    activate();
    await start();
    for (const n of ["a.pdf", "b.pdf"]) bridge.write(`${ZONE}/${n}`);
    bridge.failures.set(command, Array(40).fill(error));
    report(["a.pdf", "b.pdf"]);
    await vi.advanceTimersByTimeAsync(120_000);

    expect(inZone()).toEqual(["a.pdf", "b.pdf"]);
    expect(center.queueFailed).toHaveBeenCalledTimes(1);
    const payload = center.current?.payload;
    expect(payload).toMatchObject({ kind: "failed", total: 2, zoneLabel: "Téléchargements" });
    expect(moveCauseText((k, p) => translate("fr", k, p), payload?.error)).toBe(words);
    expect(translate("fr", "asFailedMany", { n: 2, zone: "Téléchargements" })).toBe("2 fichiers non rangés · Téléchargements");
    expect(history()[0]).toMatchObject({ filesCount: 0, canUndo: false, failed: { count: 2, error } });
    expect(console.error).toHaveBeenCalledWith("[Rangement auto] Fichiers non rangés, nouvel essai prévu :", 2, error);
    expect(mark()).toBeLessThan(START + 120_000);

    // The first retry, 30 s on, fails again: nothing told twice.
    await vi.advanceTimersByTimeAsync(30_000);
    expect(center.queueFailed).toHaveBeenCalledTimes(1);
    expect(history().filter((e) => e.failed)).toHaveLength(1);

    bridge.failures.delete(command);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sorted()).toEqual(["a.pdf", "b.pdf"]);
    expect(inZone()).toEqual([]);
  });

  it.each(causes)("$name: after the retries and a restart, the next start moves them", async ({ command, error }) => {
    activate();
    await start({ retryDelays: [1_000, 1_000] });
    bridge.write(`${ZONE}/a.pdf`, "x", START - WEEK); // moved in with old times
    bridge.failures.set(command, Array(40).fill(error));
    report(["a.pdf"]);
    await vi.advanceTimersByTimeAsync(130_000);
    expect(inZone()).toEqual(["a.pdf"]);
    await vi.advanceTimersByTimeAsync(60_000); // a save while it waits for the zone's next run
    expect(JSON.parse(localStorage.getItem(WAITING_KEY)!)[ZONE]).toEqual([`${ZONE}/a.pdf`]);

    bridge.failures.delete(command);
    await restart();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(sorted()).toEqual(["a.pdf"]);
  });

  it("after the retries, the zone's next batch takes the file with it", async () => {
    activate();
    await start({ retryDelays: [1_000] });
    bridge.write(`${ZONE}/a.pdf`);
    bridge.failures.set("move_file_safe", Array(10).fill("copy_failed:No space left on device (os error 28)"));
    report(["a.pdf"]);
    await vi.advanceTimersByTimeAsync(125_000);
    expect(inZone()).toEqual(["a.pdf"]);
    bridge.failures.delete("move_file_safe");
    await vi.advanceTimersByTimeAsync(600_000);
    expect(inZone()).toEqual(["a.pdf"]); // no timer left: it waits for the zone's next run
    bridge.write(`${ZONE}/b.pdf`);
    report(["b.pdf"]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sorted()).toEqual(["a.pdf", "b.pdf"]);
  });

  it("in ask mode, a file the user said to sort is tried again without asking", async () => {
    activate("ask");
    await start();
    bridge.write(`${ZONE}/a.pdf`);
    bridge.failures.set("move_file_safe", ["copy_failed:Permission denied (os error 13)"]);
    report(["a.pdf"]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(center.current?.payload.kind).toBe("ask");
    await center.handleNotifierAnswer({ id: center.current!.payload.id, action: "sort", remember: false });
    expect(center.current?.payload.kind).toBe("failed");
    await center.handleNotifierAnswer({ id: center.current!.payload.id, action: "dismiss", remember: false });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sorted()).toEqual(["a.pdf"]);
    expect(center.current?.payload.kind).toBe("done");
  });

  it("a source gone before its move is no failure to tell", async () => {
    activate();
    await start();
    bridge.write(`${ZONE}/a.pdf`);
    report(["a.pdf"]);
    await vi.advanceTimersByTimeAsync(119_000);
    bridge.on("plugin:fs|stat_many", async ({ paths }) => (paths as string[]).map(() => ({ ok: { isFile: true, isDirectory: false, isSymlink: false, size: 1, mtime: Date.now(), atime: null, birthtime: null, readonly: false } })));
    bridge.files.delete(`${ZONE}/a.pdf`);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(center.queueFailed).not.toHaveBeenCalled();
    expect(history()).toEqual([]);
  });
});

// Two files arrive: one with a current time, one moved in with a week-old time. A file answered
// "ignore" earlier lies in the zone. Whether they were sorted or the program ended while they
// waited, the saved mark never falls back to their own times and the ignored file is never
// offered again.
describe("the mark comes from when the watcher first saw a file", () => {
  it.each([
    { name: "current time, sorted", time: 0, end: "sorted", found: [] as string[] },
    { name: "a week-old time, sorted", time: -WEEK, end: "sorted", found: [] as string[] },
    { name: "current time, the program ended while it waits", time: 0, end: "waiting", found: ["new.pdf"] },
    { name: "a week-old time, the program ended while it waits", time: -WEEK, end: "waiting", found: ["new.pdf"] },
  ])("$name", async ({ time, end, found }) => {
    bridge.write(`${ZONE}/ignored.pdf`, "x", START - 2 * 24 * 3600_000);
    activate();
    await start();
    const seen = Date.now() + 5_000;
    await vi.advanceTimersByTimeAsync(5_000);
    bridge.write(`${ZONE}/new.pdf`, "x", seen + time - 10);
    report(["new.pdf"], seen);
    const delivered: string[] = [];
    vi.spyOn(center, "deliverMoves").mockImplementation(async (_e, moves) => void delivered.push(...moves.map((m) => m.fileName)));
    await vi.advanceTimersByTimeAsync(end === "sorted" ? 180_000 : 60_000);
    expect(delivered).toEqual(end === "sorted" ? ["new.pdf"] : []);
    expect(mark()).toBeGreaterThanOrEqual(seen - 1);

    delivered.length = 0;
    await restart();
    vi.spyOn(center, "deliverMoves").mockImplementation(async (_e, moves) => void delivered.push(...moves.map((m) => m.fileName)));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(delivered).toEqual(found);
  });

  it("a file the watcher still settles when the program ends is found by its path", async () => {
    activate();
    await start();
    await vi.advanceTimersByTimeAsync(10_000);
    const seen = Date.now();
    bridge.write(`${ZONE}/settling.pdf`, "x", seen - 50); // made just before it was seen
    bridge.unsettled = { [ZONE]: seen };
    bridge.unsettledPaths = { [ZONE]: [`${ZONE}/settling.pdf`] };
    await vi.advanceTimersByTimeAsync(60_000);
    expect(mark()).toBe(seen - 1);
    bridge.unsettled = {};
    bridge.unsettledPaths = {};
    const delivered: string[] = [];
    await restart();
    vi.spyOn(center, "deliverMoves").mockImplementation(async (_e, moves) => void delivered.push(...moves.map((m) => m.fileName)));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(delivered).toEqual(["settling.pdf"]);
  });
});
