// Dates written in a document, with the role their context gives them.
import { currentYear } from "./clock";
import { byFirstCharacter, matchesAt, matchesWhere, notAfter } from "./scan";
import type { DateKind, FoundDate } from "./types";

const MONTHS: ReadonlyArray<[string, number]> = [
  ["janvier", 1], ["janv", 1], ["jan", 1], ["january", 1],
  ["fevrier", 2], ["fevr", 2], ["fev", 2], ["february", 2], ["feb", 2],
  ["mars", 3], ["march", 3], ["mar", 3],
  ["avril", 4], ["avr", 4], ["april", 4], ["apr", 4],
  ["mai", 5], ["may", 5],
  ["juin", 6], ["june", 6], ["jun", 6],
  ["juillet", 7], ["juil", 7], ["july", 7], ["jul", 7],
  ["aout", 8], ["august", 8], ["aug", 8],
  ["septembre", 9], ["sept", 9], ["sep", 9], ["september", 9],
  ["octobre", 10], ["oct", 10], ["october", 10],
  ["novembre", 11], ["nov", 11], ["november", 11],
  ["decembre", 12], ["dec", 12], ["december", 12],
];
const MONTH_NUMBER = new Map(MONTHS);
// Longest first, whole words, so "Renov" is not November (the start is checked in code).
const MONTH = "(" + byFirstCharacter([...MONTH_NUMBER.keys()].sort((a, b) => b.length - a.length)) + ")(?![a-z])";

const DAY_FIRST = /(\d{1,2})[\s]?[/.-][\s]?(\d{1,2})[\s]?[/.-][\s]?(\d{4}|\d{2})(?![\d/.-]\d)/g;
const ISO = /(\d{4})-(\d{2})-(\d{2})(?!\d)/g;
const DAY_MONTH_YEAR = new RegExp(`(\\d{1,2})(?:er|st|nd|rd|th)?\\s+${MONTH}\\.?,?\\s+(\\d{4})(?!\\d)`, "y");
const MONTH_DAY_YEAR = new RegExp(`${MONTH}\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?,?\\s+(\\d{4})(?!\\d)`, "y");
const MONTH_YEAR = new RegExp(`${MONTH}\\.?\\s+(\\d{4})(?!\\d)`, "y");
// Where a month name starts after anything but a letter: after a word boundary, or after a
// digit or "_". Two searches opening on a boundary or a class cost less in the web view's engine
// than one trying the names at every position; no such start lies inside another month name.
const MONTH_AFTER_BOUNDARY = new RegExp(`\\b${MONTH}`, "g");
const MONTH_AFTER_DIGIT = new RegExp(`[\\d_](?=${MONTH})`, "g");

function monthStarts(folded: string): number[] {
  const starts: number[] = [];
  for (const m of folded.matchAll(MONTH_AFTER_BOUNDARY)) starts.push(m.index);
  for (const m of folded.matchAll(MONTH_AFTER_DIGIT)) starts.push(m.index + 1);
  return starts.sort((a, b) => a - b);
}

const isDigitAt = (text: string, at: number) => at >= 0 && text.charCodeAt(at) >= 48 && text.charCodeAt(at) <= 57;
const WHITE = /\s/;

/**
 * Where a day before a month name can start ("1er mars"): the digits before the white space and
 * ordinal suffix that end at a month start, so that form needs no search of its own.
 */
function daysBefore(folded: string, months: readonly number[]): number[] {
  const starts: number[] = [];
  for (const month of months) {
    let at = month - 1;
    if (at < 0 || !WHITE.test(folded[at])) continue;
    while (at >= 0 && WHITE.test(folded[at])) at--;
    if (!isDigitAt(folded, at)) at -= 2;
    if (!isDigitAt(folded, at)) continue;
    while (isDigitAt(folded, at - 1)) at--;
    starts.push(at);
  }
  return starts;
}

