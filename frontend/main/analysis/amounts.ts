// Amounts with their currency, and whether they are a total or the sum due.
import { type StartTest, byFirstCharacter, matchesAt, notAfter, occurrences } from "./scan";
import type { Currency, FoundAmount } from "./types";

const NUMBER = String.raw`\d{1,3}(?:[ .,]\d{3})+(?:[.,]\d{1,2})?|\d+(?:[.,]\d{1,2})?`;
const NUMBER_THEN_CURRENCY = new RegExp(
  String.raw`(${NUMBER})\s?(€|\$|£|(?:euros|euro|eur|usd|gbp|chf)(?![a-z]))`, "y");
const NUMBER_THEN_CURRENCY_AT = /^[\d ,.]+?\s?(€|\$|£|(?:euros|euro|eur|usd|gbp|chf)(?![a-z]))/;
const CURRENCY_THEN_NUMBER = new RegExp(
  String.raw`(€|\$|£|chf|usd|eur)\s?(${NUMBER})(?!\d)`, "y");
// Both patterns are tried only at the currencies: the web view's engine is slow at trying a
// number at every digit. Every currency either pattern uses is one of these (none lies inside
// another), each found where its plain start occurs.
const CURRENCY = /€|\$|£|(?:euros|euro|eur|usd|gbp|chf)(?![a-z])/y;
const CURRENCY_STARTS = ["€", "$", "£", "eur", "usd", "gbp", "chf"];
const isNumberChar = (code: number) => (code >= 48 && code <= 57) || code === 32 || code === 46 || code === 44;
const isDigit = (code: number) => code >= 48 && code <= 57;
const WHITE = /\s/;

/**
 * What matchesWhere finds with the global forms of both patterns: a number before a currency
 * starts on a digit of the run of number characters right before it (and one white space).
 */
function currencyMatches(folded: string, startOk: StartTest): { before: RegExpExecArray[]; after: RegExpExecArray[] } {
  const before: RegExpExecArray[] = [];
  const after: RegExpExecArray[] = [];
  let nextBefore = 0;
  let nextAfter = 0;
  for (const currency of matchesAt(CURRENCY, folded, occurrences(folded, CURRENCY_STARTS))) {
    const at = currency.index;
    let run = at > 0 && WHITE.test(folded[at - 1]) ? at - 1 : at;
    while (run > 0 && isNumberChar(folded.charCodeAt(run - 1))) run--;
    for (let start = Math.max(run, nextBefore); start < at; start++) {
      if (!isDigit(folded.charCodeAt(start))) continue;
      NUMBER_THEN_CURRENCY.lastIndex = start;
      const m = NUMBER_THEN_CURRENCY.exec(folded);
      if (!m || !afterNumberChar(folded, start)) continue;
      before.push(m);
      nextBefore = start + m[0].length;
      break;
    }
    if (at >= nextAfter) {
      CURRENCY_THEN_NUMBER.lastIndex = at;
      const m = CURRENCY_THEN_NUMBER.exec(folded);
      if (m && startOk(folded, at)) {
        after.push(m);
        nextAfter = at + m[0].length;
      }
    }
  }
  return { before, after };
}

// A label ending within `reach` characters of an amount on its line, grouped by first character
// (the web view's engine tries every alternative at every position otherwise).
const labelBefore = (labels: readonly string[], reach: number) => new RegExp(`(?:${byFirstCharacter(labels)})[^\\d\\n]{0,${reach}}$`);
const DUE = labelBefore([
  "net a payer", "net paye", "total ttc", "montant ttc", "prix ttc", "total a payer", "montant a payer", "amount due", "total due", "balance due", "reste a payer", "a regler", "montant total ttc", "la somme de", "amende forfaitaire", "montant de l'amende", "total net", "montant net a payer", "solde a payer", "montant du :", "total du :", "avant impot sur le revenu", "reste du", "montant preleve", "somme a payer",
], 25);
const TOTAL = labelBefore(["total", "montant total", "total general", "grand total", "montant"], 20);
// Reduced or increased fines are the alternatives, not the sum due.
const NOT_DUE = /(?:minoree|majoree)[^\d\n]{0,25}$/;
// After these labels a number with cents is an amount even without a currency ("TOTAL TTC 12,50").
const LABEL_THEN_NUMBER = new RegExp(
  `(?:${byFirstCharacter(["net a payer", "net paye", "total ttc", "montant ttc", "prix ttc", "total a payer", "montant a payer", "reste a payer", "a regler", "la somme de", "amende forfaitaire", "total net", "total ht", "montant ht", "total tva", "total general", "solde a payer"])})` +
  String.raw`[^\d\n]{0,40}?(\d{1,3}(?:[ .]\d{3})+,\d{2}|\d+[.,]\d{2})(?![\d/.,-]?\d)`, "g");
