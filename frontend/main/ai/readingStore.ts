// The reading's three stores: the user's consent, the cache of decisions per unchanged file,
// and the statistics of the last run that asked the model. Unreadable values count as empty.
import { writeStorage } from "../../appShell/storage";
import type { DocumentFacts, ReadingFile } from "../analysis/facts";

export const CONSENT_KEY = "vantry_ai_content_reading";
export const CACHE_KEY = "vantry_content_cache";
export const STATS_KEY = "vantry_ai_reading_stats";
const CACHE_VERSION = 7;
export const CACHE_LIMIT = 2000;

export interface ContentCacheEntry {
  /** Empty: read before with nothing usable. */
  d: string;
  f: string;
  t?: string;
  x?: DocumentFacts;
  i?: 1;
  a?: 1;
  b?: string | null;
  ts: number;
}

export interface ContentCache {
  v: typeof CACHE_VERSION;
  e: Record<string, ContentCacheEntry>;
}

export interface ReadingStats {
  at: string;
  documents: number;
  byRules: number;
  byAI: number;
  images: number;
  imagesAsDocuments: number;
  cached: number;
  aiSeconds: number;
  gpu: string | null;
  cpu: string;
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export function getContentReadingChoice(): "on" | "off" | null {
  const value = read(CONSENT_KEY);
  return value === "on" || value === "off" ? value : null;
}

export function isContentReadingEnabled(): boolean {
  return getContentReadingChoice() !== "off";
}

/** False when the choice could not be stored (it then holds for nothing after a reload). */
export function setContentReading(choice: "on" | "off"): boolean {
  return writeStorage(CONSENT_KEY, choice === "off" ? "off" : "on");
}

function entryOf(value: unknown): ContentCacheEntry | null {
  if (!isRecord(value) || typeof value.d !== "string") return null;
  const entry: ContentCacheEntry = {
    d: value.d,
    f: typeof value.f === "string" ? value.f : "",
    ts: typeof value.ts === "number" && Number.isFinite(value.ts) ? value.ts : 0,
  };
  if (typeof value.t === "string") entry.t = value.t;
  if (isRecord(value.x)) entry.x = value.x as DocumentFacts;
  if (value.i === 1) entry.i = 1;
  if (value.a === 1) entry.a = 1;
  if (typeof value.b === "string") entry.b = value.b;
  return entry;
}

export function loadContentCache(): ContentCache {
  const empty: ContentCache = { v: CACHE_VERSION, e: {} };
  const raw = read(CACHE_KEY);
  if (raw === null) return empty;
  let data: unknown;
  try {
    data = JSON.parse(raw);
  } catch {
    return empty;
  }
  if (!isRecord(data) || data.v !== CACHE_VERSION || !isRecord(data.e)) return empty;
  for (const [key, value] of Object.entries(data.e)) {
    const entry = entryOf(value);
    if (entry) empty.e[key] = entry;
  }
  return empty;
}

/** Keeps the 2000 newest entries. */
export function saveContentCache(cache: ContentCache): void {
  const entries = Object.entries(cache.e);
  if (entries.length > CACHE_LIMIT) {
    entries.sort((a, b) => b[1].ts - a[1].ts);
    cache.e = Object.fromEntries(entries.slice(0, CACHE_LIMIT));
  }
  writeStorage(CACHE_KEY, JSON.stringify(cache));
}

export function countContentCache(): number {
  return Object.keys(loadContentCache().e).length;
}

export function clearContentCache(): void {
  try {
    localStorage.removeItem(CACHE_KEY);
  } catch {
    /* nothing to clear */
  }
}

function seconds(value: ReadingFile["modifiedAt"]): string {
  if (value === undefined || value === null || value === "") return "";
  const ms = value instanceof Date ? value.getTime() : typeof value === "number" ? value : Date.parse(value);
  return Number.isFinite(ms) ? String(Math.floor(ms / 1000)) : "";
}

export function contentCacheKey(file: ReadingFile, language: string): string {
  const size = typeof file.size === "number" && Number.isFinite(file.size) ? String(file.size) : "";
  return `${language}|${file.path}|${size}|${seconds(file.modifiedAt)}`;
}

export function saveReadingStats(stats: ReadingStats): void {
  writeStorage(STATS_KEY, JSON.stringify(stats));
}

const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export function loadReadingStats(): Omit<ReadingStats, "images" | "imagesAsDocuments"> | null {
  const raw = read(STATS_KEY);
  if (raw === null) return null;
  let data: unknown;
  try {
    data = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!isRecord(data)) return null;
  return {
    at: typeof data.at === "string" ? data.at : "",
    documents: num(data.documents),
    byRules: num(data.byRules),
    byAI: num(data.byAI),
    cached: num(data.cached),
    aiSeconds: num(data.aiSeconds),
    gpu: typeof data.gpu === "string" && data.gpu !== "" ? data.gpu : null,
    cpu: typeof data.cpu === "string" ? data.cpu : "",
  };
}
