// Bank, company, social-security and card numbers; each kept only when its check passes.
import {
  IBAN_LENGTHS, isValidFrenchVat, isValidIban, isValidNir, isValidRibKey, isValidSiren, isValidSiret, luhnValid,
} from "./checks";
import { lowerCase } from "./fold";
import { matchesWhere, notAfter } from "./scan";
import { type IbanFind, type VatFind, pushUnique } from "./types";

const IBAN_CANDIDATE = /\b[A-Z]{2}[0-9OIl]{2}(?:[ -]?[A-Z0-9]{4}){2,7}(?:[ -]?[A-Z0-9]{1,4})?\b/y;
// Where a candidate can start; the whole pattern is tried there only, as a search would find it.
const IBAN_HEAD = /\b[A-Z]{2}[0-9OIl]{2}/g;
// Lengths tried on a candidate that ran on into the next word.
const CUT_LENGTHS: Readonly<Record<string, number>> = {
  FR: 27, BE: 16, DE: 22, ES: 24, IT: 27, LU: 20, CH: 21, GB: 22, NL: 18, PT: 25, IE: 22, AT: 20, MC: 27,
};
const DIGIT_LOOKALIKES: Readonly<Record<string, string>> = {
  O: "0", Q: "0", D: "0", I: "1", L: "1", Z: "2", S: "5", G: "6", B: "8",
};

// Check digits, bank and branch codes, and the RIB key are digits on a French IBAN.
function repairFrenchIban(candidate: string): string {
  const chars = [...candidate];
  for (let i = 0; i < chars.length; i++) {
    const digitZone = (i >= 2 && i <= 13) || i >= 25;
    if (digitZone && DIGIT_LOOKALIKES[chars[i]]) chars[i] = DIGIT_LOOKALIKES[chars[i]];
  }
  return chars.join("");
}

// The candidate pattern repeats a group, which the web view's engine interprets slowly: it runs
// only on texts that hold the start of an IBAN with at least 6 digits in its first 18 characters
// (country, check digits and bank code; words such as "MOIS" are not).
const IBAN_START = /[A-Z]{2}[0-9OIl]{2}[ -]?[A-Z0-9]{4}/g;

function mayHoldIban(upper: string): boolean {
  IBAN_START.lastIndex = 0;
  for (let m = IBAN_START.exec(upper); m; m = IBAN_START.exec(upper)) {
    const digits = upper.slice(m.index, m.index + 18).replace(/[^0-9]/g, "").length;
    if (digits >= 6) return true;
    IBAN_START.lastIndex = m.index + 1;
  }
  return false;
}

export function findIbans(upper: string): IbanFind[] {
  const found: IbanFind[] = [];
  if (!mayHoldIban(upper)) return found;
  const add = (value: string, repaired: boolean) => {
    if (!found.some((f) => f.value === value)) found.push({ value, repaired });
  };
  IBAN_HEAD.lastIndex = 0;
  for (let head = IBAN_HEAD.exec(upper); head; head = IBAN_HEAD.exec(upper)) {
    IBAN_CANDIDATE.lastIndex = head.index;
    const match = IBAN_CANDIDATE.exec(upper);
    if (!match) {
      IBAN_HEAD.lastIndex = head.index + 1;
      continue;
    }
    IBAN_HEAD.lastIndex = head.index + match[0].length;
    const full = match[0].replace(/[ -]/g, "");
    const cut = CUT_LENGTHS[full.slice(0, 2)];
    const candidates = cut && full.length > cut ? [full, full.slice(0, cut)] : [full];
    for (const candidate of candidates) {
      if (isValidIban(candidate)) {
        add(candidate, false);
      } else if (candidate.startsWith("FR") && candidate.length === 27) {
        const repaired = repairFrenchIban(candidate);
        if (isValidIban(repaired)) add(repaired, true);
      }
    }
  }
  return found;
}

const RIB = /(\d{5})[ -]?(\d{5})[ -]?([0-9A-Z]{11})[ -]?(\d{2})(?![0-9A-Z])/g;

export function findRibs(upper: string, ibans: readonly IbanFind[]): string[] {
  const ribs: string[] = [];
  for (const { value } of ibans) {
    if (!value.startsWith("FR")) continue;
    pushUnique(ribs, `${value.slice(4, 9)} ${value.slice(9, 14)} ${value.slice(14, 25)} ${value.slice(25, 27)}`);
  }
  for (const m of matchesWhere(RIB, upper, notAfter(/[0-9A-Z]/))) {
    if (isValidRibKey(m[1], m[2], m[3], m[4])) pushUnique(ribs, `${m[1]} ${m[2]} ${m[3]} ${m[4]}`);
  }
  return ribs;
}

