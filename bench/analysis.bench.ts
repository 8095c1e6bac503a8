// Rule-based analysis of ~5 KB French documents (npx vitest bench --run --config bench/vitest.config.ts). One operation = one document, so the
// reported hz is documents per second. Goal: 500 per second for the whole analysis.
import { bench, describe } from "vitest";
import { extractEntities } from "../frontend/main/analysis/entities";
import { scoreDocumentTypes } from "../frontend/main/analysis/scoring";
import { buildAnalysisCorpus } from "./analysisCorpus";

const corpus = buildAnalysisCorpus();
let i = 0;
const nextDoc = () => corpus[i++ % corpus.length];

describe("document analysis by rules, per ~5 KB document", () => {
  bench("extractEntities + scoreDocumentTypes", () => {
    const text = nextDoc();
    scoreDocumentTypes(text, extractEntities(text));
  });
  bench("scoreDocumentTypes", () => {
    scoreDocumentTypes(nextDoc());
  });
  bench("extractEntities", () => {
    extractEntities(nextDoc());
  });
});
