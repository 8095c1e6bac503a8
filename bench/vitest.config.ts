// Benchmarks that drive the test host from a browser page; run one with
// `npx vitest run --config bench/vitest.config.ts <file>`. They print figures, they assert none.
import { defineConfig } from "vitest/config";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  test: {
    root: here,
    include: ["**/*.host-bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
