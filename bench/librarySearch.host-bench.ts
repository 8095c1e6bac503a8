// searchLibrary over generated libraries of 2,000, 6,000 and 10,000 documents, in Node and in
// Chromium through the test host (the first search, then median and p95 of 20 runs of each
// query); then one recordLibraryMoves on a full 6,000-document store and its stored size.
// WebKitGTK's figures: bash bench/library-webkit.sh.
import { it } from "vitest";
import { browser, host, openWindow, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";
import { librarySearchFigures } from "./librarySearchFigures";

useHost();

type Api = typeof import("./libraryEntry");

it("measures the library", async () => {
  for (const line of librarySearchFigures()) console.log(`Node, ${line}`);
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "bench/libraryEntry.ts", "VantryLibraryBench");
  const lines = await page.evaluate(() => (window as unknown as { VantryLibraryBench: Api }).VantryLibraryBench.librarySearchFigures());
  for (const line of lines) console.log(`Chromium, ${line}`);
  const store = await page.evaluate(() => {
    const api = (window as unknown as { VantryLibraryBench: Api }).VantryLibraryBench;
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
