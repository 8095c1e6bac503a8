// How often the rule-based analysis reads a paper's type, date, amount and issuer right, on whole
// papers with their answers, each made into the excerpt the program analyses. Also counts the
// identifiers found that the paper does not hold, and the machine-readable zones found.
import type { AnsweredPaper } from "../frontend/main/analysis/__tests__/fixtures/answered";
import { excerptOf } from "../frontend/main/analysis/__tests__/excerpt";
import type { DocumentAnalysis } from "../frontend/main/analysis/analyze";

/** "one line": the excerpt as the extraction makes it; "lines": the same with its line breaks kept. */
export type Shape = "one line" | "lines";

export function shaped(raw: string, shape: Shape): string {
  if (shape === "one line") return excerptOf(raw);
  const lines = raw.split(/\r\n?|\n/).map((line) => excerptOf(line, Infinity)).filter(Boolean).join("\n");
  return Array.from(lines).slice(0, 2000).join("").trim();
}

const ARTICLES = new Set(["de", "du", "des", "la", "le", "les", "l", "d", "et"]);
const FORMS = new Set(["sa", "sas", "sasu", "sarl", "eurl", "snc", "sci", "scop", "selarl", "ei", "eirl", "ltd", "llc", "inc", "gmbh"]);
const nameKey = (name: string) =>
  name.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/s\.a\.r\.l|s\.a\.s/g, "sarl")
    .split(/[^a-z0-9]+/).filter((w) => w && !ARTICLES.has(w) && !FORMS.has(w)).sort().join(" ");

const compact = (id: string) => id.replace(/[\s.-]/g, "").toUpperCase();

function foundIds(a: DocumentAnalysis): string[] {
  const e = a.entities;
  return [
    ...e.ibans.map((i) => i.value), ...e.bics, ...e.ribs, ...e.sirens, ...e.sirets, ...e.vatNumbers.map((v) => v.value),
    ...e.nirs, ...e.vins, ...e.plates,
  ];
}

/** Identifiers the paper holds that were not found. */
function missedIds(paper: AnsweredPaper, a: DocumentAnalysis): string[] {
  const found = foundIds(a).map(compact);
  const cards = a.entities.cards.map((c) => c.slice(-4));
  return (paper.ids ?? []).filter((id) => !found.includes(compact(id)) && !cards.includes(compact(id).slice(-4)));
}

/** Identifiers found that are not part of one the paper holds. */
function falseIds(paper: AnsweredPaper, a: DocumentAnalysis): string[] {
  const held = (paper.ids ?? []).map(compact);
  const e = a.entities;
  const wrong = foundIds(a).filter((id) => !held.some((h) => h.includes(compact(id))));
  for (const card of e.cards) if (!held.some((h) => h.endsWith(card.slice(-4)))) wrong.push(card);
  if (e.mrz && e.mrz.number !== paper.mrz) wrong.push(`MRZ ${e.mrz.number || e.mrz.surname}`);
  return wrong;
}

export const FIELDS = ["type", "date", "amount", "issuer", "no false id", "ids found", "zone found"] as const;
export type Field = (typeof FIELDS)[number];

export interface Tally {
  right: Record<Field, number>;
  of: Record<Field, number>;
  misses: string[];
}

export function tally(analyze: (text: string) => DocumentAnalysis, papers: readonly AnsweredPaper[], shape: Shape): Tally {
  const right = Object.fromEntries(FIELDS.map((f) => [f, 0])) as Record<Field, number>;
  const of = { ...right };
  const misses: string[] = [];
  for (const paper of papers) {
    const a = analyze(shaped(paper.text, shape));
    const got: Record<Field, unknown> = {
      type: a.type?.id ?? null,
      date: a.date,
      amount: a.amount?.value ?? null,
      issuer: a.issuer?.name ?? null,
      "no false id": falseIds(paper, a),
      "ids found": missedIds(paper, a),
      "zone found": a.entities.mrz?.number ?? null,
    };
    const ok: Record<Field, boolean | null> = {
      type: got.type === paper.type,
      date: got.date === paper.date,
      amount: got.amount === paper.amount,
      issuer: paper.issuer === null ? got.issuer === null : got.issuer !== null && nameKey(got.issuer as string) === nameKey(paper.issuer),
      "no false id": (got["no false id"] as string[]).length === 0,
      "ids found": paper.ids?.length ? (got["ids found"] as string[]).length === 0 : null,
      "zone found": paper.mrz ? got["zone found"] === paper.mrz : null,
    };
    const expected: Record<Field, unknown> = {
      type: paper.type, date: paper.date, amount: paper.amount, issuer: paper.issuer, "no false id": [], "ids found": [], "zone found": paper.mrz,
    };
    for (const field of FIELDS) {
      if (ok[field] === null) continue;
      of[field]++;
      if (ok[field]) right[field]++;
      else misses.push(`${paper.name} — ${field}: ${JSON.stringify(got[field])}, expected ${JSON.stringify(expected[field])}`);
    }
  }
  return { right, of, misses };
}

export function figures(t: Tally): string {
  return FIELDS.map((f) => `${f} ${t.of[f] ? ((100 * t.right[f]) / t.of[f]).toFixed(1) : "-"} % (${t.right[f]}/${t.of[f]})`).join(", ");
}
