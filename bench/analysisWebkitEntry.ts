// Runs the rule-based analysis over the bench texts inside a web view and reports the figures
// in the page title, where the script that started the web view reads them.
import { analyzeDocument } from "../frontend/main/analysis/analyze";
import { extractEntities } from "../frontend/main/analysis/entities";
import { scoreDocumentTypes } from "../frontend/main/analysis/scoring";
import { buildAnalysisCorpus } from "./analysisCorpus";

const corpus = buildAnalysisCorpus();

function perSecond(work: (text: string) => void, rounds: number): number {
  for (const text of corpus) work(text); // warm-up
  const start = performance.now();
  for (let r = 0; r < rounds; r++) for (const text of corpus) work(text);
  return Math.round((rounds * corpus.length) / ((performance.now() - start) / 1000));
}

setTimeout(() => {
  const analyze = perSecond((t) => analyzeDocument(t), 3);
  const scoring = perSecond((t) => scoreDocumentTypes(t, extractEntities(t)), 3);
  document.title = `vantry-bench: analyzeDocument=${analyze}/s extractEntities+scoreDocumentTypes=${scoring}/s`;
}, 100);
