// Names, paths and dates: what a file name says, and the name the engine suggests for it.
import type { TidyItem } from "../shared/tidyItems";
import { AI_GENERATED_PATTERNS } from "./families";

/** Unicode decomposition without combining marks, lower case. */
export function fold(text: string): string {
  if (/^[\x00-\x7f]*$/.test(text)) return text.toLowerCase();
  return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
}

/** "\" turned into "/", trimmed, trailing "/" removed. */
export function normalizePath(path: string): string {
  const text = String(path ?? "");
  // Most paths are already in this form.
  if (!text.includes("\\") && !text.endsWith("/") && text.trim() === text) return text;
  return text.replace(/\\/g, "/").trim().replace(/\/+$/, "");
}

const SLASH = 47;

/** Segments of `path` below `base` (the whole path when it does not lie under it), empty ones dropped. */
export function getRelativeParts(path: string, base: string): string[] {
  const p = normalizePath(path);
  const b = normalizePath(base);
  // Called for every item, several times: no throwaway arrays or strings.
  const under = b !== "" && p.startsWith(b) && (p.length === b.length || p.charCodeAt(b.length) === SLASH);
  const parts: string[] = [];
  for (let i = under ? b.length : 0; i < p.length; ) {
    let end = p.indexOf("/", i);
    if (end < 0) end = p.length;
    if (end > i) parts.push(p.slice(i, end));
    i = end + 1;
  }
  return parts;
}

/** The text after the last dot, lower-cased; "" when there is none, it is first, or it ends the name. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  if (dot <= 0 || dot === name.length - 1) return "";
  return name.slice(dot + 1).toLowerCase();
}

/** The item's extension: its own field, else what its name says. */
export function itemExtension(item: Pick<TidyItem, "extension" | "name">): string {
  if (typeof item.extension === "string" && item.extension !== "") return item.extension.toLowerCase();
  return fileExtension(String(item.name ?? ""));
}

/** The name without its last extension (a leading dot is part of the name). */
export function stemOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

export function validDate(value: unknown): Date | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value;
  if (typeof value === "number" && Number.isFinite(value)) return new Date(value);
  return null;
}

const two = (n: number) => String(n).padStart(2, "0");

/** YYYY-MM-DD of the local calendar. */
export function localDay(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

const GENERIC_WORDS = /^(?:scan|document|image|photo|img|file|download|t[ée]l[ée]chargement|sans[ _-]?titre|untitled|nouveau|new)(?:[ _-]?\d*)?$/;
const GENERIC_STARTS: readonly RegExp[] = [
  /^IMG_?\d{3,}/i,
  /^DSC_?\d{3,}/i,
  /^DSCF?\d{3,}/i,
  /^P\d{7,}/i,
  /^Screenshot/i,
  /^Capture[ _-]?d['’]?écran/i,
  /^Copy\s*of/i,
  /^Copie\s*de/i,
  /^(?:Image|Photo)[_ ]ChatGPT/i,
];

/** A name that says nothing of its content. */
export function isGenericFileName(name: string): boolean {
  const n = stemOf(String(name ?? "")).trim();
  const r = n.toLowerCase();
  if (GENERIC_WORDS.test(r) || /^\d{8,}$/.test(r)) return true;
  return GENERIC_STARTS.some((p) => p.test(n)) || AI_GENERATED_PATTERNS.some((p) => p.test(n));
}

const MONTHS: Readonly<Record<string, number>> = {
  janv: 1, janvier: 1, jan: 1, january: 1,
  févr: 2, fevr: 2, février: 2, fevrier: 2, feb: 2, february: 2,
  mars: 3, mar: 3, march: 3,
  avr: 4, avril: 4, apr: 4, april: 4,
  mai: 5, may: 5,
  juin: 6, jun: 6, june: 6,
  juil: 7, juillet: 7, jul: 7, july: 7,
  août: 8, aout: 8, aug: 8, august: 8,
  sept: 9, septembre: 9, sep: 9, september: 9,
  oct: 10, octobre: 10, october: 10,
  nov: 11, novembre: 11, november: 11,
  déc: 12, dec: 12, décembre: 12, decembre: 12, december: 12,
};

const DAY_MONTH_YEAR = /(\d{1,2})\s+([a-zA-Zéûô]+)\.?\s+(\d{4})(?:[,\s]+(\d{1,2})[_h:.\-](\d{2})(?:[_m:.\-](\d{2}))?)?/;
const YEAR_MONTH_DAY = /(\d{4})[-_.](\d{2})[-_.](\d{2})(?:[T _-]+(\d{2})[-_.:h](\d{2})(?:[-_.:m](\d{2}))?)?/;

// A date that exists: 31 February never becomes a file or folder name.
function isRealDate(year: number, month: number, day: number): boolean {
  if (year < 2000 || year > 2100 || month < 1 || month > 12 || day < 1) return false;
  return day <= new Date(year, month, 0).getDate();
}

function stamp(y: number, mo: number, d: number, h?: string, mi?: string, s?: string): string {
  const day = `${y}-${two(mo)}-${two(d)}`;
  if (h === undefined || mi === undefined) return day;
  return `${day}_${two(Number(h))}-${mi}-${s ?? "00"}`;
}

/** YYYY-MM-DD or YYYY-MM-DD_HH-MM-SS written in a name, or null. */
export function parseStampFromName(name: string): string | null {
  const text = String(name ?? "");
  if (!/\d{4}/.test(text)) return null;
  const dmy = DAY_MONTH_YEAR.exec(text);
  if (dmy) {
    const month = MONTHS[dmy[2].toLowerCase()];
    const day = Number(dmy[1]);
    const year = Number(dmy[3]);
    if (month && isRealDate(year, month, day)) return stamp(year, month, day, dmy[4], dmy[5], dmy[6]);
  }
  const ymd = YEAR_MONTH_DAY.exec(text);
  if (ymd) {
    const [year, month, day] = [Number(ymd[1]), Number(ymd[2]), Number(ymd[3])];
    if (isRealDate(year, month, day)) return stamp(year, month, day, ymd[4], ymd[5], ymd[6]);
  }
  return null;
}

const RENAME_LABELS: Readonly<Record<string, string>> = {
  facture: "Facture",
  devis: "Devis",
  contrat: "Contrat",
  scan: "Scan",
  document_administratif: "Admin",
  document_projet: "Projet",
  charte_graphique: "Charte",
  tableur: "Tableur",
  presentation: "Presentation",
  image: "Image",
  capture: "Capture",
};

const AI_LABELS: Readonly<Record<string, string>> = {
  "Créations IA/ChatGPT": "ChatGPT",
  "Créations IA/Gemini": "Gemini",
  "Créations IA/Midjourney": "Midjourney",
};

/** A dated name for a file whose name says nothing (any file when `force`), or undefined. */
export function buildSuggestedRename(
  item: TidyItem,
  docType: string,
  force: boolean,
  level2Category: string | null,
): string | undefined {
  const name = String(item.name ?? "");
  if (!force && !isGenericFileName(name)) return undefined;
  const fromName = parseStampFromName(name);
  const date = validDate(item.modifiedAt) ?? validDate(item.createdAt);
  const when = fromName ?? (date ? localDay(date) : null);
  if (!when) return undefined;
  const label =
    docType === "ia_generated" ? (AI_LABELS[level2Category ?? ""] ?? "IA") : (RENAME_LABELS[docType] ?? "Document");
  const extension = itemExtension(item);
  return extension ? `${label}_${when}.${extension}` : `${label}_${when}`;
}
