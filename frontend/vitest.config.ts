import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  plugins: [react()],
  test: {
    root: here,
    environment: "jsdom",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    restoreMocks: true,
  },
});
