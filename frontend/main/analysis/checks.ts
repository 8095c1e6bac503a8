// Published check-digit rules for the identifiers found in documents.

/** Remainder of a decimal digit string, digit by digit (no big numbers). */
export function mod97(digits: string): number {
  let rest = 0;
  for (let i = 0; i < digits.length; i++) {
    rest = (rest * 10 + (digits.charCodeAt(i) - 48)) % 97;
  }
  return rest;
}

export const IBAN_LENGTHS: Readonly<Record<string, number>> = {
  AD: 24, AT: 20, BE: 16, BG: 22, CH: 21, CY: 28, CZ: 24, DE: 22, DK: 18, EE: 20, ES: 24,
  FI: 18, FR: 27, GB: 22, GI: 23, GR: 27, HR: 21, HU: 28, IE: 22, IS: 26, IT: 27, LI: 21,
  LT: 20, LU: 20, LV: 21, MC: 27, MT: 31, NL: 18, NO: 15, PL: 28, PT: 25, RO: 24, SE: 24,
  SI: 19, SK: 24, SM: 27, TR: 26, VA: 22,
};

const compact = (text: string) => text.replace(/\s+/g, "").toUpperCase();

export function isValidIban(text: string): boolean {
  const iban = compact(text);
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]+$/.test(iban)) return false;
  const length = Object.hasOwn(IBAN_LENGTHS, iban.slice(0, 2)) ? IBAN_LENGTHS[iban.slice(0, 2)] : 0;
  if (iban.length !== length) return false;
  const moved = iban.slice(4) + iban.slice(0, 4);
  let digits = "";
  for (const ch of moved) digits += /[A-Z]/.test(ch) ? String(ch.charCodeAt(0) - 55) : ch;
  return mod97(digits) === 1;
}

// Letters of a French account number: A-I → 1-9, J-R → 1-9, S-Z → 2-9.
function ribLetterDigit(ch: string): string {
  const code = ch.charCodeAt(0) - 65;
  if (code < 9) return String(code + 1);
  if (code < 18) return String(code - 8);
  return String(code - 16);
}

export function isValidRibKey(bank: string, branch: string, account: string, key: string): boolean {
  if (!/^\d{5}$/.test(bank) || !/^\d{5}$/.test(branch) || !/^\d{2}$/.test(key)) return false;
  const upper = account.toUpperCase();
  if (!/^[0-9A-Z]{11}$/.test(upper)) return false;
  const accountDigits = upper.replace(/[A-Z]/g, ribLetterDigit);
  return 97 - mod97(bank + branch + accountDigits + "00") === Number(key);
}

export function luhnValid(digits: string): boolean {
  if (!/^\d+$/.test(digits)) return false;
  let sum = 0;
  for (let i = digits.length - 1, double = false; i >= 0; i--, double = !double) {
    let d = digits.charCodeAt(i) - 48;
    if (double) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  return sum % 10 === 0;
}

export function isValidSiren(digits: string): boolean {
  return /^\d{9}$/.test(digits) && luhnValid(digits);
}

export function isValidSiret(digits: string): boolean {
  if (!/^\d{14}$/.test(digits)) return false;
  if (luhnValid(digits)) return true;
  // La Poste's establishments share one SIREN and use a digit-sum rule instead.
  if (!digits.startsWith("356000000")) return false;
  let sum = 0;
  for (const ch of digits) sum += ch.charCodeAt(0) - 48;
  return sum % 5 === 0;
}

export function isValidFrenchVat(text: string): boolean {
  const m = /^FR(\d{2})(\d{9})$/.exec(compact(text));
  if (!m || !isValidSiren(m[2])) return false;
  return (12 + 3 * mod97(m[2])) % 97 === Number(m[1]);
}

export function isValidNir(text: string): boolean {
  const m = /^([12])(\d{2})(0[1-9]|1[0-2]|[2-9]\d)(\d{2}|2A|2B)(\d{3})(\d{3})(\d{2})$/.exec(compact(text));
  if (!m) return false;
  const department = m[4] === "2A" ? "19" : m[4] === "2B" ? "18" : m[4];
  const number = m[1] + m[2] + m[3] + department + m[5] + m[6];
  return 97 - mod97(number) === Number(m[7]);
}

export function isCardNumber(text: string): boolean {
  const digits = text.replace(/[\s-]+/g, "");
  return /^\d{13,19}$/.test(digits) && luhnValid(digits);
}

/** ICAO 9303 check digit: weights 7, 3, 1; letters 10-35; "<" and the rest 0. */
export function mrzCheckDigit(field: string): number {
  const weights = [7, 3, 1];
  let sum = 0;
  for (let i = 0; i < field.length; i++) {
    const c = field.charCodeAt(i);
    let value = 0;
    if (c >= 48 && c <= 57) value = c - 48;
    else if (c >= 65 && c <= 90) value = c - 55;
    sum += value * weights[i % 3];
  }
  return sum % 10;
}
