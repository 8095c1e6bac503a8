// E-mail addresses, French telephone numbers and postal codes; licence plates and VINs.
import type { PostalCode } from "./types";
import { pushUnique } from "./types";

// Starts only where a run of address characters starts, so a long run costs one pass.
const EMAIL = /(?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const PHONE = /(?<![\d+])(?:(?:\+33|0033)[ .]?|0)([1-9])((?:[ .-]?\d{2}){4})(?!\d)/g;
const POSTAL =
  /(?<!\d)(\d{5}) +([A-ZÉÈÀÂÊÎÔÛÇ][A-Za-z\u00C0-\u024F' -]{2,30}?)\s*(?=\n|,|$|[Cc][Ee][Dd][Ee][Xx](?![A-Za-z\u00C0-\u024F]))/g;

export function findContacts(lines: string): { emails: string[]; phones: string[]; postalCodes: PostalCode[] } {
  const emails: string[] = [];
  if (lines.includes("@")) for (const m of lines.matchAll(EMAIL)) pushUnique(emails, m[0].toLowerCase());
  const phones: string[] = [];
  for (const m of lines.matchAll(PHONE)) pushUnique(phones, "0" + m[1] + m[2].replace(/[ .-]/g, ""));
  const postalCodes: PostalCode[] = [];
  for (const m of lines.matchAll(POSTAL)) {
    const department = Number(m[1].slice(0, 2));
    if (department < 1 || department > 98) continue;
    const city = m[2].trim();
    if (!postalCodes.some((p) => p.code === m[1] && p.city === city)) postalCodes.push({ code: m[1], city });
  }
  return { emails, phones, postalCodes };
}

const PLATE = /(?<![A-Z0-9])([A-HJ-NP-TV-Z]{2})[ -]?(\d{3})[ -]?([A-HJ-NP-TV-Z]{2})(?![A-Z0-9])/g;
const VIN =
  /(?:\bVIN|\bE|num[ée]ro de s[ée]rie|n° de s[ée]rie|ch[âa]ssis)[^A-Za-z0-9\n]{0,20}([A-HJ-NPR-Z0-9]{17})(?![A-Za-z0-9])/gi;

export function findVehicleIds(lines: string, upper: string): { plates: string[]; vins: string[] } {
  const plates: string[] = [];
  for (const m of upper.matchAll(PLATE)) pushUnique(plates, `${m[1]}-${m[2]}-${m[3]}`);
  const vins: string[] = [];
  for (const m of lines.matchAll(VIN)) pushUnique(vins, m[1].toUpperCase());
  return { plates, vins };
}
