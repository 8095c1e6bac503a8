// Latency of auto-sort from a file's last write to the file at its destination, through the
// test host, with the quiet delay injected at 0: one file, then the last file of a 1,000-file
// burst. The watcher's own settling (1.5 s quiet, 0.5 s batch cut) and the runtime's 1 s
// minimum timer remain.
import fs from "node:fs";
import path from "node:path";
import { it } from "vitest";
import { browser, host, openWindow, until, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";

useHost();

it("measures the latency", async () => {
  const zone = path.join(host.home, "zone");
  fs.mkdirSync(zone);
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await page.evaluate((zone) => {
    const rules = [{ id: "1", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }];
    const preset = { id: "t", name: "T", masterFolder: null, isDefault: false, isRecommended: false, rules };
    localStorage.setItem("vantry_close_to_tray_ack", "1");
    localStorage.setItem("vantry_auto_sort", JSON.stringify({ z: { categoryId: "z", mode: "auto", path: zone, label: "z", preset } }));
  }, zone);
  await page.reload();
  await loadModule(page, "e2e/entries/autosort.ts", "VantryAutoSort");
  await page.evaluate(async () => {
    const api = (window as unknown as { VantryAutoSort: typeof import("../e2e/entries/autosort") }).VantryAutoSort;
    await new api.AutoSortRuntime({ constants: { quietDelay: 0 } }).start((k) => k);
  });
  await new Promise((r) => setTimeout(r, 1000));

  const placedAt = async (name: string) => {
    await until(async () => fs.existsSync(path.join(zone, "Documents", name)), (v) => v, 60_000);
    return performance.now();
  };
  const one: number[] = [];
  for (let i = 0; i < 5; i++) {
    fs.writeFileSync(path.join(zone, `one-${i}.pdf`), "%PDF one");
    const t0 = performance.now();
    one.push((await placedAt(`one-${i}.pdf`)) - t0);
    await new Promise((r) => setTimeout(r, 500));
  }
  for (let i = 0; i < 1000; i++) fs.writeFileSync(path.join(zone, `b-${i}.pdf`), `%PDF ${i}`);
  const t0 = performance.now();
  const last = (await placedAt("b-999.pdf")) - t0;
  await until(async () => fs.readdirSync(path.join(zone, "Documents")).length, (n) => n === 1005, 120_000);
  const all = performance.now() - t0;
  const fmt = (ms: number) => `${(ms / 1000).toFixed(2)} s`;
  console.log(`one file: ${one.map(fmt).join(", ")}; 1,000-file burst: last file ${fmt(last)}, all placed ${fmt(all)}`);
});
