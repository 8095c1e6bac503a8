// Milliseconds per document of each stage of the rule-based analysis over the bench texts, to
// see where the time goes in one engine (run through webkit.sh, or rolldown + node). Each stage
// runs over the whole corpus in turn, several rounds, medians; the folded forms are made first.
import { findAmounts } from "../frontend/main/analysis/amounts";
import { findContacts, findVehicleIds } from "../frontend/main/analysis/contacts";
import { findDates } from "../frontend/main/analysis/dates";
import { extractEntities } from "../frontend/main/analysis/entities";
import { foldText, normalizeLines } from "../frontend/main/analysis/fold";
import {
  findBics, findCards, findCompanyIds, findIbans, findNirs, findRibs, findVatNumbers,
} from "../frontend/main/analysis/identifiers";
import { detectIssuer } from "../frontend/main/analysis/issuer";
import { findMrz } from "../frontend/main/analysis/mrz";
import { findParties } from "../frontend/main/analysis/parties";
import { extractPeople } from "../frontend/main/analysis/people";
import { findReferences } from "../frontend/main/analysis/references";
import { scoreDocumentTypes } from "../frontend/main/analysis/scoring";
import { buildAnalysisCorpus } from "./analysisCorpus";

type Doc = { text: string; lines: string; upper: string; folded: string; entities: ReturnType<typeof extractEntities> };

const STAGES: ReadonlyArray<[string, (d: Doc) => unknown]> = [
  ["normalizeLines", (d) => normalizeLines(d.text)],
  ["upper", (d) => d.lines.toUpperCase()],
  ["ibans", (d) => findIbans(d.upper)],
  ["ribs", (d) => findRibs(d.upper, [])],
  ["bics", (d) => findBics(d.upper, [])],
  ["nirs", (d) => findNirs(d.lines)],
  ["companyIds", (d) => findCompanyIds(d.lines)],
  ["cards", (d) => findCards(d.lines)],
  ["mrz", (d) => findMrz(d.lines)],
  ["vat", (d) => findVatNumbers(d.upper)],
  ["dates", (d) => findDates(d.folded)],
  ["amounts", (d) => findAmounts(d.folded)],
  ["references", (d) => findReferences(d.lines)],
  ["contacts", (d) => findContacts(d.lines)],
  ["vehicles", (d) => findVehicleIds(d.lines, d.upper)],
  ["entities", (d) => extractEntities(d.text)],
  ["scoring", (d) => scoreDocumentTypes(d.text, d.entities)],
  ["people", (d) => extractPeople(d.text, d.entities)],
  ["issuer", (d) => detectIssuer(d.text, "billing")],
  ["parties", (d) => findParties(d.text)],
];

export function stageTimes(rounds = 7): string {
  const docs: Doc[] = buildAnalysisCorpus().map((text) => {
    const lines = normalizeLines(text);
    return { text, lines, upper: lines.toUpperCase(), folded: foldText(text), entities: extractEntities(text) };
  });
  const out: string[] = [];
  for (const [name, run] of STAGES) {
    for (const d of docs) run(d);
    const times: number[] = [];
    for (let r = 0; r < rounds; r++) {
      const start = performance.now();
      for (const d of docs) run(d);
      times.push((performance.now() - start) / docs.length);
    }
    out.push(`${name}=${[...times].sort((a, b) => a - b)[rounds >> 1].toFixed(3)}`);
  }
  return out.join(" ");
}

setTimeout(() => {
  const report = `vantry-bench: ${stageTimes()}`;
  if (typeof document === "undefined") console.log(report);
  else document.title = report;
}, 100);
