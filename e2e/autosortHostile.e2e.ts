// Hostile arrivals in a watched folder, in automatic mode and then in ask mode: after each row
// and after its undo, every fixture file exists exactly once, byte for byte, and nothing went
// to the trash.
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { browser, collectEvents, filesUnder as walk, frenchUserDirs, host, openWindow, ownProcess, until, useHost, pauseClockSoon, PATIENCE } from "./harness";
import { loadModule } from "./bundle";

// Each row waits for real settling and, in ask mode, answers the offers one by one.
vi.setConfig({ testTimeout: 240_000 });

useHost();

type Api = typeof import("./entries/autosort");
let context: BrowserContext;
let main: Page;
let notifier: Page;
let zone: string;
let other: string;
let dest: string;
let mode: "auto" | "ask" = "auto";
const manifest = new Map<string, string>(); // digest → what the file is
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const digest = (p: string) => crypto.createHash("sha256").update(fs.readFileSync(p)).digest("hex");

function remember(p: string, what = p): void {
  manifest.set(digest(p), what);
}
function expectManifestWhole(): void {
  const counts = new Map<string, number>();
  for (const p of [...walk(zone), ...walk(other), ...walk(dest), ...walk(path.join(host.home, "outside"))]) {
    if (!fs.existsSync(p)) continue; // a name that is not UTF-8 reads back mangled
    const d = digest(p);
    if (manifest.has(d)) counts.set(d, (counts.get(d) ?? 0) + 1);
  }
  const wrong = [...manifest].filter(([d]) => counts.get(d) !== 1).map(([d, what]) => `${what}: ${counts.get(d) ?? 0}`);
  expect(wrong).toEqual([]);
  expect(walk(path.join(host.home, ".local/share/Trash"))).toEqual([]);
}

