// The tidy engine on generated folders of 2,000, 20,000 and 100,000 items: classification and
// the duplicate search, with hashing answered from a precomputed map.
// Run: npx vitest bench --run --config bench/vitest.config.ts
import { bench, describe } from "vitest";
import { TidyEngine } from "../frontend/main/tidy-engine/engine";
import { ROOT, generateInventory } from "./tidy_inventory";

for (const size of [2_000, 20_000, 100_000]) {
  const { items, digests } = generateInventory(size);
  let hashCalls = 0;
  const engine = new TidyEngine({
    hashFilesCommand: async (paths) => {
      hashCalls++;
      return paths.map((p) => digests.get(p) ?? null);
    },
    readFile: async () => new Uint8Array(),
    getLanguage: () => "fr",
  });
  describe(`${size} items`, () => {
    bench(
      "classifyAllFiles",
      async () => {
        await engine.classifyAllFiles(items.map((i) => ({ ...i })), ROOT);
      },
      { iterations: 3, warmupIterations: 1 },
    );
    bench(
      "duplicate search",
      async () => {
        hashCalls = 0;
        const files = items.filter((i) => !i.isDir);
        await engine.detectStrictDuplicatePaths(files, (f) => engine.fileClassifications.get(f.path)?.shouldNotMove ?? false);
      },
      {
        iterations: 3,
        warmupIterations: 1,
        setup: async () => {
          await engine.classifyAllFiles(items, ROOT);
        },
        teardown: () => console.log(`${size} items: ${hashCalls} hash_files calls`),
      },
    );
  });
}
