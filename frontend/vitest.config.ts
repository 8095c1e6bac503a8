import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// Dates are read in the local calendar; tests run in one fixed zone wherever they run.
process.env.TZ = "Europe/Paris";

export default defineConfig({
  plugins: [react()],
  test: {
    root: here,
    environment: "jsdom",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    restoreMocks: true,
    // A bound for a hung test, not a speed check: screen tests render whole pages and a busy
    // machine may take many times the usual time.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    setupFiles: [path.join(here, "testSetup.ts")],
    env: { TZ: "Europe/Paris" },
  },
});
