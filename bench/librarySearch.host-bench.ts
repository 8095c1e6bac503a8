// searchLibrary over generated libraries of 2,000, 6,000 and 10,000 documents, in Node and in
// Chromium through the test host (median and p95 of 20 runs of each query); then one
// recordLibraryMoves on a full 6,000-document store and its stored size.
import { it } from "vitest";
import { browser, host, openWindow, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";
import { generatedDocs, measureQueries, QUERIES } from "./libraryDocs";
import { searchLibrary } from "../frontend/main/library/search";
import { libraryFacts } from "../frontend/main/library/store";

useHost();

const fmt = (r: { median: number; p95: number }) => `worst query median ${r.median.toFixed(2)} ms, p95 ${r.p95.toFixed(2)} ms`;

it("measures the library", async () => {
  for (const n of [2000, 6000, 10000]) {
    const docs = generatedDocs(n).map((d) => ({ ...d, facts: libraryFacts(d.facts) }));
    console.log(`Node, ${n} documents: ${fmt(measureQueries(QUERIES, (q) => searchLibrary(docs, q)))}`);
  }
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "bench/libraryEntry.ts", "VantryLibraryBench");
  for (const n of [2000, 6000, 10000]) {
    const r = await page.evaluate(
      ([n, queries]) => {
        const api = (window as unknown as { VantryLibraryBench: typeof import("./libraryEntry") }).VantryLibraryBench;
        const docs = api.generatedDocs(n).map((d) => ({ ...d, facts: api.libraryFacts(d.facts) }));
        return api.measureQueries(queries, (q) => api.searchLibrary(docs, q));
      },
      [n, QUERIES] as const,
    );
    console.log(`Chromium, ${n} documents: ${fmt(r)}`);
  }
  const store = await page.evaluate(() => {
    const api = (window as unknown as { VantryLibraryBench: typeof import("./libraryEntry") }).VantryLibraryBench;
    localStorage.clear();
    api.saveLibrary({ v: 1, docs: api.generatedDocs(6000).map((d) => ({ ...d, facts: api.libraryFacts(d.facts) })) as never });
    const t0 = performance.now();
    api.recordLibraryMoves([{ from: "/home/julie/Téléchargements/x.pdf", to: "/home/julie/Documents/x.pdf", facts: { typeId: "invoice" }, source: "/home/julie/Téléchargements" }]);
    const ms = performance.now() - t0;
    const text = localStorage.getItem("vantry_doc_library")!;
    return { ms, chars: text.length, wide: [...text].some((c) => c.charCodeAt(0) > 0xff) };
  });
  console.log(
    `recordLibraryMoves on 6,000 documents: ${store.ms.toFixed(1)} ms; stored ${(store.chars / 1024 / 1024).toFixed(2)} MiB of text` +
      `${store.wide ? " (holds wide characters: 2 bytes each)" : " (no character above U+00FF: 1 byte each)"}`,
  );
});
