// Time of one auto-sort run of 1,000 files on one volume through the test host, beside a shell
// `mv -n` loop over the same files.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { it } from "vitest";
import type { Browser } from "playwright-core";
import { openWindow, useHost, type Host } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";

const COUNT = Number(process.env.FILES ?? 1000);
let browser: Browser;
let host: Host;
useHost((b, h) => {
  browser = b;
  host = h;
});

function makeZone(name: string): string[] {
  const zone = path.join(host.home, name);
  fs.mkdirSync(zone, { recursive: true });
  return Array.from({ length: COUNT }, (_, i) => {
    const p = path.join(zone, `fichier-${i}.${["pdf", "jpg", "zip", "txt"][i % 4]}`);
    fs.writeFileSync(p, `contenu ${i}`);
    return p;
  });
}

it(`moves ${COUNT} files`, async () => {
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "e2e/entries/autosort.ts", "VantryAutoSort");
  const files = makeZone("zone");
  const zone = path.dirname(files[0]);
  const ms = await page.evaluate(
    async ([zone, files]) => {
      const api = (window as unknown as { VantryAutoSort: typeof import("../e2e/entries/autosort") }).VantryAutoSort;
      const rules = [
        { id: "1", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf", "txt"], dateMode: "" },
        { id: "2", folderName: "Images", extensionPreset: "custom", extensions: ["jpg"], dateMode: "" },
      ];
      const entry = { categoryId: "b", mode: "auto", path: zone, label: "b", preset: { id: "t", name: "T", masterFolder: null, isDefault: false, isRecommended: false, rules } };
      const items = files.map((p) => ({ path: p, name: p.slice(p.lastIndexOf("/") + 1) }));
      const start = performance.now();
      const moves = await api.planRuleMoves(items, entry as never);
      const run = await api.applyAutoSortMoves(moves, entry as never);
      if (run?.filesCount !== files.length) throw new Error(`moved ${run?.filesCount}`);
      return performance.now() - start;
    },
    [zone, files] as const,
  );

  const shellFiles = makeZone("shell");
  const shellZone = path.dirname(shellFiles[0]);
  const script = `cd "$1" && mkdir -p Documents Images Autres && for f in fichier-*; do case "$f" in *.pdf|*.txt) d=Documents;; *.jpg) d=Images;; *) d=Autres;; esac; mv -n -- "$f" "$d/"; done`;
  const start = performance.now();
  execFileSync("bash", ["-c", script, "bash", shellZone]);
  const shellMs = performance.now() - start;
  console.log(`applyAutoSortMoves, ${COUNT} files: ${ms.toFixed(0)} ms (${(ms / COUNT).toFixed(2)} ms/file); shell mv -n loop: ${shellMs.toFixed(0)} ms`);
});