// "Fait à Lyon, le", or a city alone on its line: "Rennes, le".
const SIGNATURE = /(?:\bfait a [^\n]{1,30}?,? le|(?:^|\n)[^\S\n]*[a-z][a-z' -]{1,30}, le)\s*:?\s*$/;
const PERIOD_END = /(?:\bau|\bfin|\bto)\s*:?\s*$/;
// An unlabelled date followed by a place ("12.05.1985 à Lyon") is a birth on identity papers.
const BIRTH_PLACE = /^\s*(?:a|in)\s+[a-z]{2}/;
const BIRTH_AGE = 14;

// Labels ending within `reach` characters of the date, on its line and sentence. Grouped by first
// character: the web view's engine tries every alternative at every position otherwise.
const labelBefore = (labels: readonly string[], reach: number) => `(?:${byFirstCharacter(labels)})[^.\\n]{0,${reach}}$`;

// Tried in order on the 45 characters before a date; the first that matches gives its role.
const KIND_TESTS: ReadonlyArray<[DateKind, RegExp]> = [
  ["reference", new RegExp(`\\b(?:${byFirstCharacter(["loi", "decret", "arrete", "ordonnance", "directive", "reglement", "code"])})(?: n[°o]? ?[\\w-]+)? du\\s*$`)],
  ["birth", new RegExp(labelBefore(["\\bne(?:\\(e\\)|e)? ?(?:le|a)\\b", "naissance", "born", "birth"], 15) + "|(?:^|\\n)[^\\S\\n]*3 ?[.:][^\\S\\n]*$")],
  ["expiry", new RegExp(labelBefore(["valable", "valide", "validite", "expire", "expiration", "echeance de validite", "valid until", "valid to", "expiry", "expires", "\\b4b ?[.:]"], 25))],
  // Debits and payment deadlines: a bill is filed under its own date, never these.
  ["due", new RegExp(labelBefore(["echeance", "a regler", "a payer avant", "payable", "paiement avant", "avant le", "date limite", "due date", "due on", "pay by", "au plus tard", "preleve(?:e|s)? (?:le|a partir du|sur votre compte le)", "prelevement (?:le|du|effectue le|prevu le)", "date de prelevement", "debite(?:e)? le"], 25))],
  // The signature line closes the paper: "Fait à Lyon, le …".
  ["issue", SIGNATURE],
  // Events the paper reports, not its own date.
  ["reference", new RegExp(labelBefore(["depuis le", "ouvert(?:e)? le", "prend(?:ra)? effet (?:le|au)", "a compter du", "\\blivre(?:e)? le", "date de (?:commande|livraison|l'intervention|debut|fin|survenance|l'accident|sortie|entree|mise en service)", "commande du", "commande le", "votre (?:courrier|lettre|demande|mail|message) du", "ancien solde (?:au|du)"], 6))],
  ["issue", /\b(?:facture|devis|avoir|avis d'echeance|attestation|quittance|note d'honoraires|bulletin de (?:paie|salaire)) (?:n[°o] ?:? ?[\w/-]+ )?du\s*:?\s*$/],
  ["issue", new RegExp(labelBefore(["date d'?emission", "emis(?:e)? le", "edite(?:e)? le", "date de (?:la )?facture", "facture du", "devis du", "en date du", "date du document", "etabli(?:e)? le", "delivre(?:e)? le", "signe(?:e)? le", "date de (?:signature|creation|edition|facturation|la consultation|l'avis|delivrance|l'acte|l'examen|mise a jour)", "date d'edition", "a jour au", "(?:nouveau )?solde (?:crediteur |debiteur )?au", "arrete(?:e)? au", "situation au", "\\b4a ?[.:]", "issued", "invoice date", "dated?"], 6))],
  ["period", new RegExp(labelBefore(["periode", "du", "au", "mois de", "debut", "fin", "from", "to", "period"], 4))],
  ["issue", /(?:^|\n|,)[^\S\n]*le\s*:?\s*$/],
];

const afterDateChar = notAfter(/[\d/.-]/);
const afterLetter = notAfter(/[a-z]/);
// A month name and year not preceded by a day ("1er mars 2024" is read whole).
const DAY_BEFORE = /\d(?:er|st|nd|rd|th)?\s+$/;
const monthWithoutDay = (text: string, index: number) =>
  afterLetter(text, index) && !DAY_BEFORE.test(text.slice(Math.max(0, index - 40), index));

function dateKind(folded: string, index: number): DateKind {
  const before = folded.slice(Math.max(0, index - 45), index);
  for (const [kind, test] of KIND_TESTS) if (test.test(before)) return kind;
  return "other";
}

/** The date's text on its own line before it, when that line starts within reach. */
function lineBefore(folded: string, index: number): string | null {
  const start = folded.lastIndexOf("\n", index - 1) + 1;
  return index - start <= 45 ? folded.slice(start, index) : null;
}

function twoDigitYear(yy: number): number {
  return yy > (currentYear() % 100) + 10 ? 1900 + yy : 2000 + yy;
}

function isoOf(year: number, month: number, day: number): string | null {
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return null;
  if (day > new Date(Date.UTC(year, month, 0)).getUTCDate()) return null;
  return `${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

export function findDates(folded: string): FoundDate[] {
  const dates: FoundDate[] = [];
  const add = (index: number, year: number, month: number, day: number, monthOnly = false, length = 0) => {
    const iso = isoOf(year, month, day);
    if (!iso) return;
    let kind = dateKind(folded, index);
    const after = folded.slice(index + length, index + length + 12);
    if (kind === "other" && year <= currentYear() - BIRTH_AGE && BIRTH_PLACE.test(after)) kind = "birth";
    const date: FoundDate = { iso, kind, index };
    if (monthOnly) date.monthOnly = true;
    if (kind === "period" && PERIOD_END.test(folded.slice(Math.max(0, index - 8), index))) date.periodEnd = true;
    if (kind === "issue") {
      const line = lineBefore(folded, index);
      if (line !== null && SIGNATURE.test(line)) date.signature = true;
    }
    dates.push(date);
  };
  for (const m of matchesWhere(DAY_FIRST, folded, afterDateChar)) {
    const year = m[3].length === 2 ? twoDigitYear(Number(m[3])) : Number(m[3]);
    add(m.index, year, Number(m[2]), Number(m[1]), false, m[0].length);
  }
  for (const m of matchesWhere(ISO, folded, afterDateChar)) add(m.index, Number(m[1]), Number(m[2]), Number(m[3]), false, m[0].length);
  const starts = monthStarts(folded);
  for (const m of matchesAt(DAY_MONTH_YEAR, folded, daysBefore(folded, starts))) {
    add(m.index, Number(m[3]), MONTH_NUMBER.get(m[2]) ?? 0, Number(m[1]), false, m[0].length);
  }
  for (const m of matchesAt(MONTH_DAY_YEAR, folded, starts, afterLetter)) {
    add(m.index, Number(m[3]), MONTH_NUMBER.get(m[1]) ?? 0, Number(m[2]));
  }
  for (const m of matchesAt(MONTH_YEAR, folded, starts, monthWithoutDay)) add(m.index, Number(m[2]), MONTH_NUMBER.get(m[1]) ?? 0, 1, true);
  return dates.sort((a, b) => a.index - b.index);
}

/**
 * The document's own date: the signature line, else the first issue date, else the end of its
 * period, else another date, else the start of a period; month-only dates last.
 */
export function pickDocumentDate(dates: readonly FoundDate[]): string | null {
  for (const monthOnly of [false, true]) {
    const pool = dates.filter((d) => Boolean(d.monthOnly) === monthOnly);
    const signed = pool.filter((d) => d.signature);
    const hit = signed[signed.length - 1] ?? pool.find((d) => d.kind === "issue")
      ?? pool.find((d) => d.periodEnd) ?? pool.find((d) => d.kind === "other") ?? pool.find((d) => d.kind === "period");
    if (hit) return monthOnly ? hit.iso.slice(0, 7) : hit.iso;
  }
  return null;
}
