// Time of one auto-sort run of 1,000 files on one volume through the test host, beside a shell
// `mv -n` loop over the same files.
import path from "node:path";
import { it } from "vitest";
import { browser, host, openWindow, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";
import { makeZone, timeShellLoop } from "./zoneFiles";

const COUNT = Number(process.env.FILES ?? 1000);
useHost();

it(`moves ${COUNT} files`, async () => {
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "e2e/entries/autosort.ts", "VantryAutoSort");
  const files = makeZone(host.home, "Downloads/zone", COUNT);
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

  const script = `cd "$1" && mkdir -p Documents Images Autres && for f in fichier-*; do case "$f" in *.pdf|*.txt) d=Documents;; *.jpg) d=Images;; *) d=Autres;; esac; mv -n -- "$f" "$d/"; done`;
  const shellMs = timeShellLoop(host.home, COUNT, script);
  console.log(`applyAutoSortMoves, ${COUNT} files: ${ms.toFixed(0)} ms (${(ms / COUNT).toFixed(2)} ms/file); shell mv -n loop: ${shellMs.toFixed(0)} ms`);
});
