import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));

// Chunk names are part of the embedded table's contract: main, appShell, notifier,
// folderImport (on demand) and one appShell style sheet. The areas loaded on demand
// (root/lazyAreas) and what they share get chunks of their own, allowed as the program's own.
function chunkOf(id: string): string | undefined {
  const p = id.split(path.sep).join("/");
  if (p.includes("/frontend/appShell/") || p.includes("/frontend/styles/") || p.includes("/node_modules/")) {
    return "appShell";
  }
  return undefined;
}

export default defineConfig(({ mode }) => ({
  root: path.join(here, "pages"),
  publicDir: path.join(here, "public"),
  base: "/",
  plugins: [react(), tailwindcss()],
  server: { port: 1420, strictPort: true },
  build: {
    outDir: path.join(here, "..", "dist"),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    rolldownOptions: {
      input: {
        main: path.join(here, "pages", "index.html"),
        notifier: path.join(here, "pages", "notifier.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: (info) => {
          const name = info.names?.[0] ?? "";
          if (name.endsWith(".css")) return "assets/appShell-[hash][extname]";
          return "assets/[name]-[hash][extname]";
        },
        manualChunks: chunkOf,
      },
    },
    sourcemap: mode === "development",
  },
}));
