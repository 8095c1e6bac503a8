// The tidy engine on a real folder of 20,000 items through the test host: classification, the
// duplicate search with its real `hash_files` calls, and the three proposals, reading off, as the
// AI-assisted tidy runs them. A warm-up, then rounds; medians. Goal: 1 s in all.
// Run: npx vitest run --config bench/vitest.config.ts tidyEngine.host-bench.ts
import fs from "node:fs";
import path from "node:path";
import { it } from "vitest";
import { browser, host, openWindow, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";
import { contentOf, generateInventory } from "./tidy_inventory";

const COUNT = Number(process.env.ITEMS ?? 20_000);
const ROUNDS = 5;
useHost();

const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

it(`classifies, finds duplicates and proposes over ${COUNT} items`, async () => {
  const root = path.join(host.home, "Téléchargements");
  const { items, keys } = generateInventory(COUNT, root);
  for (const item of items) {
    if (item.isDir) fs.mkdirSync(item.path, { recursive: true });
    else fs.writeFileSync(item.path, contentOf(keys.get(item.path)!, item.size ?? 0));
  }
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "e2e/entries/tidyEngine.ts", "VantryTidyEngine");
  const once = () =>
    page.evaluate(
      async ([items, root]) => {
        const { TidyEngine, commands } = (window as unknown as { VantryTidyEngine: typeof import("../e2e/entries/tidyEngine") }).VantryTidyEngine;
        // Time while at least one hashing call is in flight (calls overlap).
        const hashing = { calls: 0, ms: 0, inFlight: 0, since: 0 };
        const engine = new TidyEngine({
          hashFilesCommand: async (paths) => {
            if (hashing.inFlight++ === 0) hashing.since = performance.now();
            try {
              return await commands.hash_files(paths);
            } finally {
              hashing.calls++;
              if (--hashing.inFlight === 0) hashing.ms += performance.now() - hashing.since;
            }
          },
        });
        const copy = items.map((i) => ({ ...i }));
        const start = performance.now();
        await engine.analyzeDirectory(copy, root, { readContent: false });
        engine.setOrganizationContext({ basePath: root, structureChoice: "new", constraints: [] });
        await engine.generateProposals(copy, { dateFolders: "year" });
        const ms = performance.now() - start;
        if (!engine.duplicatePathsCache || engine.duplicatePathsCache.size === 0) throw new Error("no duplicates found: the hashing answered nothing");
        return { ms, duplicates: engine.duplicatePathsCache.size, calls: hashing.calls, hashMs: hashing.ms };
      },
      [items, root] as const,
    );
  await once();
  const runs = [];
  for (let round = 0; round < ROUNDS; round++) runs.push(await once());
  const ms = median(runs.map((r) => r.ms));
  const hashMs = median(runs.map((r) => r.hashMs));
  const { calls, duplicates } = runs[0];
  console.log(
    `tidy engine, ${COUNT} items with the real hash_files calls, median of ${ROUNDS} rounds: ${ms.toFixed(0)} ms, of which ${hashMs.toFixed(0)} ms with hash_files calls in flight (${calls} calls) (${duplicates} duplicates; goal 1000 ms: ${(ms / 1000).toFixed(2)}x)`,
  );
});
