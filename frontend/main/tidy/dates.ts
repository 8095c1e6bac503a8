// The date of a file: its creation, modification or access time, else a date in its name.
import * as fs from "../../appShell/services/fs";
import type { Language } from "../../appShell/i18n";
import { MONTH_NAMES } from "../tidy-engine/options";
import type { TidyRule } from "./types";

const MS_THRESHOLD = 1e12;

function validDate(ms: number): Date | null {
  const d = new Date(ms);
  return Number.isFinite(d.getTime()) ? d : null;
}

// A number, a big integer or a text of digits; anything else is null.
function numberOf(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "bigint") return Number(value);
  if (typeof value === "string" && /^\s*-?\d+(\.\d+)?\s*$/.test(value)) return Number(value);
  return null;
}

const NANO_PARTS = ["nanos", "nsecs", "nsec", "nanoseconds"];

function fromSecondsField(o: Record<string, unknown>, secsKey: string, parts: readonly string[]): Date | null {
  const secs = numberOf(o[secsKey]);
  if (secs === null) return null;
  for (const key of parts) {
    const part = numberOf(o[key]);
    if (part === null) continue;
    if (part > MS_THRESHOLD) return validDate(part / 1e6);
    return validDate(secs * 1000 + part / 1e6);
  }
  return validDate(secs * 1000);
}

/** A date from a date, a number (ms above 10^12, else seconds), a text, or the time objects of file services. */
export function toDate(value: unknown): Date | null {
  if (value instanceof Date) return Number.isFinite(value.getTime()) ? value : null;
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    return validDate(value > MS_THRESHOLD ? value : value * 1000);
  }
  if (typeof value === "string") {
    if (value.trim() === "") return null;
    return validDate(Date.parse(value));
  }
  if (value === null || typeof value !== "object") return null;
  const o = value as Record<string, unknown>;
  const nanosSinceEpoch = numberOf(o.nanos_since_epoch);
  if (nanosSinceEpoch !== null && nanosSinceEpoch > MS_THRESHOLD) return validDate(nanosSinceEpoch / 1e6);
  if ("secs_since_epoch" in o) {
    const d = fromSecondsField(o, "secs_since_epoch", [...NANO_PARTS, "nanos_since_epoch"]);
    if (d) return d;
  }
  for (const key of ["secs", "seconds", "sec"]) {
    if (key in o) {
      const d = fromSecondsField(o, key, NANO_PARTS);
      if (d) return d;
    }
  }
  for (const key of ["ms", "milliseconds"]) {
    const ms = numberOf(o[key]);
    if (ms !== null) return validDate(ms);
  }
  return null;
}

const YEAR = "((?:19|20)\\d{2})";
const MONTH = "(0[1-9]|1[0-2])";
const DAY = "(0[1-9]|[12]\\d|3[01])";
const SEP = "[-_.]";
const PATTERNS: ReadonlyArray<{ re: RegExp; order: "ymd" | "dmy" | "ym" }> = [
  { re: new RegExp(`(?<!\\d)${YEAR}${SEP}${MONTH}${SEP}${DAY}(?!\\d)`), order: "ymd" },
  { re: new RegExp(`(?<!\\d)${YEAR}${MONTH}${DAY}(?!\\d)`), order: "ymd" },
  { re: new RegExp(`(?<!\\d)${DAY}${SEP}${MONTH}${SEP}${YEAR}(?!\\d)`), order: "dmy" },
  { re: new RegExp(`(?<!\\d)${YEAR}${SEP}${MONTH}(?!\\d)`), order: "ym" },
];

/** Local midnight of a date written in the name; a day past the month's end gives null. */
export function dateFromFileName(name: string): Date | null {
  const stem = name.replace(/\.[^./]*$/, "");
  for (const { re, order } of PATTERNS) {
    const m = re.exec(stem);
    if (!m) continue;
    const [y, mo, d] =
      order === "ymd" ? [m[1], m[2], m[3]] : order === "dmy" ? [m[3], m[2], m[1]] : [m[1], m[2], "01"];
    const year = Number(y);
    const month = Number(mo) - 1;
    const day = Number(d);
    const date = new Date(year, month, day);
    if (date.getFullYear() !== year || date.getMonth() !== month || date.getDate() !== day) return null;
    return date;
  }
  return null;
}

export type StatLike = (path: string) => Promise<Record<string, unknown> | object>;

const CREATED = ["birthtime", "created", "createdAt", "ctime"];
const MODIFIED = ["mtime", "modified", "modifiedAt"];
const ACCESSED = ["atime", "accessed", "accessedAt"];

/** The file's creation, else modification, else access time, else a date in its name; never fails. */
export async function getFileDate(path: string, name: string, stat: StatLike = fs.stat): Promise<Date | null> {
  try {
    const info = (await stat(path)) as Record<string, unknown>;
    for (const group of [CREATED, MODIFIED, ACCESSED]) {
      for (const key of group) {
        if (info[key] === undefined || info[key] === null) continue;
        const d = toDate(info[key]);
        if (d) return d;
      }
    }
  } catch {
    /* falls through to the name */
  }
  return dateFromFileName(name);
}

/** The date folders of a rule: a year, a month ("03 - Mars"), or the year then the month. */
export function dateFolderSegments(rule: Pick<TidyRule, "dateMode">, date: Date, language: Language): string[] {
  const year = String(date.getFullYear());
  const month = `${String(date.getMonth() + 1).padStart(2, "0")} - ${MONTH_NAMES[language][date.getMonth()]}`;
  if (rule.dateMode === "year") return [year];
  if (rule.dateMode === "month") return [month];
  if (rule.dateMode === "year-month") return [year, month];
  return [];
}
