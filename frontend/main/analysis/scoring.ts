// Ranks the catalogue's types against a text, with hints from the identifiers found in it.
import { DOCUMENT_TYPES, type DocumentType, type DocumentTypeGroupId } from "./catalogueData";
import { boundedEditDistance, foldText, hasVisible, ocrFold } from "./fold";
import { foldedAlternativeIds, foldedPresenceAlong, foldedRunIds, foldedRunTexts } from "./foldedRuns";
import { type CompiledPattern, PatternIndex } from "./patternIndex";
import { RunMatcher, RunRegistry } from "./prefilter";
import type { DocumentEntities, ReferenceKind } from "./types";

export const STRONG_POINTS = 3;
export const MAX_STRONG_HITS = 3;
export const HEAD_BONUS = 2;
export const HEAD_WINDOW_MAX = 120;
export const WEAK_POINTS = 1;
export const MAX_WEAK_HITS = 4;
export const AGAINST_PENALTY = 3;
const CAP_WITHOUT_STRONG = 2;
const MIN_BEST_SCORE = 3;
const MIN_READABLE = 25;

export interface CompiledDocumentType {
  type: DocumentType;
  strong: CompiledPattern[];
  weak: CompiledPattern[];
  against: CompiledPattern[];
  /** Strong patterns also tried on recognised text with look-alike characters unified. */
  tolerant: Array<{ strong: number; read: CompiledPattern }>;
}

export interface ScoredType {
  id: string;
  group: DocumentTypeGroupId;
  fr: string;
  en: string;
  score: number;
  evidence: string[];
}

export interface Classification {
  best: ScoredType | null;
  ranked: ScoredType[];
  confidence: number;
}

export interface TypeHint {
  points: number;
  why: string;
  /** Counted only for a type whose own words were found. */
  needsStrong?: boolean;
}

// Bills and reminders carry an invoice's number, company ids and sum due as much as an invoice.
const INVOICE_LIKE = ["energy_bill", "telecom_bill", "water_bill", "payment_reminder"];

interface Catalogue {
  types: CompiledDocumentType[];
  /** Patterns searched in the folded text, and the reading-tolerant ones in its look-alike form. */
  folded: PatternIndex;
  read: PatternIndex;
  // The reading-tolerant forms are searched in another text: their runs have a small automaton of their own.
  readMatcher: RunMatcher;
  typeIndex: Map<string, number>;
}

let catalogue: Catalogue | null = null;

