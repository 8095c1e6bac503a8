import { defineConfig } from "vitest/config";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// Front-end benchmarks: npx vitest bench --run --config bench/vitest.bench.config.ts
export default defineConfig({
  test: {
    root: path.resolve(here, ".."),
    environment: "node",
    include: [],
    benchmark: { include: ["bench/**/*.bench.ts"] },
  },
});
