// E-mail addresses, French telephone numbers and postal codes; licence plates and VINs.
import { foldText } from "./fold";
import { matchesWhere, notAfter } from "./scan";
import type { PostalCode } from "./types";
import { pushUnique } from "./types";

const LOCAL_PART = /[A-Za-z0-9._%+-]/;
const DOMAIN = /[A-Za-z0-9.-]+\.[A-Za-z]{2,}/y;
// Repeated groups are written out: the web view's engine interprets counted groups slowly.
const PHONE = /(?:(?:\+33|0033)[ .]?|0)([1-9])([ .-]?\d\d[ .-]?\d\d[ .-]?\d\d[ .-]?\d\d)(?!\d)/g;
// The town after the code: one word (compound towns are hyphenated), or an article and a word
// ("Le Mans", "Les Sables-d'Olonne"); on the excerpt's one line, whatever follows is another field.
const POSTAL =
  /(\d{5}) +((?:(?:Le|La|Les|LE|LA|LES) |L['’])?[A-ZÉÈÀÂÊÎÔÛÇ][A-Za-z\u00C0-\u024F'’-]{2,30})(?![A-Za-z\u00C0-\u024F'’-])/g;

/** Addresses around each "@": the whole run of address characters before it, a domain after it. */
function findEmails(lines: string): string[] {
  const emails: string[] = [];
  let end = 0; // where the last address ended; the next starts after it
  for (let at = lines.indexOf("@"); at >= 0; at = lines.indexOf("@", at + 1)) {
    let start = at;
    while (start > end && LOCAL_PART.test(lines[start - 1])) start--;
    if (start === at || (start > 0 && LOCAL_PART.test(lines[start - 1]))) continue;
    DOMAIN.lastIndex = at + 1;
    const domain = DOMAIN.exec(lines);
    if (!domain) continue;
    end = at + 1 + domain[0].length;
    pushUnique(emails, lines.slice(start, end).toLowerCase());
  }
  return emails;
}

export function findContacts(lines: string): { emails: string[]; phones: string[]; postalCodes: PostalCode[] } {
  const emails = findEmails(lines);
  const phones: string[] = [];
  for (const m of matchesWhere(PHONE, lines, notAfter(/[\d+]/))) pushUnique(phones, "0" + m[1] + m[2].replace(/[ .-]/g, ""));
  const postalCodes: PostalCode[] = [];
  for (const m of matchesWhere(POSTAL, lines, notAfter(/\d/))) {
    const department = Number(m[1].slice(0, 2));
    if (department < 1 || department > 98) continue;
    const city = m[2].trim();
    if (!postalCodes.some((p) => p.code === m[1] && p.city === city)) postalCodes.push({ code: m[1], city });
  }
  return { emails, phones, postalCodes };
}

const PLATE = /([A-HJ-NP-TV-Z]{2})[ -]?(\d{3})[ -]?([A-HJ-NP-TV-Z]{2})(?![A-Z0-9])/y;
// A plate is looked for from its digits and letters after them, then tried two or three places
// before: a pattern opening on a class of letters is slow in the web view's engine. No two of
// these tails overlap (each starts on a digit and holds no digit after its first three).
const PLATE_TAIL = /\d{3}[ -]?[A-HJ-NP-TV-Z]{2}(?![A-Z0-9])/g;
const plateStart = notAfter(/[\p{L}\d]/u);

/** What matchesWhere(PLATE as a global pattern, upper, plateStart) finds. */
function findPlates(upper: string): RegExpExecArray[] {
  const found: RegExpExecArray[] = [];
  let next = 0;
  for (const tail of upper.matchAll(PLATE_TAIL)) {
    for (let start = Math.max(next, tail.index - 3); start <= tail.index - 2; start++) {
      PLATE.lastIndex = start;
      const m = PLATE.exec(upper);
      if (!m || !plateStart(upper, start)) continue;
      found.push(m);
      next = start + m[0].length;
      break;
    }
  }
  return found;
}
const VIN =
  /(?:\bVIN|\bE|num[ée]ro de s[ée]rie|n° de s[ée]rie|ch[âa]ssis)[^A-Za-z0-9]{0,20}([A-HJ-NPR-Z0-9]{17})(?![A-Za-z0-9])/gi;
// A number of the same shape without its label, after the vehicle's make or model ("Peugeot 208
// VF3CCHMZ6KT123456"): its serial ends on digits and holds letters.
const BARE_VIN = /^(?=.*[A-Z])[A-HJ-NPR-Z0-9]{13}\d{4}$/;

/** Where runs of exactly 17 capitals and digits start (a loop: a pattern for the run is slow to try at every place). */
function runsOf17(upper: string): number[] {
  const starts: number[] = [];
  let run = 0;
  for (let i = 0; i <= upper.length; i++) {
    const c = i < upper.length ? upper.charCodeAt(i) : 0;
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90)) {
      run++;
      continue;
    }
    // A letter of another script or with an accent continues a word: no run ends there.
    if (run === 17 && !(c > 127 && /\p{L}/u.test(upper[i])) && !(i - 18 >= 0 && upper.charCodeAt(i - 18) > 127 && /\p{L}/u.test(upper[i - 18]))) starts.push(i - 17);
    run = 0;
  }
  return starts;
}
const VEHICLE_BEFORE =
  /(?:vehicule|voiture|automobile|modele|marque|immatricul|carte grise|kilometrage|renault|peugeot|citroen|dacia|volkswagen|toyota|ford|opel|fiat|bmw|mercedes|audi|nissan|kia|hyundai|seat|skoda|tesla|volvo|suzuki|mazda|honda|mini)\b[^]{0,60}$/;

export function findVehicleIds(lines: string, upper: string): { plates: string[]; vins: string[] } {
  const plates: string[] = [];
  // An accented capital is part of the word ("IBUPROFÈNE 400 MG" holds no plate).
  for (const m of findPlates(upper)) {
    if (/[\p{L}]/u.test(upper[m.index + m[0].length] ?? "")) continue;
    pushUnique(plates, `${m[1]}-${m[2]}-${m[3]}`);
  }
  const vins: string[] = [];
  for (const m of lines.matchAll(VIN)) pushUnique(vins, m[1].toUpperCase());
  for (const start of runsOf17(upper)) {
    const vin = upper.slice(start, start + 17);
    if (BARE_VIN.test(vin) && VEHICLE_BEFORE.test(foldText(lines.slice(Math.max(0, start - 80), start)))) pushUnique(vins, vin);
  }
  return { plates, vins };
}