function compiledCatalogue(): Catalogue {
  if (catalogue) return catalogue;
  const readRegistry = new RunRegistry();
  const folded = new PatternIndex({ add: foldedRunIds, addAlternatives: foldedAlternativeIds });
  const read = new PatternIndex(readRegistry);
  const types = DOCUMENT_TYPES.map((type, owner): CompiledDocumentType => {
    const compile = (src: string) => folded.compile(src, owner);
    const strongBySource = new Map<string, number>();
    return {
      type,
      strong: type.strong.map((src, index) => {
        // The strong patterns found are kept as bits of one number.
        if (index > 30) throw new Error(`too many strong patterns in ${type.id}`);
        strongBySource.set(src, index);
        return compile(src);
      }),
      weak: type.weak.map(compile),
      against: type.against.map(compile),
      tolerant: type.strong
        .filter((src) => /^[a-z .']{8,}$/.test(src))
        .map((src) => ({ strong: strongBySource.get(src)!, read: read.compile(ocrFold(src), owner) })),
    };
  });
  folded.seal(foldedRunTexts());
  read.seal(readRegistry.runs);
  const typeIndex = new Map(types.map((entry, index) => [entry.type.id, index]));
  catalogue = { types, folded, read, readMatcher: new RunMatcher(readRegistry.runs, ocrFold), typeIndex };
  return catalogue;
}

export function compileDocumentTypes(): readonly CompiledDocumentType[] {
  return compiledCatalogue().types;
}

/**
 * A text prepared for searching, with the flags of the patterns that may match it; without them
 * every pattern is searched (kept for checks). `make` turns the text into the one searched, only
 * once a search needs it: the flags are those of the text as `make` would turn it.
 */
class SearchText {
  private searched: string | null;
  private answers: Map<CompiledPattern, RegExpExecArray | null> | null = null;

  constructor(private readonly scanned: string, private readonly flags: Uint8Array | null, private readonly make: ((text: string) => string) | null) {
    this.searched = make ? null : scanned;
  }

  private get text(): string {
    return (this.searched ??= this.make!(this.scanned));
  }

  private possible(pattern: CompiledPattern): boolean {
    return this.flags === null || this.flags[pattern.id] === 1;
  }

  exec(pattern: CompiledPattern): RegExpExecArray | null {
    if (!this.possible(pattern)) return null;
    if (!pattern.shared) return pattern.re.exec(this.text);
    this.answers ??= new Map();
    let answer = this.answers.get(pattern);
    if (answer === undefined) {
      answer = pattern.re.exec(this.text);
      this.answers.set(pattern, answer);
    }
    return answer;
  }

  test(pattern: CompiledPattern): boolean {
    // The automaton found a plain run exactly: whether it occurs is already known.
    if (this.flags && pattern.literal >= 0) return this.possible(pattern);
    if (pattern.shared) return this.exec(pattern) !== null;
    return this.possible(pattern) && pattern.re.test(this.text);
  }
}

const REFERENCE_HINTS: Partial<Record<ReferenceKind, string>> = {
  invoice: "invoice", quote: "quote", order: "purchase_order", delivery: "delivery_note",
  credit: "credit_note", contract: "contract", policy: "insurance_policy", claim: "claim_report",
  receipt: "receipt",
};

export function entityTypeHints(entities: DocumentEntities | undefined): Map<string, TypeHint[]> {
  const hints = new Map<string, TypeHint[]>();
  if (!entities) return hints;
  const add = (id: string, points: number, why: string, needsStrong = false) => {
    const hint: TypeHint = needsStrong ? { points, why, needsStrong } : { points, why };
    const list = hints.get(id);
    if (list) list.push(hint);
    else hints.set(id, [hint]);
    if (id === "invoice") for (const like of INVOICE_LIKE) add(like, points, why, true);
  };
  const { mrz } = entities;
  if (mrz) {
    const id = mrz.kind === "passport" ? "passport"
      : mrz.kind === "residence" ? "residence_permit"
      : mrz.kind === "visa" ? "visa" : "identity_card";
    add(id, mrz.reliable ? 12 : 8, "mrz");
  }
  if (entities.ibans.length || entities.ribs.length) {
    add("rib", 3, "iban");
    add("bank_statement", 1, "iban");
    add("direct_debit_mandate", 1, "iban");
  }
  if (entities.bics.length) add("rib", 1, "bic");
  for (const ref of entities.references) {
    const id = REFERENCE_HINTS[ref.kind];
    if (id) add(id, 3, `ref:${ref.kind}`);
  }
  if (entities.sirets.length || entities.vatNumbers.length) {
    for (const id of ["invoice", "quote", "purchase_order", "kbis"]) add(id, 1, "company id");
  }
  if (entities.amounts.some((a) => a.isDue)) {
    add("invoice", 2, "montant dû");
    add("receipt", 1, "montant dû");
  }
  if (entities.nirs.length) {
    add("social_security", 2, "nir");
    add("health_reimbursement", 1, "nir");
    add("payslip", 1, "nir");
  }
  if (entities.vins.length) add("vehicle_registration", 3, "vin");
  if (entities.plates.length) {
    for (const id of ["vehicle_registration", "vehicle_service", "fine", "insurance_certificate"]) add(id, 1, "plaque");
  }
  return hints;
}

function scoreType(
  entry: CompiledDocumentType, folded: SearchText, read: SearchText, head: number, hints: TypeHint[] | undefined, strongCounts: Map<string, number>,
): ScoredType {
  let score = 0;
  let strongHits = 0;
  let headHit = false;
  const evidence: string[] = [];
  // The reading-tolerant forms are tried only when every strong pattern was searched: which of
  // them matched is then known.
  let found = 0;
  for (let k = 0; k < entry.strong.length; k++) {
    if (strongHits >= MAX_STRONG_HITS) break;
    const m = folded.exec(entry.strong[k]);
    if (!m) continue;
    found |= 1 << k;
    strongHits++;
    score += STRONG_POINTS;
    evidence.push(m[0].slice(0, 40));
    if (m.index < head) headHit = true;
  }
  for (const { strong, read: tolerant } of entry.tolerant) {
    if (strongHits >= MAX_STRONG_HITS) break;
    if (found & (1 << strong)) continue;
    const m = read.exec(tolerant);
    if (!m) continue;
    strongHits++;
    score += STRONG_POINTS;
    evidence.push("lu : " + m[0].slice(0, 40));
    if (m.index < head) headHit = true;
  }
  if (headHit) {
    score += HEAD_BONUS;
    evidence.push("en-tête");
  }
  let weakHits = 0;
  for (const pattern of entry.weak) {
    if (weakHits >= MAX_WEAK_HITS) break;
    if (folded.test(pattern)) {
      weakHits++;
      score += WEAK_POINTS;
    }
  }
  if (strongHits === 0) score = Math.min(score, CAP_WITHOUT_STRONG);
  for (const pattern of entry.against) if (folded.test(pattern)) score -= AGAINST_PENALTY;
  for (const hint of hints ?? []) {
    if (hint.needsStrong && strongHits === 0) continue;
    score += hint.points;
    evidence.push(hint.why);
  }
  const { id, group, fr, en } = entry.type;
  strongCounts.set(id, strongHits);
  return { id, group, fr, en, score, evidence };
}

function marginFactor(margin: number): number {
  if (margin >= 4) return 1;
  if (margin >= 3) return 0.92;
  if (margin >= 2) return 0.8;
  if (margin >= 1) return 0.6;
  return 0.4;
}

const BILLS = new Set(["energy_bill", "telecom_bill", "water_bill"]);
const LETTER_KINDS = new Set(["complaint", "subscription_cancel", "resignation", "registered_letter", "statement_of_facts", "cover_letter"]);

/** Puts `ranking[index]` first, one point ahead of the former first at least: the rule decides, by a narrow margin. */
function promote(ranking: ScoredType[], index: number): void {
  const [moved] = ranking.splice(index, 1);
  ranking.unshift({ ...moved, score: Math.max(moved.score, ranking[0].score + 1) });
}

/**
 * The paper's own kind over the words of what it speaks about: a letter (its greeting and closing
 * found) that is plainly a complaint or a cancellation is that letter, whatever bill it names; a
 * bill whose own words were found is that bill (it is an invoice too, with an invoice's words in its head).
 */
function preferSpecific(ranking: ScoredType[], strongCounts: ReadonlyMap<string, number>): void {
  const strong = (id: string) => strongCounts.get(id) ?? 0;
  if (!ranking.length) return;
  if (strong("letter") >= 2 && !LETTER_KINDS.has(ranking[0].id)) {
    const kind = ranking.findIndex((r) => LETTER_KINDS.has(r.id) && strong(r.id) >= 2);
    if (kind > 0) return promote(ranking, kind);
  }
  if (ranking[0].id !== "invoice") return;
  const bill = ranking.findIndex((r) => BILLS.has(r.id) && strong(r.id) > 0);
  if (bill > 0) promote(ranking, bill);
}
const IDENTITY_TYPES = new Set(["passport", "identity_card", "residence_permit", "visa"]);

export function scoreDocumentTypes(text: string, entities?: DocumentEntities): Classification {
  return scoreWith(text, entities, true);
}

/** The scorer with or without the trigram prefilter; both must classify alike. */
export function scoreWith(text: string, entities: DocumentEntities | undefined, prefilter: boolean): Classification {
  const foldedText = foldText(text);
  if (!hasVisible(foldedText, MIN_READABLE) && !entities?.mrz) {
    return { best: null, ranked: [], confidence: 0 };
  }
  const { types, folded: foldedIndex, read: readIndex, readMatcher, typeIndex } = compiledCatalogue();
  const hints = entityTypeHints(entities);
  // A type none of whose patterns may match and with no hint scores nothing: it is not scored.
  const touched = new Uint8Array(types.length);
  let folded: SearchText;
  let read: SearchText;
  if (prefilter) {
    folded = new SearchText(foldedText, foldedIndex.mark(foldedPresenceAlong(foldedText, readMatcher), touched), null);
    read = new SearchText(foldedText, readIndex.mark(readMatcher.presence(), touched), ocrFold);
    for (const id of hints.keys()) touched[typeIndex.get(id)!] = 1;
  } else {
    folded = new SearchText(foldedText, null, null);
    read = new SearchText(foldedText, null, ocrFold);
    touched.fill(1);
  }
  const head = Math.min(HEAD_WINDOW_MAX, Math.max(40, Math.floor(foldedText.length / 4)));
  const ranking: ScoredType[] = [];
  const strongCounts = new Map<string, number>();
  for (let i = 0; i < types.length; i++) {
    if (!touched[i]) continue;
    const entry = types[i];
    const scored = scoreType(entry, folded, read, head, hints.get(entry.type.id), strongCounts);
    if (scored.score > 0) ranking.push(scored);
  }
  // Array.prototype.sort is stable: equal scores keep catalogue order.
  ranking.sort((a, b) => b.score - a.score);
  preferSpecific(ranking, strongCounts);
  const ranked = ranking.slice(0, 5);
  if (!ranking.length || ranking[0].score < MIN_BEST_SCORE) return { best: null, ranked, confidence: 0 };
  const best = ranking[0];
  // A bill is an invoice too: the invoice right behind it leaves no doubt about the paper.
  const rival = ranking.find((r, i) => i > 0 && !(r.id === "invoice" && BILLS.has(best.id)));
  const margin = best.score - (rival?.score ?? 0);
  let confidence = Math.min(1, best.score / 6) * marginFactor(margin);
  if (entities?.mrz?.reliable && IDENTITY_TYPES.has(best.id)) confidence = Math.max(confidence, 0.97);
  return { best, ranked, confidence: Math.round(confidence * 100) / 100 };
}

const LICENCE_CATEGORIES = ["am", "a1", "a2", "b1", "be", "c1", "c1e", "ce", "d1", "d1e", "de"];

const PHOTO_PROFILES: ReadonlyArray<{ id: string; words: string[]; shape: (text: string, words: Set<string>) => number }> = [
  {
    id: "driving_licence",
    words: ["permis", "conduire", "categories"],
    shape: (text, words) => {
      let points = (text.match(/\b4\s?[abc]\s?[.:]/gi)?.length ?? 0) >= 2 ? 2 : 0;
      if (LICENCE_CATEGORIES.filter((c) => words.has(c)).length >= 4) points += 3;
      return points;
    },
  },
  {
    id: "vehicle_registration",
    words: ["certificat", "immatriculation", "carrosserie", "cylindree", "assises", "carburant", "titulaire", "vehicule"],
    shape: (text) => ((text.match(/\b[A-Z]\s?\.\s?[1-9]\b/g)?.length ?? 0) >= 3 ? 2 : 0),
  },
  {
    id: "family_record_book",
    words: ["livret", "famille", "mariage", "epoux", "epouse", "naissance", "deces", "enfant", "officier", "civil"],
    shape: () => 0,
  },
];

/** A fuzzy reader for photos of three papers whose recognised text is too damaged for the catalogue. */
export function guessPhotoDocumentType(text: string): { id: string; score: number } | null {
  const allWords = new Set(foldText(text).split(/[^a-z0-9]+/).filter(Boolean));
  const tokens = [...allWords].filter((w) => w.length >= 4);
  const present = (word: string) => {
    const n = word.length >= 9 ? 2 : word.length >= 5 ? 1 : 0;
    return tokens.some((t) => Math.abs(t.length - word.length) <= n && boundedEditDistance(t, word, n) <= n);
  };
  const scores = PHOTO_PROFILES.map((p) => ({
    id: p.id,
    score: p.words.filter(present).length + p.shape(text, allWords),
  })).sort((a, b) => b.score - a.score);
  const [first, second] = scores;
  return first.score >= 3 && first.score - second.score >= 2 ? first : null;
}
