// Machine-readable zones of passports, identity cards, residence permits and visas.
import { mrzCheckDigit } from "./checks";
import { currentYear } from "./clock";
import type { MrzFormat, MrzKind, MrzRecord } from "./types";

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
const ZONE_WORD = /^[A-Z0-9<]+$/;
// Line 1 of every layout opens on a document code: P, V, I, A or C, then a letter or a filler.
const LINE_ONE = /^[PVIAC][A-Z<]/;

interface Run {
  /** The run's characters without the spaces between its words. */
  chars: string;
  /** Where its words start and end in `chars`: where a zone line can start or end. */
  cuts: Set<number>;
}

/**
 * Runs of words made only of zone characters, from the excerpt (one line: the zone's lines, and
 * any word recognition split one into, sit side by side, separated by spaces).
 */
function zoneRuns(text: string): Run[] {
  const runs: Run[] = [];
  let run: Run = { chars: "", cuts: new Set([0]) };
  const close = () => {
    if (run.chars.length >= 56 && run.chars.indexOf("<") !== run.chars.lastIndexOf("<")) runs.push(run);
    run = { chars: "", cuts: new Set([0]) };
  };
  for (const raw of text.split(/\s+/)) {
    const word = raw.replace(/[«‹]/g, "<").toUpperCase();
    if (!word || !ZONE_WORD.test(word)) {
      close();
      continue;
    }
    run.chars += word;
    run.cuts.add(run.chars.length);
  }
  close();
  return runs;
}

/** Where a line of about `n` characters starting at `from` can end: at a cut within n ± 2, or right at n (lines glued). */
function lineEnds(run: Run, from: number, n: number): number[] {
  const ends: number[] = [];
  for (let end = from + n - 2; end <= Math.min(from + n + 2, run.chars.length); end++) {
    if (run.cuts.has(end) || end === from + n) ends.push(end);
  }
  return ends;
}

/** The candidate records of a run: every layout whose lines fit there, each line starting where one can. */
function candidates(run: Run): MrzRecord[] {
  const found: MrzRecord[] = [];
  const { chars } = run;
  for (const start of run.cuts) {
    if (!LINE_ONE.test(chars.slice(start, start + 2))) continue;
    // The former French card: two lines of 36; only its surname is read.
    if (chars.startsWith("IDFRA", start) && chars.length - start >= 56) {
      const card = formerFrenchCard(chars.slice(start));
      if (card) found.push(card);
    }
    for (const [n, format] of [[44, "TD3"], [36, "TD2"], [30, "TD1"]] as const) {
      for (const end1 of lineEnds(run, start, n)) {
        const first = chars.slice(start, end1);
        for (const end2 of lineEnds(run, end1, n)) {
          const second = chars.slice(end1, end2);
          if (format === "TD3" && first.length >= 43 && second.length >= 43) {
            found.push(twoLine("TD3", fit(first, 44)!, fit(second, 44)!));
          } else if (format === "TD2" && first.length <= 37 && second.length <= 37 && first.length >= 35) {
            found.push(twoLine("TD2", fit(first, 36)!, fit(second, 36)!));
          } else if (format === "TD1" && first.length <= 31 && second.length <= 31) {
            for (const end3 of lineEnds(run, end2, n)) found.push(threeLine(fit(first, 30)!, fit(second, 30)!, fit(chars.slice(end2, end3), 30)!));
          }
        }
      }
    }
  }
  return found;
}

/** The best machine-readable zone of the excerpt, or null. */
export function findMrz(text: string): MrzRecord | null {
  if (!FILLERS.test(text)) return null;
  let best: MrzRecord | null = null;
  for (const run of zoneRuns(text)) {
    for (const candidate of candidates(run)) {
      if (candidate.checksPassed < 2 && candidate.format !== "FR-CNI") continue;
      if (!best || candidate.checksPassed > best.checksPassed) best = candidate;
    }
  }
  return best;
}
