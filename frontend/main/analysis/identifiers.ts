// Bank, company, social-security and card numbers; each kept only when its check passes.
import {
  isValidFrenchVat, isValidIban, isValidNir, isValidRibKey, isValidSiren, isValidSiret, luhnValid,
} from "./checks";
import { type IbanFind, type VatFind, pushUnique } from "./types";

const IBAN_CANDIDATE = /\b[A-Z]{2}[0-9OIl]{2}(?:[ -]?[A-Z0-9]{4}){2,7}(?:[ -]?[A-Z0-9]{1,4})?\b/g;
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

export function findIbans(upper: string): IbanFind[] {
  const found: IbanFind[] = [];
  const add = (value: string, repaired: boolean) => {
    if (!found.some((f) => f.value === value)) found.push({ value, repaired });
  };
  for (const match of upper.matchAll(IBAN_CANDIDATE)) {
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

const RIB = /(?<![0-9A-Z])(\d{5})[ -]?(\d{5})[ -]?([0-9A-Z]{11})[ -]?(\d{2})(?![0-9A-Z])/g;

export function findRibs(upper: string, ibans: readonly IbanFind[]): string[] {
  const ribs: string[] = [];
  for (const { value } of ibans) {
    if (!value.startsWith("FR")) continue;
    pushUnique(ribs, `${value.slice(4, 9)} ${value.slice(9, 14)} ${value.slice(14, 25)} ${value.slice(25, 27)}`);
  }
  for (const m of upper.matchAll(RIB)) {
    if (isValidRibKey(m[1], m[2], m[3], m[4])) pushUnique(ribs, `${m[1]} ${m[2]} ${m[3]} ${m[4]}`);
  }
  return ribs;
}

const BIC =
  /\b(?:BIC|SWIFT)(?:[\s/-]*(?:CODE|ADRESSE|ADDRESS))?[^A-Z0-9\n]{0,6}([A-Z]{4}[A-Z]{2}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b/g;

export function findBics(upper: string): string[] {
  const bics: string[] = [];
  for (const m of upper.matchAll(BIC)) pushUnique(bics, m[1]);
  return bics;
}

const COMPANY_LABELLED =
  /(?:siret|siren|rcs|n[°º]\s*(?:siret|siren)|immatricul[ée]e?\s+au\s+rcs)[^\d\n]{0,30}((?:\d[ .]?){9,14})/gi;
const SIRET_ANYWHERE = /(?<!\d)(\d{3}) ?(\d{3}) ?(\d{3}) ?(\d{5})(?!\d)/g;

export function findCompanyIds(lines: string): { sirens: string[]; sirets: string[] } {
  const sirens: string[] = [];
  const sirets: string[] = [];
  for (const m of lines.matchAll(COMPANY_LABELLED)) {
    const digits = m[1].replace(/[ .]/g, "");
    if (digits.length >= 14 && isValidSiret(digits.slice(0, 14))) {
      pushUnique(sirets, digits.slice(0, 14));
      pushUnique(sirens, digits.slice(0, 9));
    } else if (isValidSiren(digits.slice(0, 9))) {
      pushUnique(sirens, digits.slice(0, 9));
    }
  }
  for (const m of lines.matchAll(SIRET_ANYWHERE)) {
    const digits = m[1] + m[2] + m[3] + m[4];
    if (isValidSiret(digits)) {
      pushUnique(sirets, digits);
      pushUnique(sirens, digits.slice(0, 9));
    }
  }
  return { sirens, sirets };
}

const FRENCH_VAT = /(?<![A-Z0-9])FR[ .]?(\d{2})[ .]?(\d{3})[ .]?(\d{3})[ .]?(\d{3})(?!\d)/g;
// "TVA intracommunautaire" is how French papers print the label. A space or dot inside the
// number only before a digit, so the next word is never swallowed; a number holds a digit.
const FOREIGN_VAT =
  /(?:TVA(?:[ -]?intra[ -]?communautaire)?|VAT|USt-?IdNr|BTW)[^A-Za-z0-9\n]{0,25}([A-Z]{2})[ .]?([A-Z0-9](?:[A-Z0-9]|[ .](?=[0-9])){7,14})/gi;

export function findVatNumbers(upper: string): VatFind[] {
  const found: VatFind[] = [];
  const add = (value: string, valid: boolean) => {
    if (!found.some((f) => f.value === value)) found.push({ value, valid });
  };
  for (const m of upper.matchAll(FRENCH_VAT)) {
    const value = `FR${m[1]}${m[2]}${m[3]}${m[4]}`;
    if (isValidFrenchVat(value)) add(value, true);
  }
  for (const m of upper.matchAll(FOREIGN_VAT)) {
    const prefix = m[1].toUpperCase();
    const number = m[2].replace(/[ .]/g, "").toUpperCase();
    if (prefix === "FR" || !/\d/.test(number)) continue;
    add(prefix + number, false);
  }
  return found;
}

const NIR =
  /(?<!\d)([12])[ .]?(\d{2})[ .]?(\d{2})[ .]?(\d{2}|2[AB])[ .]?(\d{3})[ .]?(\d{3})(?:[ .]?(\d{2}))?(?!\d)/gi;

export function findNirs(lines: string): string[] {
  const nirs: string[] = [];
  for (const m of lines.matchAll(NIR)) {
    if (!m[7]) continue;
    const nir = (m[1] + m[2] + m[3] + m[4] + m[5] + m[6] + m[7]).toUpperCase();
    if (isValidNir(nir)) pushUnique(nirs, nir);
  }
  return nirs;
}

const CARD = /(?<!\d)(?:\d{4}[ -]?){3}\d{1,7}(?!\d)/g;
const CARD_PREFIX = /^(?:4|5[1-5]|2[2-7]|3[47]|6)/;

/** Card numbers, stored only as their last four digits. */
export function findCards(lines: string): string[] {
  const cards: string[] = [];
  for (const m of lines.matchAll(CARD)) {
    const digits = m[0].replace(/[ -]/g, "");
    if (digits.length < 13 || digits.length > 19) continue;
    if (!CARD_PREFIX.test(digits) || !luhnValid(digits)) continue;
    pushUnique(cards, `•••• ${digits.slice(-4)}`);
  }
  return cards;
}
