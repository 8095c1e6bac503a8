// Amounts with their currency, and whether they are a total or the sum due.
import { matchesWhere, notAfter } from "./scan";
import type { Currency, FoundAmount } from "./types";

const NUMBER = String.raw`\d{1,3}(?:[ .,]\d{3})+(?:[.,]\d{1,2})?|\d+(?:[.,]\d{1,2})?`;
const NUMBER_THEN_CURRENCY = new RegExp(
  String.raw`(${NUMBER})\s?(€|\$|£|(?:euros|euro|eur|usd|gbp|chf)(?![a-z]))`, "g");
const CURRENCY_THEN_NUMBER = new RegExp(
  String.raw`(€|\$|£|chf|usd|eur)\s?(${NUMBER})(?!\d)`, "g");

const DUE = /(?:net a payer|total ttc|montant ttc|total a payer|montant a payer|amount due|total due|balance due|reste a payer|a regler|montant total ttc)[^\d\n]{0,25}$/;
const TOTAL = /(?:total|montant total|total general|grand total|montant)[^\d\n]{0,20}$/;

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
  const add = (index: number, number: string, symbol: string) => {
    const value = parseAmount(number);
    if (value === null) return;
    const before = folded.slice(Math.max(0, index - 40), index);
    const isDue = DUE.test(before);
    amounts.push({ value, currency: currencyCode(symbol), index, isTotal: isDue || TOTAL.test(before), isDue });
  };
  for (const m of matchesWhere(NUMBER_THEN_CURRENCY, folded, afterNumberChar)) add(m.index, m[1], m[2]);
  for (const m of matchesWhere(CURRENCY_THEN_NUMBER, folded, wholeCurrencyWord)) add(m.index, m[2], m[1]);
  return amounts.sort((a, b) => a.index - b.index);
}

/** The last amount due, else the largest total (the later among equals). */
export function pickAmount(amounts: readonly FoundAmount[]): FoundAmount | null {
  const due = amounts.filter((a) => a.isDue);
  if (due.length) return due[due.length - 1];
  let best: FoundAmount | null = null;
  for (const a of amounts) if (a.isTotal && (!best || a.value >= best.value)) best = a;
  return best;
}
