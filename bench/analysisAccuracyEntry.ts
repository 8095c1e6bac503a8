// Prints the analysis's per-field accuracy on the whole papers, in both excerpt shapes (see
// analysis-accuracy.sh); with a baseline analysis, its figures too.
import { WHOLE_PAPERS } from "../frontend/main/analysis/__tests__/fixtures/wholePapers";
import { FOURTH_FRESH_PAPERS, FRESH_PAPERS, SECOND_FRESH_PAPERS, THIRD_FRESH_PAPERS } from "./analysisFreshPapers";
import { analyzeDocument, type DocumentAnalysis } from "../frontend/main/analysis/analyze";
import { type Shape, figures, tally } from "./analysisAccuracy";

type Analyze = (text: string) => DocumentAnalysis;

export function report(baseline?: Analyze, showMisses = false): void {
  const sides: Array<[string, Analyze]> = [["now", (t) => analyzeDocument(t)]];
  if (baseline) sides.push(["baseline", baseline]);
  const sets = [["test papers", WHOLE_PAPERS], ["fresh papers", FRESH_PAPERS], ["second fresh papers", SECOND_FRESH_PAPERS], ["third fresh papers", THIRD_FRESH_PAPERS], ["fourth fresh papers", FOURTH_FRESH_PAPERS]] as const;
  for (const [setName, papers] of sets) {
    if (!papers.length) continue;
    for (const shape of ["one line", "lines"] as Shape[]) {
      for (const [side, analyze] of sides) {
        const t = tally(analyze, papers, shape);
        console.log(`${setName} (${papers.length}), ${shape}, ${side}: ${figures(t)}`);
        if (showMisses && side === "now") for (const miss of t.misses) console.log(`  ${miss}`);
      }
    }
  }
}
