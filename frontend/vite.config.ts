import { build, defineConfig, type Plugin } from "vite";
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

// The main page's first script (root/earlyShow), bundled on its own and inlined in place of the
// page's mark, ahead of every style sheet and module, so it runs as the page starts at no fetch's
// cost. The pages' policy allows it by its hash (scripts/embed.mjs).
const EARLY_MARK = "<!-- early script -->";
function earlyScript(): Plugin {
  return {
    name: "vantry-early-script",
    async transformIndexHtml(html, context) {
      if (path.basename(context.filename) !== "index.html") return html;
      if (!html.includes(EARLY_MARK)) throw new Error(`index.html has no ${EARLY_MARK}`);
      const out = await build({
        configFile: false,
        logLevel: "warn",
        build: {
          write: false,
          minify: true,
          lib: { entry: path.join(here, "main", "root", "earlyShowEntry.ts"), formats: ["iife"], name: "vantryEarly" },
        },
      });
      const chunk = (Array.isArray(out) ? out : [out]).flatMap((o) => ("output" in o ? o.output : [])).find((o) => o.type === "chunk");
      if (!chunk || chunk.type !== "chunk") throw new Error("the early script was not built");
      return html.replace(EARLY_MARK, () => `<script>${chunk.code.trim()}</script>`);
    },
  };
}

export default defineConfig(({ mode }) => ({
  root: path.join(here, "pages"),
  publicDir: path.join(here, "public"),
  base: "/",
  plugins: [earlyScript(), react(), tailwindcss()],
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
