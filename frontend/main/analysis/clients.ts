// Which of the user's known client names a document concerns.
import { boundedEditDistance, foldText } from "./fold";
import type { Person } from "./people";

export interface ClientCandidate {
  name: string;
  score: number;
  matchedTokens: string[];
}

export interface ClientMatch {
  best: ClientCandidate | null;
  ambiguous: boolean;
  others: ClientCandidate[];
}

export const CLIENT_STOP_WORDS: ReadonlySet<string> = new Set([
  "famille", "mr", "mme", "mlle", "m", "monsieur", "madame", "mademoiselle", "sarl", "sas", "sasu", "eurl",
  "sci", "snc", "sa", "scp", "selarl", "ets", "etablissements", "societe", "entreprise", "cabinet", "groupe",
  "de", "du", "des", "la", "le", "les", "et", "and", "the", "dr", "docteur", "client", "clients", "dossier",
  "dossiers", "epoux", "epouse", "ep", "veuve", "vve", "ste", "mrs", "ms", "jr", "sr",
]);

const words = (text: string) => foldText(text).match(/[a-z0-9]+/g) ?? [];

// A card payment of a statement names a shop, not whom the paper concerns: from its operation
// date, or "paiement", "achat" or "CB", to its amount (or the next operation's date).
const CARD_LINE = new RegExp(
  String.raw`(?:(?:\d{2}[/.]\d{2}(?:[/.]\d{2,4})? ){1,2}(?:paiement |achat |facture )?(?:par )?(?:cb|carte)|(?:paiement|achat) (?:par )?(?:cb|carte)|\bcb)(?![a-z])` +
    String.raw`.{0,80}?(?:\d+(?:[ .]\d{3})*,\d{2}(?!\d)|(?= \d{2}[/.]\d{2}(?:[/.]\d{2,4})? )|$)`,
  "g",
);

/** The words of the text outside card payment lines. */
function wordsOutsideCardLines(text: string): string[] {
  return foldText(text).replace(CARD_LINE, "").match(/[a-z0-9]+/g) ?? [];
}

export function clientNameTokens(name: string): string[] {
  return words(name).filter((t) => t.length >= 2 && !CLIENT_STOP_WORDS.has(t));
}

// The same client names are matched against every document of a run.
const tokenCache = new Map<string, string[]>();
function cachedNameTokens(name: string): string[] {
  let tokens = tokenCache.get(name);
  if (!tokens) {
    if (tokenCache.size >= 5000) tokenCache.clear();
    tokens = clientNameTokens(name);
    tokenCache.set(name, tokens);
  }
  return tokens;
}

function similarity(k: string, w: string): number {
  if (k === w) return 1;
  if (k.length < 5 || k[0] !== w[0]) return 0;
  const n = k.length >= 9 ? 2 : 1;
  return boundedEditDistance(k, w, n) <= n ? 0.8 : 0;
}

const NO_MATCH: ClientMatch = { best: null, ambiguous: false, others: [] };

/**
 * The known names the text concerns; a name held whole by one of `notClients` (the employer
 * issuing its own payslip) is left out.
 */
export function matchClients(
  text: string, names: readonly string[], people: readonly Person[], notClients: readonly string[] = [],
): ClientMatch {
  if (!names.length) return { ...NO_MATCH };
  const positions = new Map<string, number[]>();
  const excluded = notClients.map((n) => new Set(clientNameTokens(n)));
  wordsOutsideCardLines(text).forEach((w, i) => {
    const list = positions.get(w);
    if (list) list.push(i);
    else positions.set(w, [i]);
  });
  // Text tokens by first letter: a typo never changes it, so only those are compared.
  const byFirst = new Map<string, string[]>();
  for (const w of positions.keys()) {
    const list = byFirst.get(w[0]);
    if (list) list.push(w);
    else byFirst.set(w[0], [w]);
  }
  // Many client names share tokens ("studio", "conseil"): each is looked up once.
  const bestFor = new Map<string, { similarity: number; token: string }>();
  const lookUp = (k: string) => {
    let found = bestFor.get(k);
    if (found) return found;
    found = { similarity: 0, token: "" };
    if (positions.has(k)) found = { similarity: 1, token: k };
    else if (k.length >= 5) {
      for (const w of byFirst.get(k[0]) ?? []) {
        if (Math.abs(w.length - k.length) > 2) continue;
        const s = similarity(k, w);
        if (s > found.similarity) found = { similarity: s, token: w };
      }
    }
    bestFor.set(k, found);
    return found;
  };
  const personTokens = new Set(people.flatMap((p) => clientNameTokens(p.name)));
  const candidates: ClientCandidate[] = [];
  for (const name of names) {
    const tokens = cachedNameTokens(name);
    if (!tokens.length || excluded.some((set) => tokens.every((t) => set.has(t)))) continue;
    let sum = 0;
    const matched: string[] = [];
    const places: number[][] = [];
    for (const k of tokens) {
      const { similarity: best, token } = lookUp(k);
      if (best > 0) {
        sum += best;
        matched.push(k);
        places.push(positions.get(token)!);
      }
    }
    if (!matched.length) continue;
    let score = sum / tokens.length;
    if (places.length >= 2 && places[0].some((a) => places[1].some((b) => Math.abs(a - b) <= 4))) score += 0.1;
    const byPerson = matched.some((t) => personTokens.has(t));
    if (byPerson) score += 0.15;
    if (tokens.length === 1) score = Math.min(score, byPerson ? 0.9 : 0.7);
    candidates.push({ name, score: Math.min(1, Math.round(score * 100) / 100), matchedTokens: matched });
  }
  candidates.sort((a, b) => b.score - a.score);
  const best = candidates[0] && candidates[0].score >= 0.5 ? candidates[0] : null;
  const second = best ? candidates[1] : undefined;
  const ambiguous = Boolean(best && second && second.score >= 0.5 && best.score - second.score < 0.15);
  return { best, ambiguous, others: candidates.slice(best ? 1 : 0, 4) };
}
