// `npx vitest bench --config bench/vitest.config.ts` runs the *.bench.ts benchmarks; the
// *.host-bench.ts ones drive the test host from a browser page and print their figures:
// `npx vitest run --config bench/vitest.config.ts <file>`. Neither asserts a time.
import { defineConfig } from "vitest/config";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

process.env.TZ = "Europe/Paris";

export default defineConfig({
  test: {
    root: here,
    environment: "node",
    include: ["**/*.host-bench.ts"],
    testTimeout: 600_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    benchmark: { include: ["**/*.bench.ts"] },
  },
});
