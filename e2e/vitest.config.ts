import { defineConfig } from "vitest/config";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// Every file has its own test host (its own port), home, browser and virtual display, so files
// run side by side; half the cores this process may use, since each file drives a browser and a
// native process at once.
const workers = Math.max(1, Math.floor(os.availableParallelism() / 2));

export default defineConfig({
  test: {
    root: here,
    include: ["**/*.e2e.ts"],
    setupFiles: ["./cleanup.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    pool: "forks",
    fileParallelism: true,
    maxWorkers: workers,
  },
});
