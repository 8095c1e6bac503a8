// The auto-sort setting of each Tidy folder, in one stored object keyed by the folder's id.
// Both windows read it; only the main window writes it, and every write is announced.
import { writeStorage } from "../../appShell";
import type { TidyTemplate } from "../tidy";

export type AutoSortMode = "off" | "ask" | "auto";

export interface AutoSortEntry {
  categoryId: string;
  mode: AutoSortMode;
  path: string;
  label: string;
  preset: TidyTemplate;
}

export type AutoSortConfig = Record<string, AutoSortEntry>;

export const AUTO_SORT_KEY = "vantry_auto_sort";
export const AUTO_SORT_OFFERED_KEY = "vantry_auto_sort_offered";
export const AUTO_SORT_CONFIG_EVENT = "vantry:auto-sort-config";

// Keys that would reach an object's prototype instead of being stored on it.
const RESERVED_KEYS = new Set(["__proto__", "constructor", "prototype"]);

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function isTemplate(v: unknown): v is TidyTemplate {
  return isObject(v) && Array.isArray(v.rules) && v.rules.every((r) => isObject(r) && Array.isArray(r.extensions));
}

function isEntry(v: unknown): v is AutoSortEntry {
  return isObject(v) && typeof v.path === "string" && isTemplate(v.preset);
}

/** The stored configuration; entries that cannot be used are left out, anything unreadable is empty. */
export function readAutoSortConfig(): AutoSortConfig {
  const config: AutoSortConfig = {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(localStorage.getItem(AUTO_SORT_KEY) ?? "null");
  } catch {
    return config;
  }
  if (!isObject(parsed)) return config;
  for (const [id, entry] of Object.entries(parsed)) {
    if (RESERVED_KEYS.has(id) || !isEntry(entry)) continue;
    config[id] = entry;
  }
  return config;
}

function announce(): void {
  window.dispatchEvent(new Event(AUTO_SORT_CONFIG_EVENT));
}

/** Stores the configuration and raises the change event, even when the write failed. */
export function writeAutoSortConfig(config: AutoSortConfig): void {
  writeStorage(AUTO_SORT_KEY, JSON.stringify(config));
  announce();
}

export function getAutoSortEntry(categoryId: string): AutoSortEntry | undefined {
  const config = readAutoSortConfig();
  return Object.hasOwn(config, categoryId) ? config[categoryId] : undefined;
}

export function saveAutoSortEntry(entry: AutoSortEntry): void {
  if (RESERVED_KEYS.has(entry.categoryId)) return;
  writeAutoSortConfig({ ...readAutoSortConfig(), [entry.categoryId]: entry });
}

/** Changes the mode of an existing entry; a folder without entry is left alone. */
export function setAutoSortMode(categoryId: string, mode: AutoSortMode): void {
  const entry = getAutoSortEntry(categoryId);
  if (!entry) return;
  saveAutoSortEntry({ ...entry, mode });
}

/** An entry sorts when it asks or moves by itself and names a folder. */
export function isActiveEntry(entry: AutoSortEntry): boolean {
  return (entry.mode === "ask" || entry.mode === "auto") && entry.path !== "";
}

export function activeAutoSortEntries(config: AutoSortConfig = readAutoSortConfig()): AutoSortEntry[] {
  return Object.values(config).filter(isActiveEntry);
}

/** The comparison form of a zone: trailing separators removed, letter case folded. */
export function zonePathKey(path: string): string {
  return path.replace(/[\\/]+$/, "").toLowerCase();
}

export function sameZonePath(a: string, b: string): boolean {
  return zonePathKey(a) === zonePathKey(b);
}

export function findActiveEntryByPath(path: string): AutoSortEntry | undefined {
  return activeAutoSortEntries().find((entry) => sameZonePath(entry.path, path));
}

export function onAutoSortConfigChange(handler: () => void): () => void {
  window.addEventListener(AUTO_SORT_CONFIG_EVENT, handler);
  return () => window.removeEventListener(AUTO_SORT_CONFIG_EVENT, handler);
}

/** Whether to offer auto-sort after a rule run: once in the program's life, and only to a folder not sorting yet. */
export function shouldOfferAutoSort(categoryId: string): boolean {
  if (localStorage.getItem(AUTO_SORT_OFFERED_KEY) === "true") return false;
  const entry = getAutoSortEntry(categoryId);
  return !entry || !entry.mode || entry.mode === "off";
}

export function markAutoSortOffered(): void {
  writeStorage(AUTO_SORT_OFFERED_KEY, "true");
}
