import { defineConfig } from "vitest/config";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// Every browser test file has its own test host (its own port), home and browser, so those files
// run side by side, on half the cores this process may use (each drives a browser and a native
// process at once). The desktop files each start the whole program on a display of their own
// and read the screen; they run one at a time after the browser files.
const workers = Math.max(1, Math.floor(os.availableParallelism() / 2));

export default defineConfig({
  test: {
    root: here,
    setupFiles: ["./cleanup.ts"],
    environment: "node",
    // Bounds for a hung test, not speed checks: on a loaded machine a whole flow through a
    // browser and the native program can take minutes, and a test cut short keeps running
    // beside the next one, so the bound must sit far above any honest run.
    testTimeout: 300_000,
    hookTimeout: 300_000,
    // expect.poll waits for recorded state with the harness's shared bound (PATIENCE), not its 1 s default.
    expect: { poll: { timeout: 60_000 } },
    pool: "forks",
    maxWorkers: workers,
    projects: [
      {
        extends: true,
        test: { name: "browser", include: ["*.e2e.ts"], fileParallelism: true, sequence: { groupOrder: 0 } },
      },
      {
        extends: true,
        test: { name: "desktop", include: ["desktop/*.e2e.ts"], fileParallelism: false, sequence: { groupOrder: 1 } },
      },
    ],
  },
});
