// Amounts with their currency, and whether they are a total or the sum due.
import { type StartTest, byFirstCharacter, matchesAt, matchesWhere, notAfter, occurrences } from "./scan";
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

// A label ending within `reach` characters of an amount, grouped by first character (the web
// view's engine tries every alternative at every position otherwise).
const labelBefore = (labels: readonly string[], reach: number) => new RegExp(`(?:${byFirstCharacter(labels)})[^\\d]{0,${reach}}$`);
const DUE = labelBefore([
  "net a payer", "net paye", "total ttc", "montant ttc", "prix ttc", "total a payer", "montant a payer", "amount due", "total due", "balance due", "reste a payer", "a regler", "montant total ttc", "la somme de", "amende forfaitaire", "montant de l'amende", "total net", "montant net a payer", "solde a payer", "montant du :", "total du :", "avant impot sur le revenu", "reste du", "montant preleve", "somme a payer",
  // Sums paid out or to pay under other words: a refund, a benefit, a premium, a price.
  "somme due", "total verse", "verse sur votre compte", "somme versee", "somme reversee", "montant verse", "montant qui vous sera rembourse", "vous sera rembourse", "total rembourse", "montant paye",
  "cotisation (?:annuelle |totale |ttc )*a payer", "a payer", "prix(?! unitaire| ht| au| du| hors)", "montant (?:total )?de (?:votre|la) facture",
  "ouvrant droit (?:au|a la) (?:credit|reduction) d'impot",
], 25);
// Also a fee, a membership or school fee, a package (its count of hours or days in its words), a
// debit or transfer of a sum.
const TOTAL = labelBefore([
  "total", "montant total", "total general", "grand total", "montant", "honoraires", "cotisation",
  "forfait(?: [a-z' ]{0,20}\\d{1,3} (?:heures|jours|seances|lecons|mois))?", "droits (?:de scolarite|d'inscription|universitaires)",
  "(?:prelevement|virement|debit|paiement|remboursement) de",
], 35);
// Reduced or increased fines are the alternatives, not the sum due.
const NOT_DUE = /(?:minoree|majoree)[^\d]{0,25}$/;
// Before a number with cents and no currency, these labels make it an amount ("TOTAL TTC 12,50"); a
// bare "total" only right before it and after a number or a sign (a receipt's "… 14,90 TOTAL 18,60",
// not "cholestérol total 2,14").
const LABEL_BEFORE_NUMBER = new RegExp(
  `(?:((?:${byFirstCharacter(["net a payer", "net paye", "total ttc", "montant ttc", "prix ttc", "total a payer", "montant a payer", "reste a payer", "a regler", "la somme de", "amende forfaitaire", "total net", "total ht", "montant ht", "total tva", "total general", "solde a payer"])})[^\\d]{0,40})|(?:^|[\\d€*|:=-] ?)(total ?:? ?))$`);
const WITH_CENTS = /(\d{1,3}(?:[ .]\d{3})+,\d{2}|\d+[.,]\d{2})(?![\d/.,-]?\d)/g;
// A row of column labels, then their values in the same order.
const COLUMN_LABEL = /\b(?:total ht|montant ht|base ht|total tva|montant tva|tva|total ttc|montant ttc|net a payer|reste a payer|acompte|remise|ttc|ht)\b/g;
const COLUMN_DUE = /\b(?:ttc|net a payer|reste a payer)\b/;
// What may stand between labels, and between values: signs, the currency, rates.
const FILLER_ONLY = /^(?:[\s:()€%|]|eur(?:os?)?\b|\d{1,2}(?:[.,]\d{1,2})? ?%)*$/;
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
  const rows = columnValues(folded);
  const cells = rows.cells;
  const cellCurrency = (index: number) => NUMBER_THEN_CURRENCY_AT.exec(folded.slice(index, index + 20))?.[1] ?? "eur";
  for (const cell of cells) add(cell.index, cell.number, cellCurrency(cell.index), cell.label + " ");
  const around = currencyMatches(folded, wholeCurrencyWord);
  for (const m of around.before) add(m.index, m[1], m[2]);
  for (const m of around.after) add(m.index, m[2], m[1]);
  const currency = amounts.find((a) => a.currency !== "EUR")?.currency.toLowerCase() ?? "eur";
  for (const m of matchesWhere(WITH_CENTS, folded, afterNumberChar)) {
    if (rows.claimed.has(m.index) || RATE_AFTER.test(folded.slice(m.index + m[0].length, m.index + m[0].length + 2))) continue;
    const label = LABEL_BEFORE_NUMBER.exec(folded.slice(Math.max(0, m.index - 50), m.index));
    if (!label) continue;
    const labelStart = m.index - (label[1] ?? label[2]).length;
    if (!amounts.some((a) => a.index >= labelStart && a.index <= m.index + m[1].length)) add(m.index, m[1], currency);
  }
  return amounts.sort((a, b) => a.index - b.index);
}

type Cell = { index: number; number: string; label: string };

const onlyFiller = (text: string) => text.length <= 24 && FILLER_ONLY.test(text);
const RATE_AFTER = /^ ?%/;

/**
 * Values set apart from their labels, in the same order: "Total HT TVA 20 % Total TTC" then
 * "253,90 50,78 304,68" (a table row read label row first, or labels and values one per line).
 * Numbers right after such a row of labels that do not fill it are `claimed`: no label reads them.
 */
function columnValues(folded: string): { cells: Cell[]; claimed: Set<number> } {
  const cells: Cell[] = [];
  const claimed = new Set<number>();
  if (!COLUMN_DUE.test(folded)) return { cells, claimed };
  const labels = [...folded.matchAll(COLUMN_LABEL)];
  let k = 0;
  while (k < labels.length) {
    // The run of labels with only fillers between them.
    let end = k + 1;
    while (end < labels.length && onlyFiller(folded.slice(labels[end - 1].index + labels[end - 1][0].length, labels[end].index))) end++;
    const run = labels.slice(k, end);
    k = end;
    if (run.length < 2 || !run.some((label) => COLUMN_DUE.test(label[0]))) continue;
    // Then the numbers with only fillers around them; rates ("20,00 %") end the row.
    const row: Cell[] = [];
    let at = run[run.length - 1].index + run[run.length - 1][0].length;
    let rates = false;
    CELL.lastIndex = at;
    for (let cell = CELL.exec(folded); cell && row.length <= run.length; cell = CELL.exec(folded)) {
      if (!onlyFiller(folded.slice(at, cell.index)) || !afterNumberChar(folded, cell.index)) break;
      at = cell.index + cell[0].length;
      if (RATE_AFTER.test(folded.slice(at, at + 2))) {
        claimed.add(cell.index);
        rates = true;
        break;
      }
      row.push({ index: cell.index, number: cell[0], label: "" });
    }
    for (const cell of row) claimed.add(cell.index);
    if (rates || row.length !== run.length) continue;
    row.forEach((cell, n) => cells.push({ ...cell, label: run[n][0] }));
  }
  return { cells, claimed };
}

/** The last amount due, else the largest total (the later among equals). */
export function pickAmount(amounts: readonly FoundAmount[]): FoundAmount | null {
  const due = amounts.filter((a) => a.isDue);
  if (due.length) return due[due.length - 1];
  let best: FoundAmount | null = null;
  for (const a of amounts) if (a.isTotal && (!best || a.value >= best.value)) best = a;
  return best;
}
