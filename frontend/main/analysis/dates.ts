// Dates written in a document, with the role their context gives them.
import { currentYear } from "./clock";
import { matchesWhere, notAfter } from "./scan";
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
const MONTH = "(" + [...MONTH_NUMBER.keys()].sort((a, b) => b.length - a.length).join("|") + ")(?![a-z])";

const DAY_FIRST = /(\d{1,2})[\s]?[/.-][\s]?(\d{1,2})[\s]?[/.-][\s]?(\d{4}|\d{2})(?![\d/.-]\d)/g;
const ISO = /(\d{4})-(\d{2})-(\d{2})(?!\d)/g;
const DAY_MONTH_YEAR = new RegExp(`(\\d{1,2})(?:er|st|nd|rd|th)?\\s+${MONTH}\\.?,?\\s+(\\d{4})(?!\\d)`, "g");
const MONTH_DAY_YEAR = new RegExp(`${MONTH}\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?,?\\s+(\\d{4})(?!\\d)`, "g");
const MONTH_YEAR = new RegExp(`${MONTH}\\.?\\s+(\\d{4})(?!\\d)`, "g");

const KIND_TESTS: ReadonlyArray<[DateKind, RegExp]> = [
  ["reference", /\b(?:loi|decret|arrete|ordonnance|directive|reglement|code)(?: n[°o]? ?[\w-]+)? du\s*$/],
  ["birth", /(?:\bne(?:e)? (?:le|a)\b|naissance|born|birth)[^.\n]{0,15}$/],
  ["expiry", /(?:valable|valide|validite|expire|expiration|echeance de validite|valid until|valid to|expiry|expires)[^.\n]{0,25}$/],
  ["due", /(?:echeance|a regler|a payer avant|payable|paiement avant|avant le|date limite|due date|due on|pay by|au plus tard)[^.\n]{0,25}$/],
  ["issue", /(?:date d'?emission|emis(?:e)? le|edite(?:e)? le|date de (?:la )?facture|facture du|devis du|en date du|date du document|etabli(?:e)? le|delivre(?:e)? le|signe(?:e)? le|fait a [^,\n]{1,30} le|date de (?:signature|creation|edition|commande|livraison)|issued|invoice date|dated?)[^.\n]{0,6}$/],
  ["period", /(?:periode|du|au|mois de|debut|fin|from|to|period)[^.\n]{0,4}$/],
  ["issue", /\ble\s*$/],
];

const afterDateChar = notAfter(/[\d/.-]/);
const afterDigit = notAfter(/\d/);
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
  const add = (index: number, year: number, month: number, day: number, monthOnly = false) => {
    const iso = isoOf(year, month, day);
    if (!iso) return;
    const date: FoundDate = { iso, kind: dateKind(folded, index), index };
    if (monthOnly) date.monthOnly = true;
    dates.push(date);
  };
  for (const m of matchesWhere(DAY_FIRST, folded, afterDateChar)) {
    const year = m[3].length === 2 ? twoDigitYear(Number(m[3])) : Number(m[3]);
    add(m.index, year, Number(m[2]), Number(m[1]));
  }
  for (const m of matchesWhere(ISO, folded, afterDateChar)) add(m.index, Number(m[1]), Number(m[2]), Number(m[3]));
  for (const m of matchesWhere(DAY_MONTH_YEAR, folded, afterDigit)) {
    add(m.index, Number(m[3]), MONTH_NUMBER.get(m[2]) ?? 0, Number(m[1]));
  }
  for (const m of matchesWhere(MONTH_DAY_YEAR, folded, afterLetter)) {
    add(m.index, Number(m[3]), MONTH_NUMBER.get(m[1]) ?? 0, Number(m[2]));
  }
  for (const m of matchesWhere(MONTH_YEAR, folded, monthWithoutDay)) add(m.index, Number(m[2]), MONTH_NUMBER.get(m[1]) ?? 0, 1, true);
  return dates.sort((a, b) => a.index - b.index);
}

/** The document's own date: issue, else other, else period; month-only dates last. */
export function pickDocumentDate(dates: readonly FoundDate[]): string | null {
  for (const monthOnly of [false, true]) {
    const pool = dates.filter((d) => Boolean(d.monthOnly) === monthOnly);
    for (const kind of ["issue", "other", "period"] as const) {
      const hit = pool.find((d) => d.kind === kind);
      if (hit) return monthOnly ? hit.iso.slice(0, 7) : hit.iso;
    }
  }
  return null;
}
