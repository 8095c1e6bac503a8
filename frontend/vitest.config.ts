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
    env: { TZ: "Europe/Paris" },
  },
});
