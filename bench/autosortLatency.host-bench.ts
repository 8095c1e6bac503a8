// Latency of auto-sort from a file's last write to the file at its destination, through the
// test host and its real watcher: one file, and the last file of a 1,000-file burst, in
// interleaved rounds, medians printed with the load. The runtime's own waits are injected at 0
// (the quiet delay, and the 1 s minimum timer that only binds when the quiet delay is below it),
// so what is measured is the watcher's settle (1.5 s) and batch cut (0.5 s quiet) and the work.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { it } from "vitest";
import { browser, host, openWindow, pageInvoke, until, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";

useHost();

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const ONES = 3; // single files per round
const BURST = 1000;

const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const fmt = (ms: number) => `${(ms / 1000).toFixed(2)} s`;
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(" ");

it("measures the latency", async () => {
  const zone = path.join(host.home, "Downloads/zone");
  const placed = path.join(zone, "Documents");
  fs.mkdirSync(zone, { recursive: true });
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await page.evaluate((zone) => {
    const rules = [{ id: "1", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }];
    const preset = { id: "t", name: "T", masterFolder: null, isDefault: false, isRecommended: false, rules };
    localStorage.setItem("vantry_close_to_tray_ack", "1");
    localStorage.setItem("vantry_auto_sort", JSON.stringify({ z: { categoryId: "z", mode: "auto", path: zone, label: "z", preset } }));
  }, zone);
  // The bench's runtime alone: the program's page would start its own runtime too, and its looks
  // at every reported file would double the page's calls. A same-origin image keeps the page's
  // channel and storage without the program.
  await page.goto(new URL("/app-icon.png", page.url()).href);
  await loadModule(page, "e2e/entries/autosort.ts", "VantryAutoSort");
  await page.evaluate(async () => {
    const api = (window as unknown as { VantryAutoSort: typeof import("../e2e/entries/autosort") }).VantryAutoSort;
    await new api.AutoSortRuntime({ constants: { quietDelay: 0, minimumTimer: 0 } }).start((k) => k);
  });
  const watched = () => pageInvoke(page, "auto_watch_status") as Promise<{ ok?: { zones: string[] } }>;
  await until(watched, (s) => s.ok?.zones.includes(zone) === true, 30_000);

  // Waits for the file at its destination; the time since its last write.
  const latency = async (name: string, t0: number) => {
    const ok = await until(async () => fs.existsSync(path.join(placed, name)), (v) => v, 120_000);
    if (!ok) throw new Error(`${name} never placed`);
    return performance.now() - t0;
  };
  const one: number[] = [];
  const last: number[] = [];
  const all: number[] = [];
  let n = 0;
  for (let round = 0; round < ROUNDS; round++) {
    for (let i = 0; i < ONES; i++, n++) {
      fs.writeFileSync(path.join(zone, `one-${n}.pdf`), "%PDF one");
      one.push(await latency(`one-${n}.pdf`, performance.now()));
    }
    const before = fs.readdirSync(placed).length;
    for (let i = 0; i < BURST; i++) fs.writeFileSync(path.join(zone, `b${round}-${i}.pdf`), `%PDF ${round} ${i}`);
    const t0 = performance.now();
    last.push(await latency(`b${round}-${BURST - 1}.pdf`, t0));
    await until(async () => fs.readdirSync(placed).length, (c) => c === before + BURST, 120_000);
    all.push(performance.now() - t0);
    console.log(`round ${round + 1}: one file ${one.slice(-ONES).map(fmt).join(", ")}; burst last ${fmt(last.at(-1)!)}, all ${fmt(all.at(-1)!)} (load ${load()})`);
  }
  console.log(
    `medians over ${ROUNDS} rounds: one file ${fmt(median(one))}; last of a ${BURST}-file burst ${fmt(median(last))}, all placed ${fmt(median(all))}; load ${load()}, ${os.cpus().length} cores`,
  );
});
