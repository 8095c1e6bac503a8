// Runs the rule-based analysis over the bench texts inside a web view and reports the figures
// in the page title, where the script that started the web view reads them (in Node, on the
// standard output). With a baseline (another build of the analysis, see analysis-webkit.sh) both
// run in interleaved rounds.
import { analyzeDocument } from "../frontend/main/analysis/analyze";
import { type Side, measureRounds } from "./analysisRounds";

export function reportInTitle(baseline?: (text: string) => unknown): void {
  setTimeout(() => {
    const sides: Side[] = [["analyzeDocument", (t) => analyzeDocument(t)]];
    if (baseline) sides.push(["baseline", baseline]);
    const report = `vantry-bench: ${measureRounds(sides)}`;
    if (typeof document === "undefined") console.log(report);
    else document.title = report;
  }, 100);
}