// A receipt's line holding only "TOTAL" and a number with cents.
const TOTAL_LINE = /(?:^|\n)[^\S\n]*total[^\S\n]*:?[^\S\n]*(\d{1,3}(?: \d{3})+,\d{2}|\d+[.,]\d{2})([^\S\n]*)(?=\n|$)/g;
// A row of column labels, the values on the next line in the same order.
const COLUMN_LABEL = /total ht|montant ht|base ht|total tva|montant tva|tva|total ttc|montant ttc|net a payer|reste a payer|acompte|remise|ttc|ht/g;
const COLUMN_DUE = /ttc|net a payer|reste a payer/g;
const COLUMN_FILLER = /[\s:()€%|]|\beur(?:os?)?\b|\d{1,2}(?:[.,]\d{1,2})? ?%/g;
const FIRST_CELL = /\d{1,3}(?: \d{3})+,\d{2}|\d+[.,]\d{2}/;
const CELL = /\d{1,3}(?: \d{3})+,\d{2}|\d+[.,]\d{2}/g;
const afterNumberChar = notAfter(/[\d.,]/);
const afterLetter = notAfter(/[a-z]/);
// "chf", "usd" and "eur" count only as whole words ("valeur 12" holds no amount).
const wholeCurrencyWord = (text: string, index: number) => !/[a-z]/.test(text[index]) || afterLetter(text, index);

/** Reads French and English grouping; null when the text is not a finite number. */
export function parseAmount(text: string): number | null {
  let s = text.replace(/\s+/g, "");
  const comma = s.lastIndexOf(",");
  const dot = s.lastIndexOf(".");
  if (comma >= 0 && dot >= 0) {
    const decimal = comma > dot ? "," : ".";
    const other = decimal === "," ? "." : ",";
    s = s.split(other).join("").replace(decimal, ".");
  } else if (comma >= 0 || dot >= 0) {
    const sep = comma >= 0 ? "," : ".";
    const count = s.split(sep).length - 1;
    const after = s.length - s.lastIndexOf(sep) - 1;
    s = count > 1 || after === 3 ? s.split(sep).join("") : s.replace(sep, ".");
  }
  const value = Number(s);
  return s !== "" && Number.isFinite(value) ? value : null;
}

function currencyCode(symbol: string): Currency {
  const s = symbol.replace(/s$/, "");
  if (s === "$" || s === "usd") return "USD";
  if (s === "£" || s === "gbp") return "GBP";
  if (s === "chf") return "CHF";
  return "EUR";
}

export function findAmounts(folded: string): FoundAmount[] {
  const amounts: FoundAmount[] = [];
  const taken = new Set<number>();
  const add = (index: number, number: string, symbol: string, before = folded.slice(Math.max(0, index - 40), index)) => {
    const value = parseAmount(number);
    if (value === null || taken.has(index)) return;
    taken.add(index);
    const isDue = DUE.test(before) && !NOT_DUE.test(before);
    amounts.push({ value, currency: currencyCode(symbol), index, isTotal: isDue || TOTAL.test(before), isDue });
  };
  // Cells first: their label is the column's, not the text before them.
  const cells = columnValues(folded);
  const cellCurrency = (index: number) => NUMBER_THEN_CURRENCY_AT.exec(folded.slice(index, index + 20))?.[1] ?? "eur";
  for (const cell of cells) add(cell.index, cell.number, cellCurrency(cell.index), cell.label + " ");
  const around = currencyMatches(folded, wholeCurrencyWord);
  for (const m of around.before) add(m.index, m[1], m[2]);
  for (const m of around.after) add(m.index, m[2], m[1]);
  const currency = amounts.find((a) => a.currency !== "EUR")?.currency.toLowerCase() ?? "eur";
  for (const m of folded.matchAll(TOTAL_LINE)) add(m.index + m[0].length - m[1].length - m[2].length, m[1], currency);
  for (const m of labelsThenNumbers(folded)) {
    const index = m.index + m[0].length - m[1].length;
    if (afterNumberChar(folded, index) && !amounts.some((a) => a.index >= m.index && a.index <= index + m[1].length)) add(index, m[1], currency);
  }
  return amounts.sort((a, b) => a.index - b.index);
}

// Every number LABEL_THEN_NUMBER ends on holds this; a match never runs over a line's end.
const CENTS = /\d[.,]\d\d/g;

/**
 * The matches of LABEL_THEN_NUMBER (indices in `folded`), searched only in the lines holding a
 * number with cents: the labels open on common letters, slow to try over the whole text.
 */
