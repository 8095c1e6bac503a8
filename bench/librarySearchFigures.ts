// The library search's figures, the same code in every engine: for libraries of 2,000 to 10,000
// documents, the first search (which reads the library into its index) and the worst query's
// median of 20 runs. Goal: under 15 ms at 10,000 documents.
import { searchLibrary } from "../frontend/main/library/search";
import { libraryFacts } from "../frontend/main/library/store";
import { generatedDocs, measureQueries, QUERIES } from "./libraryDocs";

export function librarySearchFigures(): string[] {
  return [2000, 6000, 10000].map((n) => {
    const docs = generatedDocs(n).map((d) => ({ ...d, facts: libraryFacts(d.facts) }));
    const t0 = performance.now();
    searchLibrary(docs, QUERIES[0]);
    const first = performance.now() - t0;
    const r = measureQueries(QUERIES, (q) => searchLibrary(docs, q));
    return (
      `${n} documents: worst query median ${r.median.toFixed(2)} ms ("${r.worst}"), p95 ${r.p95.toFixed(2)} ms; ` +
      `first search ${first.toFixed(1)} ms`
    );
  });
}
