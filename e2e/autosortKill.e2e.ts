// The program killed while auto-sort moves a large batch, through the real core and watcher: a
// file held open by another program is still settling at the kill. After the restart every file
// is sorted, once and whole, and the run cut short is in the history as interrupted with every
// move made before the kill, those of the call the kill cut included.
import fs from "node:fs";
import path from "node:path";
import { expect, it } from "vitest";
import type { Page } from "playwright-core";
import { collectEvents, pageInvoke, restartable, tempDir, until } from "./harness";
import { holdCommand, manifest, storedHistory, waitHeld } from "./tidyKit";

const COUNT = 400;
const SLICE = 50; // the mover's moves per call to the core
const MOVED = 3 * SLICE; // moves answered before the call the kill cuts
const CUT = 20; // moves that call made before the kill

const history = storedHistory;

it("sorts every file after a kill in the middle of a batch, and marks the cut run interrupted", { timeout: 360_000 }, async () => {
  const home = tempDir("vantry-autosort-kill-");
  const zone = path.join(home, "Downloads");
  const sorted = path.join(zone, "Documents");
  fs.mkdirSync(zone);
  const { start, open } = restartable(home);
  const watching = (page: Page) =>
    until(() => pageInvoke(page, "auto_watch_status"), (s) => (s.ok as { zones: string[] } | undefined)?.zones.includes(zone) === true, 30_000);

  let host = await start();
  let { context, page } = await open(host);
  const rules = [{ id: "d", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }];
  const preset = { id: "t", name: "Tri", masterFolder: null, isDefault: false, isRecommended: false, rules };
  await page.evaluate((entry) => {
    localStorage.setItem("vantry_close_to_tray_ack", "1");
    localStorage.setItem("vantry_auto_sort_offered", "true");
    localStorage.setItem("vantry_auto_sort", JSON.stringify({ dl: entry }));
  }, { categoryId: "dl", mode: "auto", path: zone, label: "Downloads", preset });
  await page.clock.install();
  await page.reload();
  await watching(page);
  await collectEvents(page, "auto-sort:new-files", "__newFiles");

  // Held open by this process from before the burst: it is still settling at the kill.
  const held = path.join(zone, "held.pdf");
  const fd = fs.openSync(held, "w");
  fs.writeSync(fd, "%PDF held open");
  const names = Array.from({ length: COUNT }, (_, i) => `f-${i}.pdf`);
  for (const n of names) fs.writeFileSync(path.join(zone, n), `%PDF ${n}`);
  const before = manifest(zone);
  const reported = () =>
    page.evaluate(() => new Set((window as unknown as { __newFiles: { files: { path: string }[] }[] }).__newFiles.flatMap((b) => b.files.map((f) => f.path))).size);
  expect(await until(reported, (n) => n === COUNT, 120_000)).toBe(COUNT);

  // The quiet delay passes (watermark saves on the way), the batch starts moving and is cut.
  await holdCommand(host, "move_files_safe", MOVED / SLICE + 1);
  await page.clock.fastForward(120_000);
  await waitHeld(host);
  // The run stands still at the held call: its entry records every move before it, and the
  // held call's moves as sent.
  const recorded = await until(() => history(page), (h) => h[0]?.files.length === MOVED && h[0].unconfirmed?.length === SLICE, 30_000);
  expect(recorded[0]).toMatchObject({ inProgress: true, canUndo: true });
  const sent = recorded[0].unconfirmed!;
  // The file still settling is kept for the next start by its path (the watcher saw it just after
  // it was made, so the mark alone, from that moment, would pass it).
  const waiting = await until(
    () => page.evaluate((zone) => JSON.parse(localStorage.getItem("vantry_auto_sort_waiting") ?? "{}")[zone] as string[] | undefined, zone),
    (w) => w?.includes(held) === true,
    30_000,
  );
  expect(waiting).toContain(held);
  await context.close();
  host.process.kill("SIGKILL");
  await host.exited;
  fs.closeSync(fd);
  // The held call had made its first moves when the kill came: the core moves in order, as sent.
  for (const m of sent.slice(0, CUT)) fs.renameSync(m.source, m.destination);

  // Nothing lost or doubled by the kill: each file is whole, in the zone or in its folder.
  const where = new Map<string, string[]>();
  for (const [rel, hash] of Object.entries(manifest(zone))) if (hash !== "dir") where.set(hash, [...(where.get(hash) ?? []), rel]);
  for (const [rel, hash] of Object.entries(before)) expect(where.get(hash), rel).toHaveLength(1);
  const movedAtKill = fs.readdirSync(sorted).map((n) => path.join(sorted, n));
  expect(movedAtKill).toHaveLength(MOVED + CUT);

  // The restart catches up with the rest, the held file included.
  host = await start();
  ({ context, page } = await open(host));
  const left = () => Promise.resolve(fs.readdirSync(zone).filter((n) => n.endsWith(".pdf")).length);
  expect(await until(left, (n) => n === 0, 180_000)).toBe(0);
  expect(fs.readdirSync(sorted).sort()).toEqual([...names, "held.pdf"].sort());
  const after = manifest(sorted);
  for (const [rel, hash] of Object.entries(before)) expect(after[rel], rel).toBe(hash);

  const runs = await until(() => history(page), (h) => h.length === 2 && !h[0].inProgress, 30_000);
  const cut = runs.find((r) => r.id === recorded[0].id)!;
  expect(cut).toMatchObject({ interrupted: true, filesCount: MOVED + CUT });
  expect(cut.inProgress).toBeUndefined();
  expect(cut.unconfirmed).toBeUndefined();
  expect(cut.files.map((f) => f.destination).sort()).toEqual(movedAtKill.sort());
  for (const f of cut.files) expect(fs.existsSync(f.destination), f.destination).toBe(true);
  const rest = runs.find((r) => r.id !== cut.id)!;
  expect(rest.filesCount).toBe(COUNT + 1 - MOVED - CUT);
  await context.close();
  await host.stop();
});
