import { defineConfig } from "vitest/config";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

process.env.TZ = "Europe/Paris";

export default defineConfig({
  test: {
    root: here,
    environment: "node",
    benchmark: { include: ["**/*.bench.ts"] },
  },
});