// After its label: a few signs, or a dot leader ("BIC ........ AGRIFRPP810").
const BIC =
  /\b(?:BIC|SWIFT)(?:[\s/-]*(?:CODE|ADRESSE|ADDRESS))?(?:\s*\([^)]{0,30}\))?(?:[^A-Z0-9]{0,6}|[\s.…_:]{0,40})([A-Z]{4}[A-Z]{2}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b/g;

// A code right after the IBAN, in a row under "IBAN BIC": its letters 5-6 a country.
const ROW_BIC = /^[ \t|]*([A-Z]{4}([A-Z]{2})[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b/;

/** Where the IBAN `value` is printed in `upper` (spaces or hyphens between its characters), its end; -1 if not. */
function printedEnd(upper: string, value: string): number {
  const printed = new RegExp(value.split("").join("[ -]?"), "g").exec(upper);
  return printed ? printed.index + printed[0].length : -1;
}

export function findBics(upper: string, ibans: readonly IbanFind[] = []): string[] {
  const bics: string[] = [];
  for (const m of upper.matchAll(BIC)) pushUnique(bics, m[1]);
  if (!ibans.length || !/\b(?:BIC|SWIFT)\b/.test(upper)) return bics;
  for (const iban of ibans) {
    const end = printedEnd(upper, iban.value);
    const m = end < 0 ? null : ROW_BIC.exec(upper.slice(end, end + 16));
    if (m && Object.hasOwn(IBAN_LENGTHS, m[2]) && !iban.value.includes(m[1])) pushUnique(bics, m[1]);
  }
  return bics;
}

// Searched in the lower-cased text (a case-blind pattern is slow in the web view's engine); the
// digits after the label are read in code: up to 14, each optionally followed by a space or dot.
// "RCS de Saint-Quentin-en-Yvelines sous le numéro 732 829 320": the town may be long.
const COMPANY_LABEL =
  /(?:siret|siren|rcs|n[°º]\s*(?:siret|siren)|immatricul[ée]e?\s+au\s+rcs)(?:[^\d]{0,30}|\s(?:de |d')?[^\d]{1,45}?sous le (?:n°|no\.?|num[ée]ro)\s*:?\s*)(?=\d)/g;

function digitsAt(text: string, start: number): string {
  let digits = "";
  for (let i = start; i < text.length && digits.length < 14; i++) {
    const c = text.charCodeAt(i);
    if (c < 48 || c > 57) break;
    digits += text[i];
    if (text[i + 1] === " " || text[i + 1] === ".") i++;
  }
  return digits;
}
const SIRET_ANYWHERE = /(\d{3}) ?(\d{3}) ?(\d{3}) ?(\d{5})(?!\d)/g;
// "123 456 789 R.C.S. Lyon": the number before the register.
const SIREN_BEFORE_RCS = /(\d{3})[ .]?(\d{3})[ .]?(\d{3})\s*(?:r\.? ?c\.? ?s\.?|registre du commerce)(?![a-z])/g;
// Other 14-digit numbers: electricity and gas delivery points, customer and contract numbers.
const OTHER_NUMBER_LABEL =
  /(?:\bpdl\b|\bprm\b|\bpce\b|point de (?:livraison|reference|comptage)|compteur|n° client|numero client|ref(?:erence)? client|contrat|facture|compte|\bavis\b|reference|\bref\b)[^\n]{0,30}$/;

/** The 14 digits at `index` are labelled as another kind of number. */
export function labelledAsOtherNumber(lower: string, index: number): boolean {
  return OTHER_NUMBER_LABEL.test(lower.slice(Math.max(0, index - 45), index));
}

export function findCompanyIds(lines: string): { sirens: string[]; sirets: string[] } {
  const sirens: string[] = [];
  const sirets: string[] = [];
  const lower = lowerCase(lines);
  for (const m of lower.matchAll(COMPANY_LABEL)) {
    const digits = digitsAt(lines, m.index + m[0].length);
    if (digits.length < 9) continue;
    if (digits.length >= 14 && isValidSiret(digits.slice(0, 14))) {
      pushUnique(sirets, digits.slice(0, 14));
      pushUnique(sirens, digits.slice(0, 9));
    } else if (isValidSiren(digits.slice(0, 9))) {
      pushUnique(sirens, digits.slice(0, 9));
    }
  }
  for (const m of matchesWhere(SIREN_BEFORE_RCS, lower, notAfter(/[\d.]/))) {
    const digits = m[1] + m[2] + m[3];
    if (isValidSiren(digits)) pushUnique(sirens, digits);
  }
  for (const m of matchesWhere(SIRET_ANYWHERE, lines, notAfter(/\d/))) {
    const digits = m[1] + m[2] + m[3] + m[4];
    if (sirets.includes(digits)) continue;
    if (isValidSiret(digits) && !labelledAsOtherNumber(lower, m.index)) {
      pushUnique(sirets, digits);
      pushUnique(sirens, digits.slice(0, 9));
    }
  }
  return { sirens, sirets };
}

const FRENCH_VAT = /FR[ .]?(\d{2})[ .]?(\d{3})[ .]?(\d{3})[ .]?(\d{3})(?!\d)/g;
// "TVA intracommunautaire" is how French papers print the label. A space or dot inside the
// number only before a digit, so the next word is never swallowed; a number holds a digit. The
// number is read right after each label (a slow pattern for the web view's engine, kept short).
const VAT_LABEL = /TVA(?:[ -]?INTRA[ -]?COMMUNAUTAIRE)?|VAT|UST-?IDNR|BTW/g;
const VAT_AFTER_LABEL = /[^A-Z0-9\n]{0,25}([A-Z]{2})[ .]?([A-Z0-9](?:[A-Z0-9]|[ .](?=[0-9])){7,14})/y;

function foreignVatAfter(upper: string, label: RegExpExecArray): RegExpExecArray | null {
  // The long label first, then "TVA" alone, as a search over the whole text would try them.
  for (const end of new Set([label.index + label[0].length, label.index + 3])) {
    VAT_AFTER_LABEL.lastIndex = end;
    const m = VAT_AFTER_LABEL.exec(upper);
    if (m) return m;
  }
  return null;
}

export function findVatNumbers(upper: string): VatFind[] {
  const found: VatFind[] = [];
  const add = (value: string, valid: boolean) => {
    if (!found.some((f) => f.value === value)) found.push({ value, valid });
  };
  for (const m of matchesWhere(FRENCH_VAT, upper, notAfter(/[A-Z0-9]/))) {
    const value = `FR${m[1]}${m[2]}${m[3]}${m[4]}`;
    if (isValidFrenchVat(value)) add(value, true);
  }
  VAT_LABEL.lastIndex = 0;
  for (let label = VAT_LABEL.exec(upper); label; label = VAT_LABEL.exec(upper)) {
    const m = foreignVatAfter(upper, label);
    if (!m) continue;
    VAT_LABEL.lastIndex = m.index + m[0].length;
    const prefix = m[1].toUpperCase();
    const number = m[2].replace(/[ .]/g, "").toUpperCase();
    // Every European VAT number is mostly digits ("TVA incluse 86,17" holds none).
    if (prefix === "FR" || (number.match(/\d/g)?.length ?? 0) < 7) continue;
    add(prefix + number, false);
  }
  return found;
}

const NIR =
  /([12])[ .]?(\d{2})[ .]?(\d{2})[ .]?(\d{2}|2[AB])[ .]?(\d{3})[ .]?(\d{3})(?:[ .]?(\d{2}))?(?!\d)/gi;

export function findNirs(lines: string): string[] {
  const nirs: string[] = [];
  for (const m of matchesWhere(NIR, lines, notAfter(/\d/))) {
    if (!m[7]) continue;
    const nir = (m[1] + m[2] + m[3] + m[4] + m[5] + m[6] + m[7]).toUpperCase();
    if (isValidNir(nir)) pushUnique(nirs, nir);
  }
  return nirs;
}

const CARD = /\d{4}[ -]?\d{4}[ -]?\d{4}[ -]?\d{1,7}(?!\d)/g;
const CARD_PREFIX = /^(?:4|5[1-5]|2[2-7]|3[47]|6)/;
// A card prints its number in groups of four (American Express: 4-6-5).
const CARD_LAYOUT = /^(?:\d{4}([ -])\d{4}\1\d{4}\1\d{4}(?:\1\d{1,3})?|\d{4}([ -])\d{6}\2\d{5})$/;
const CARD_LABEL = /(?:\bcarte|\bcard|\bcb\b|\bvisa\b|mastercard|american express|\bamex\b|\bpan\b)[^\n]{0,25}$/;
const COMPANY_NUMBER_LABEL = /(?:siret|siren|\brcs\b|r\.c\.s|tva|vat)[^\n]{0,25}$/;

/** Card numbers, stored only as their last four digits; company ids are never cards. */
export function findCards(lines: string, companyIds: { sirens: readonly string[]; sirets: readonly string[] } = { sirens: [], sirets: [] }): string[] {
  const cards: string[] = [];
  const lower = lowerCase(lines);
  for (const m of matchesWhere(CARD, lines, notAfter(/\d/))) {
    const digits = m[0].replace(/[ -]/g, "");
    if (digits.length < 13 || digits.length > 19) continue;
    if (!CARD_PREFIX.test(digits) || !luhnValid(digits)) continue;
    if (companyIds.sirets.includes(digits.slice(0, 14)) || companyIds.sirens.includes(digits.slice(0, 9))) continue;
    const before = lower.slice(Math.max(0, m.index - 40), m.index);
    if (COMPANY_NUMBER_LABEL.test(before) || labelledAsOtherNumber(lower, m.index) && !CARD_LABEL.test(before)) continue;
    if (!CARD_LAYOUT.test(m[0]) && !CARD_LABEL.test(before)) continue;
    pushUnique(cards, `•••• ${digits.slice(-4)}`);
  }
  return cards;
}
