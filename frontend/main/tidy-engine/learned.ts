// Learned placements: where the user moved documents of an issuer or a type by hand.
import { writeStorage } from "../../appShell/storage";
import type { DocumentFacts } from "./readerTypes";
import { text } from "./domains";
import { fold } from "./names";

export interface LearnedFolder {
  /** "i:" and the issuer's learned text, or "t:" and a type id. */
  key: string;
  /** A folder path below "Documents", segments joined by "/". */
  folder: string;
  /** When it was learned, milliseconds since 1970. */
  at: number;
}

export const LEARNED_STORAGE_KEY = "vantry_ranger_learned";
const MAX_LEARNED = 300;

function factKeys(facts: DocumentFacts | null | undefined): string[] {
  const keys: string[] = [];
  const issuer = fold(text(facts?.issuer)).replace(/[^a-z0-9]+/g, " ").trim();
  if (issuer) keys.push(`i:${issuer}`);
  const type = text(facts?.typeId);
  if (type) keys.push(`t:${type}`);
  return keys;
}

const segmentsOf = (path: string) =>
  String(path ?? "")
    .replace(/\\/g, "/")
    .split("/")
    .map((s) => s.trim())
    .filter((s) => s !== "");

export function findLearnedFolder(facts: DocumentFacts | null | undefined, list: readonly LearnedFolder[]): string | null {
  for (const key of factKeys(facts)) {
    const found = list.find((e) => e.key === key);
    if (found) return found.folder;
  }
  return null;
}

/** The list with this placement first (replacing one of the same key), at most 300 long. */
export function upsertLearnedFolder(list: readonly LearnedFolder[], facts: DocumentFacts, folder: string, time: number): LearnedFolder[] {
  const key = factKeys(facts)[0];
  const path = segmentsOf(folder).join("/");
  if (!key || !path) return [...list];
  return [{ key, folder: path, at: time }, ...list.filter((e) => e.key !== key)].slice(0, MAX_LEARNED);
}

/** The folder below "Documents" of a destination relative to the tidied folder, or null. */
export function learnedFolderPath(destination: string): string | null {
  const parts = String(destination ?? "")
    .replace(/\\/g, "/")
    .split("/")
    .filter((s) => s !== "");
  return parts[0] === "Documents" && parts.length > 1 ? parts.slice(1).join("/") : null;
}

export function loadLearnedFolders(): LearnedFolder[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(LEARNED_STORAGE_KEY) ?? "[]");
    if (!Array.isArray(parsed)) return [];
    const out: LearnedFolder[] = [];
    for (const e of parsed) {
      if (!e || typeof e !== "object" || Array.isArray(e)) continue;
      const { key, folder, at } = e as Record<string, unknown>;
      if (typeof key !== "string" || typeof folder !== "string") continue;
      out.push({ key, folder, at: typeof at === "number" && Number.isFinite(at) ? at : 0 });
      if (out.length === MAX_LEARNED) break;
    }
    return out;
  } catch {
    return [];
  }
}

export function saveLearnedFolders(list: readonly LearnedFolder[]): void {
  writeStorage(LEARNED_STORAGE_KEY, JSON.stringify(list));
}

export function forgetLearnedFolders(): void {
  writeStorage(LEARNED_STORAGE_KEY, "[]");
}