function config(zones: { id: string; path: string; destinationRoot?: string }[]) {
  return Object.fromEntries(
    zones.map((z) => [
      z.id,
      {
        categoryId: z.id,
        mode,
        path: z.path,
        label: z.id,
        preset: {
          id: "t",
          name: "Tri",
          masterFolder: null,
          isDefault: false,
          isRecommended: false,
          ...(z.destinationRoot ? { destinationRoot: z.destinationRoot } : {}),
          rules: [{ id: "d", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf", "txt", "bin"], dateMode: "" }],
        },
      },
    ]),
  );
}
async function setZones(zones: Parameters<typeof config>[0]): Promise<void> {
  await main.evaluate((c) => {
    localStorage.setItem("vantry_auto_sort", JSON.stringify(c));
    window.dispatchEvent(new Event("vantry:auto-sort-config"));
  }, config(zones));
}

type Batches = { __newFiles: { files: { path: string }[] }[] };
/** How many batches the watcher has sent to the main window so far. */
const batchesSoFar = () => main.evaluate(() => (window as unknown as Batches).__newFiles.length);
/** Waits until the watcher has reported every one of these files in a batch after the first `since`. */
async function reported(paths: string[], since: number): Promise<void> {
  const missing = await until(
    () =>
      main.evaluate(
        ([paths, since]) => {
          const seen = new Set((window as unknown as Batches).__newFiles.slice(since).flatMap((b) => b.files.map((f) => f.path)));
          return paths.filter((p) => !seen.has(p)).length;
        },
        [paths, since] as const,
      ),
    (n) => n === 0,
    180_000,
  );
  if (missing > 0) throw new Error(`${missing} file(s) never reported by the watcher`);
}

/** Stops the page's clock now; the native side keeps real time. */
async function freeze(): Promise<void> {
  await pauseClockSoon(main);
}
/**
 * Moves the page's clock on, lets timers run, and, in ask mode, accepts what is offered. `offers`:
 * whether the step is expected to offer something (the first offer may take a while to plan).
 */
async function advance(ms: number, offers = false): Promise<void> {
  await main.clock.fastForward(ms);
  await main.clock.resume();
  await sleep(1500);
  if (mode === "ask") {
    // Accept every offer; stop once none has come for a few seconds.
    for (let first = offers; ; first = false) {
      const sort = notifier.getByRole("button", { name: "Ranger" });
      const offered = await until(() => sort.count(), (n) => n > 0, first ? 60_000 : 4000);
      if (offered === 0) break;
      await sort.click();
      // Done when the result shows, or when the card goes because nothing could move.
      const done = notifier.getByText(/rangés? ·/);
      const card = notifier.getByTestId("notifier-card");
      await until(async () => (await done.count()) > 0 || (await card.count()) === 0, (v) => v, 60_000);
      if ((await done.count()) > 0) await notifier.getByRole("button", { name: "Fermer" }).first().click();
    }
  }
  await dismissCards();
  await freeze();
}
/** Closes whatever the notifier still shows, so that the next row starts with an empty queue. */
async function dismissCards(): Promise<void> {
  for (let i = 0; i < 20; i++) {
    const close = notifier.getByRole("button", { name: "Fermer" });
    if ((await close.count()) === 0) return;
    await close.first().click();
    await sleep(300);
  }
}
/** Undoes every run recorded since `since` (history ids). */
async function undoRunsSince(before: Set<string>): Promise<number> {
  return main.evaluate(async (known) => {
    const api = (window as unknown as { VantryAutoSort: Api }).VantryAutoSort;
    const runs = (JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]") as { id: string }[]).filter((e) => !known.includes(e.id));
    for (const run of runs) await api.undoAutoSortRun(run.id);
    return runs.length;
  }, [...before]);
}
async function historyIds(): Promise<Set<string>> {
  return new Set(await main.evaluate(() => (JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]") as { id: string }[]).map((e) => e.id)));
}
const placed = (...rel: string[]) => path.join(zone, "Documents", ...rel);

beforeAll(async () => {
  // The user's Downloads and Desktop as a French desktop names them; the destination in Documents.
  frenchUserDirs(host.home);
  zone = path.join(host.home, "Téléchargements");
  other = path.join(host.home, "Bureau");
  dest = path.join(host.home, "Documents", "Destination");
  for (const d of [zone, other, path.join(host.home, "outside")]) fs.mkdirSync(d, { recursive: true });
  context = await browser.newContext({ bypassCSP: true });
  ({ page: main } = await openWindow(host, context));
  main.on("console", (msg) => process.env.VANTRY_E2E_VERBOSE && console.log("[main]", msg.type(), msg.text()));
  await main.evaluate(() => {
    localStorage.setItem("vantry_language", "fr");
    localStorage.setItem("vantry_close_to_tray_ack", "1");
  });
  await main.clock.install();
  await main.reload();
  await loadModule(main, "e2e/entries/autosort.ts", "VantryAutoSort");
  // The watcher's batches, as they reach the main window.
  await collectEvents(main, "auto-sort:new-files", "__newFiles");
  await setZones([{ id: "dl", path: zone }]);
  await until(() => host.window("vantry-notifier"), (w) => w !== undefined, PATIENCE);
  notifier = await context.newPage();
  notifier.on("console", (msg) => process.env.VANTRY_E2E_VERBOSE && console.log("[notifier]", msg.type(), msg.text()));
  await notifier.goto((await host.window("vantry-notifier"))!.url);
  await freeze();
});

afterAll(async () => {
  await context?.close();
});

describe.each(["auto", "ask"] as const)("hostile arrivals in %s mode", (m) => {
  beforeAll(async () => {
    mode = m;
    await main.clock.resume();
    await setZones([{ id: "dl", path: zone }]);
    await freeze();
  });

  it("1,000 files at once, 50 colliding with files already at the destination", async () => {
    // Names of this round only: the first round's files went back into the zone, known there.
    const f = (i: number) => `${m}-f${i}.bin`;
    fs.mkdirSync(placed(), { recursive: true });
    for (let i = 0; i < 50; i++) {
      fs.writeFileSync(placed(f(i)), `already placed ${m} ${i}`);
      remember(placed(f(i)), `existing ${f(i)}`);
    }
    const before = await historyIds();
    const since = await batchesSoFar();
    for (let i = 0; i < 1000; i++) {
      const p = path.join(zone, f(i));
      fs.writeFileSync(p, `burst ${m} ${i}`);
      remember(p, `burst ${f(i)}`);
    }
    const mine = () => walk(placed()).filter((p) => path.basename(p).startsWith(`${m}-`)).length;
    await reported(Array.from({ length: 1000 }, (_, i) => path.join(zone, f(i))), since);
    await advance(121_000, true);
    // One move after another: the thousand take a while under a loaded machine.
    await until(async () => mine(), (n) => n === 1050, 240_000);
    expect(fs.readdirSync(zone).filter((n) => n.startsWith(`${m}-f`))).toEqual([]);
    expect(fs.readFileSync(placed(`${m}-f7 (1).bin`), "utf8")).toBe(`burst ${m} 7`);
    expectManifestWhole();
    expect(await undoRunsSince(before)).toBeGreaterThan(0);
    expect(mine()).toBe(50);
    expectManifestWhole();
  }, 420_000);

  it("a download written slowly as .crdownload, then renamed, is placed whole; the partial never", async () => {
    const part = path.join(zone, "x.pdf.crdownload");
    const since = await batchesSoFar();
    const fd = fs.openSync(part, "w");
    for (let i = 0; i < 5; i++) {
      fs.writeSync(fd, `chunk ${m} ${i}\n`);
      await sleep(700);
    }
    fs.closeSync(fd);
    fs.renameSync(part, path.join(zone, "x.pdf"));
    remember(path.join(zone, "x.pdf"), "x.pdf");
    await reported([path.join(zone, "x.pdf")], since);
    await advance(121_000, true);
    await until(async () => fs.existsSync(placed("x.pdf")), (v) => v, PATIENCE);
    expect(walk(placed()).some((p) => p.includes("crdownload"))).toBe(false);
    expectManifestWhole();
  });

  it("an empty placeholder beside a growing .part is never moved; the final file is placed whole", async () => {
    const final = path.join(zone, "y.pdf");
    fs.writeFileSync(final, "");
    const part = `${final}.part`;
    for (let i = 0; i < 4; i++) {
      fs.appendFileSync(part, `part ${m} ${i}\n`);
      await sleep(800);
    }
    fs.renameSync(part, final);
    remember(final, "y.pdf");
    await sleep(3000);
    await advance(121_000, true);
    await until(async () => fs.existsSync(placed("y.pdf")), (v) => v, PATIENCE);
    expect(fs.readFileSync(placed("y.pdf"), "utf8")).toContain(`part ${m} 3`);
    expect(fs.existsSync(placed("y (1).pdf"))).toBe(false);
    expectManifestWhole();
  });

  it("a file held open by a writer is not moved while open, and is placed whole after", async () => {
    const p = path.join(zone, "journal.txt");
    const child = ownProcess(spawn("bash", ["-c", `exec 3>>"$1"; for i in 1 2 3 4 5 6 7; do echo "line $i" >&3; sleep 3; done`, "bash", p]));
    await sleep(5000);
    await advance(121_000);
    expect(fs.existsSync(p)).toBe(true);
    await new Promise((r) => child.on("exit", r));
    remember(p, "journal.txt");
    await sleep(3500);
    await advance(121_000, true);
    await until(async () => fs.existsSync(placed("journal.txt")), (v) => v, PATIENCE);
    expect(fs.readFileSync(placed("journal.txt"), "utf8").split("\n").filter(Boolean)).toHaveLength(7);
    expectManifestWhole();
  });

  it("a file appended to 60 s after its report waits for a new quiet delay", async () => {
    const p = path.join(zone, "grows.txt");
    fs.writeFileSync(p, "start\n");
    await sleep(3000);
    await advance(60_000);
    fs.appendFileSync(p, `more ${m}\n`);
    await advance(61_000);
    expect(fs.existsSync(p)).toBe(true);
    remember(p, "grows.txt");
    await advance(121_000, true);
    await until(async () => fs.existsSync(placed("grows.txt")), (v) => v, PATIENCE);
    expectManifestWhole();
  });

  it("deleted or renamed during the quiet delay: nothing moved / the new name placed", async () => {
    const a = path.join(zone, "gone.txt");
    const b = path.join(zone, "before.txt");
    fs.writeFileSync(a, "short-lived");
    fs.writeFileSync(b, `renamed ${m}`);
    await sleep(3000);
    await advance(30_000);
    fs.rmSync(a);
    fs.renameSync(b, path.join(zone, "after.txt"));
    remember(path.join(zone, "after.txt"), "after.txt");
    await sleep(3000);
    await advance(121_000, true);
    await until(async () => fs.existsSync(placed("after.txt")), (v) => v, PATIENCE);
    expect(fs.existsSync(placed("before.txt")) || fs.existsSync(placed("gone.txt"))).toBe(false);
    expectManifestWhole();
  });

  it("links to a file outside and into /etc: no link target moved or read", async () => {
    const outside = path.join(host.home, "outside", `secret-${m}.txt`);
    fs.writeFileSync(outside, `outside ${m}`);
    remember(outside, "outside target");
    const before = fs.statSync(outside);
    fs.symlinkSync(outside, path.join(zone, `lien-${m}.txt`));
    fs.symlinkSync("/etc/hostname", path.join(zone, `etc-${m}.txt`));
    await sleep(3000);
    await advance(121_000);
    await sleep(1000);
    expect(fs.readFileSync(outside, "utf8")).toBe(`outside ${m}`);
    expect(fs.statSync(outside).mtimeMs).toBe(before.mtimeMs);
    expect(fs.existsSync("/etc/hostname")).toBe(true);
    expect(walk(dest)).toEqual([]);
    expectManifestWhole();
  });

  it("a name that is not UTF-8 fails cleanly and stays; a 255-byte name that collides takes a shortened numbered name", async () => {
    const raw = Buffer.concat([Buffer.from(zone + "/"), Buffer.from([0x66, 0xe9, 0x2e, 0x74, 0x78, 0x74])]); // "f\xe9.txt"
    fs.writeFileSync(raw, `latin1 ${m}`);
    const long = `${m}-${"n".repeat(250 - m.length)}.txt`; // 255 bytes, a name of this round
    fs.writeFileSync(placed(long), `there first ${m}`);
    remember(placed(long), "long, placed");
    fs.writeFileSync(path.join(zone, long), `long ${m}`);
    remember(path.join(zone, long), "long, new");
    await sleep(3000);
    await advance(121_000, true);
    await sleep(1500);
    expect(fs.readFileSync(raw, "utf8")).toBe(`latin1 ${m}`);
    const numbered = `${long.slice(0, 255 - " (1).txt".length)} (1).txt`;
    await until(async () => fs.existsSync(placed(numbered)), (v) => v, PATIENCE);
    expect(fs.readFileSync(placed(numbered), "utf8")).toBe(`long ${m}`);
    expect(fs.existsSync(path.join(zone, long))).toBe(false);
    fs.rmSync(raw);
    expectManifestWhole();
  });

  it("a file settling while another folder is switched on is still placed", async () => {
    const p = path.join(zone, "pendant.txt");
    fs.writeFileSync(p, `during ${m}`);
    remember(p, "pendant.txt");
    await sleep(800); // still settling natively
    await main.clock.resume();
    await setZones([
      { id: "dl", path: zone },
      { id: "bureau", path: other },
    ]);
    await freeze();
    await sleep(3000);
    await advance(121_000, true);
    await until(async () => fs.existsSync(placed("pendant.txt")), (v) => v, PATIENCE);
    await main.clock.resume();
    await setZones([{ id: "dl", path: zone }]);
    await freeze();
    expectManifestWhole();
  });

  it("an unreachable destination root that comes back after 45 s is used at a retry", async () => {
    // The drive is unplugged (the first round left only empty folders there).
    if (walk(dest).length === 0) fs.rmSync(dest, { recursive: true, force: true });
    await main.clock.resume();
    await setZones([{ id: "dl", path: zone, destinationRoot: dest }]);
    await freeze();
    const p = path.join(zone, "retry.pdf");
    fs.writeFileSync(p, `retry ${m}`);
    remember(p, "retry.pdf");
    await sleep(3000);
    await advance(121_000); // due: the destination is missing
    expect(fs.existsSync(p)).toBe(true);
    await advance(30_000); // first retry, still missing
    fs.mkdirSync(dest, { recursive: true });
    await advance(60_000, true); // second retry
    await until(async () => fs.existsSync(path.join(dest, "Documents", "retry.pdf")), (v) => v, PATIENCE);
    expectManifestWhole();
    await main.clock.resume();
    await setZones([{ id: "dl", path: zone }]);
    await freeze();
  });

  it("undo of every run puts every file back", async () => {
    await main.evaluate(async () => {
      const api = (window as unknown as { VantryAutoSort: Api }).VantryAutoSort;
      const runs = JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]") as { id: string; canUndo: boolean }[];
      for (const run of runs) if (run.canUndo) await api.undoAutoSortRun(run.id);
    });
    expectManifestWhole();
    for (const name of ["x.pdf", "y.pdf", "journal.txt", "grows.txt", "after.txt", "pendant.txt", "retry.pdf"]) {
      expect(fs.existsSync(path.join(zone, name))).toBe(true);
      manifest.delete(digest(path.join(zone, name)));
      fs.rmSync(path.join(zone, name)); // the ask round uses these names again
    }
    await sleep(2500);
  });
});
