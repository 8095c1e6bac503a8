// Rule-based analysis of ~5 KB French documents (npx vitest bench --run --config bench/vitest.config.ts). One operation = one document, so the
// reported hz is documents per second. Goal: 500 per second for the whole analysis.
import { bench, describe } from "vitest";
import { analyzeDocument } from "../frontend/main/analysis/analyze";
import { extractEntities } from "../frontend/main/analysis/entities";
import { detectIssuer } from "../frontend/main/analysis/issuer";
import { extractPeople } from "../frontend/main/analysis/people";
import { scoreDocumentTypes } from "../frontend/main/analysis/scoring";
import { buildAnalysisCorpus } from "./analysisCorpus";

const corpus = buildAnalysisCorpus();
const clientNames = Array.from({ length: 200 }, (_, i) =>
  `${["Martin", "Bernard", "Petit", "Durand", "Leroy", "Moreau", "Simon", "Laurent"][i % 8]} ${["Studio", "Conseil", "Atelier", "Habitat", "Santé"][i % 5]} ${i}`);
let i = 0;
const nextDoc = () => corpus[i++ % corpus.length];

describe("document analysis by rules, per ~5 KB document", () => {
  bench("analyzeDocument", () => {
    analyzeDocument(nextDoc());
  });
  bench("analyzeDocument with 200 client names", () => {
    analyzeDocument(nextDoc(), { knownNames: clientNames });
  });
  bench("detectIssuer", () => {
    detectIssuer(nextDoc(), null);
  });
  bench("extractPeople", () => {
    extractPeople(nextDoc(), null);
  });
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
