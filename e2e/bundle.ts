// Bundles a front-end module for a test page: the module's functions become a global the test
// calls with page.evaluate. The page must be opened in a context with bypassCSP.
import path from "node:path";
import { rolldown } from "rolldown";
import type { Page } from "playwright-core";
import { ROOT } from "./harness";

const cache = new Map<string, Promise<string>>();

export function bundleModule(entry: string, globalName: string): Promise<string> {
  const key = `${entry}|${globalName}`;
  let code = cache.get(key);
  if (!code) {
    code = (async () => {
      const bundle = await rolldown({
        input: path.join(ROOT, entry),
        platform: "browser",
        transform: { define: { "process.env.NODE_ENV": '"production"' } },
        // React's and lucide's "use client" markers mean nothing here.
        onLog: (level, log, handler) => {
          if (log.code !== "MODULE_LEVEL_DIRECTIVE") handler(level, log);
        },
      });
      const { output } = await bundle.generate({ format: "iife", name: globalName });
      return output[0].code;
    })();
    cache.set(key, code);
  }
  return code;
}

/** Loads the module into the page as `window[globalName]`. */
export async function loadModule(page: Page, entry: string, globalName: string): Promise<void> {
  await page.addScriptTag({ content: await bundleModule(entry, globalName) });
}
