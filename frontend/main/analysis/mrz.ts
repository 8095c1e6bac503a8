// Machine-readable zones of passports, identity cards, residence permits and visas.
import { mrzCheckDigit } from "./checks";
import { currentYear } from "./clock";
import type { MrzFormat, MrzKind, MrzRecord } from "./types";

function zoneLines(lines: string): string[] {
  const zone: string[] = [];
  for (const raw of lines.split("\n")) {
    const line = raw.replace(/[«‹]/g, "<").replace(/\s+/g, "").toUpperCase();
    if (line.length < 28 || line.length > 46 || !/^[A-Z0-9<]+$/.test(line)) continue;
    if (line.indexOf("<") !== line.lastIndexOf("<")) zone.push(line);
  }
  return zone;
}

function fit(line: string, n: number): string | null {
  if (Math.abs(line.length - n) > 2) return null;
  return line.length >= n ? line.slice(0, n) : line + "<".repeat(n - line.length);
}

/** Positions are 1-based and inclusive, as printed in the ICAO layouts. */
const part = (line: string, from: number, to: number) => line.slice(from - 1, to);

function checkPasses(field: string, check: string): boolean {
  const ch = check === "<" ? "0" : check;
  return /^[0-9]$/.test(ch) && mrzCheckDigit(field) === Number(ch);
}

function kindOf(code: string): MrzKind {
  const [first, second] = code;
  if (first === "P") return "passport";
  if (first === "V") return "visa";
  if (first === "I" || first === "C") return second === "R" ? "residence" : "identity";
  if (first === "A") return "residence";
  return "other";
}

const clean = (text: string) => text.replace(/</g, " ").replace(/\s+/g, " ").trim();

function names(field: string): { surname: string; givenNames: string } {
  const [surname, ...given] = field.split("<<");
  return { surname: clean(surname ?? ""), givenNames: clean(given.join(" ")) };
}

function mrzDate(yymmdd: string, birth: boolean): string | null {
  if (!/^\d{6}$/.test(yymmdd)) return null;
  const yy = Number(yymmdd.slice(0, 2));
  const month = Number(yymmdd.slice(2, 4));
  const day = Number(yymmdd.slice(4, 6));
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  const century = birth && yy > currentYear() % 100 ? 1900 : 2000;
  return `${century + yy}-${yymmdd.slice(2, 4)}-${yymmdd.slice(4, 6)}`;
}

interface Layout {
  format: MrzFormat;
  kindLine: string;
  checks: Array<[string, string]>;
  number: string;
  nationality: string;
  birth: string;
  sex: string;
  expiry: string;
  names: string;
}

function record(layout: Layout): MrzRecord {
  const passed = layout.checks.filter(([field, check]) => checkPasses(field, check)).length;
  const sex = layout.sex === "<" ? "" : layout.sex;
  return {
    format: layout.format,
    kind: kindOf(layout.kindLine.slice(0, 2)),
    country: part(layout.kindLine, 3, 5).replace(/</g, ""),
    ...names(layout.names),
    number: layout.number.replace(/</g, ""),
    nationality: layout.nationality.replace(/</g, ""),
    birthDate: mrzDate(layout.birth, true),
    expiryDate: mrzDate(layout.expiry, false),
    sex,
    checksPassed: passed,
    checksTotal: layout.checks.length,
    reliable: passed === layout.checks.length,
  };
}

function twoLine(format: "TD3" | "TD2", a: string, b: string): MrzRecord {
  const end = format === "TD3" ? 43 : 35;
  const checks: Array<[string, string]> = [
    [part(b, 1, 9), part(b, 10, 10)],
    [part(b, 14, 19), part(b, 20, 20)],
    [part(b, 22, 27), part(b, 28, 28)],
  ];
  if (format === "TD3") checks.push([part(b, 29, 42), part(b, 43, 43)]);
  checks.push([part(b, 1, 10) + part(b, 14, 20) + part(b, 22, end), part(b, end + 1, end + 1)]);
  return record({
    format, kindLine: a, checks,
    number: part(b, 1, 9), nationality: part(b, 11, 13), birth: part(b, 14, 19),
    sex: part(b, 21, 21), expiry: part(b, 22, 27), names: part(a, 6, end + 1),
  });
}

function threeLine(a: string, b: string, c: string): MrzRecord {
  return record({
    format: "TD1", kindLine: a,
    checks: [
      [part(a, 6, 14), part(a, 15, 15)],
      [part(b, 1, 6), part(b, 7, 7)],
      [part(b, 9, 14), part(b, 15, 15)],
      [part(a, 6, 30) + part(b, 1, 7) + part(b, 9, 15) + part(b, 19, 29), part(b, 30, 30)],
    ],
    number: part(a, 6, 14), nationality: part(b, 16, 18), birth: part(b, 1, 6),
    sex: part(b, 8, 8), expiry: part(b, 9, 14), names: c,
  });
}

function formerFrenchCard(first: string): MrzRecord | null {
  const surname = first.slice(5).split("<")[0].trim();
  if (!surname) return null;
  return {
    format: "FR-CNI", kind: "identity", country: "FRA", surname, givenNames: "", number: "",
    nationality: "FRA", birthDate: null, expiryDate: null, sex: "", checksPassed: 0,
    checksTotal: 0, reliable: false,
  };
}

// Two zone lines hold at least four filler characters between them.
const FILLERS = /[<«‹][^]*?[<«‹][^]*?[<«‹][^]*?[<«‹]/;

export function findMrz(lines: string): MrzRecord | null {
  if (!FILLERS.test(lines)) return null;
  const zone = zoneLines(lines);
  const found: MrzRecord[] = [];
  for (let i = 0; i + 1 < zone.length; i++) {
    const first = zone[i];
    const second = zone[i + 1];
    const third = zone[i + 2];
    const a44 = fit(first, 44), b44 = fit(second, 44);
    if (a44 && b44 && first.length >= 43 && second.length >= 43) found.push(twoLine("TD3", a44, b44));
    const a36 = fit(first, 36), b36 = fit(second, 36);
    if (a36 && b36 && first.length <= 37 && second.length <= 37 && first.length >= 35) {
      found.push(twoLine("TD2", a36, b36));
    }
    if (third !== undefined) {
      const a30 = fit(first, 30), b30 = fit(second, 30), c30 = fit(third, 30);
      if (a30 && b30 && c30 && first.length <= 31 && second.length <= 31) found.push(threeLine(a30, b30, c30));
    }
    if (first.startsWith("IDFRA")) {
      const card = formerFrenchCard(first);
      if (card) found.push(card);
    }
  }
  let best: MrzRecord | null = null;
  for (const candidate of found) {
    if (candidate.checksPassed < 2 && candidate.format !== "FR-CNI") continue;
    if (!best || candidate.checksPassed > best.checksPassed) best = candidate;
  }
  return best;
}