function labelsThenNumbers(folded: string): RegExpExecArray[] {
  const found: RegExpExecArray[] = [];
  CENTS.lastIndex = 0;
  for (let cents = CENTS.exec(folded); cents; cents = CENTS.exec(folded)) {
    const [start, end] = lineAround(folded, cents.index);
    const line = folded.slice(start, end);
    LABEL_THEN_NUMBER.lastIndex = 0;
    for (let m = LABEL_THEN_NUMBER.exec(line); m; m = LABEL_THEN_NUMBER.exec(line)) {
      m.index += start;
      found.push(m);
    }
    CENTS.lastIndex = end;
  }
  return found;
}

type Cell = { index: number; number: string; label: string };

/** The line of `folded` around `index`: [start, end). */
function lineAround(folded: string, index: number): [number, number] {
  const end = folded.indexOf("\n", index);
  return [folded.lastIndexOf("\n", index - 1) + 1, end < 0 ? folded.length : end];
}

const onlyLabels = (text: string) => text.replace(COLUMN_LABEL, "").replace(COLUMN_FILLER, "") === "";
const onlyCells = (text: string) => text.replace(CELL, "").replace(COLUMN_FILLER, "") === "";

/**
 * Values set apart from their labels, in the same order: "Total HT TVA Total TTC" followed by
 * "253,90 50,78 304,68" on the same line or the next, or labels one per line above values one per line.
 */
function columnValues(folded: string): Cell[] {
  const found: Cell[] = [];
  let done = -1; // end of the last line looked at
  for (const due of folded.matchAll(COLUMN_DUE)) {
    if (due.index < done) continue;
    const [start, end] = lineAround(folded, due.index);
    done = end;
    const line = folded.slice(start, end);
    const firstDigit = line.search(FIRST_CELL);
    const head = firstDigit < 0 ? line : line.slice(0, firstDigit);
    const labels = head.match(COLUMN_LABEL) ?? [];
    if (labels.length >= 2 && onlyLabels(head)) {
      // Values on the same line, else on the next.
      let rowStart = start + head.length;
      let row = line.slice(head.length);
      if (!row.trim()) {
        const [nextStart, nextEnd] = lineAround(folded, end + 1);
        rowStart = nextStart;
        row = end < folded.length ? folded.slice(nextStart, nextEnd) : "";
      }
      const cells = [...row.matchAll(CELL)];
      if (cells.length === labels.length && onlyCells(row)) {
        cells.forEach((cell, k) => found.push({ index: rowStart + cell.index, number: cell[0], label: labels[k] }));
      }
      continue;
    }
    if (labels.length === 1 && onlyLabels(line)) {
      const stacked = stackedValues(folded, start);
      found.push(...stacked.cells);
      done = Math.max(done, stacked.end);
    }
  }
  return found;
}

/** Labels one per line around the line at `at`, then as many values one per line. */
function stackedValues(folded: string, at: number): { cells: Cell[]; end: number } {
  const isLabelLine = (s: number, e: number) => {
    const text = folded.slice(s, e);
    return (text.match(COLUMN_LABEL) ?? []).length === 1 && onlyLabels(text);
  };
  let first = at;
  while (first > 0) {
    const [s] = lineAround(folded, first - 1);
    if (!isLabelLine(s, first - 1)) break;
    first = s;
  }
  const labels: string[] = [];
  let cursor = first;
  for (;;) {
    const [s, e] = lineAround(folded, cursor);
    if (s >= folded.length || !isLabelLine(s, e)) break;
    labels.push(folded.slice(s, e).match(COLUMN_LABEL)![0]);
    cursor = e + 1;
  }
  const labelsEnd = cursor;
  const cells: Cell[] = [];
  for (const label of labels) {
    if (cursor >= folded.length) return { cells: [], end: labelsEnd };
    const [s, e] = lineAround(folded, cursor);
    const text = folded.slice(s, e);
    const cell = [...text.matchAll(CELL)];
    if (cell.length !== 1 || !onlyCells(text)) return { cells: [], end: labelsEnd };
    cells.push({ index: s + cell[0].index, number: cell[0][0], label });
    cursor = e + 1;
  }
  return { cells: labels.length >= 2 ? cells : [], end: labelsEnd };
}

/** The last amount due, else the largest total (the later among equals). */
export function pickAmount(amounts: readonly FoundAmount[]): FoundAmount | null {
  const due = amounts.filter((a) => a.isDue);
  if (due.length) return due[due.length - 1];
  let best: FoundAmount | null = null;
  for (const a of amounts) if (a.isTotal && (!best || a.value >= best.value)) best = a;
  return best;
}
