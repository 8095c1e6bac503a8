// The documents library: every document a tidy run or auto-sort placed after reading it, with
// the facts read from it. Read afresh and written whole by every operation.
import { writeStorage } from "../../appShell";
import { baseName, trimTrailingSeparators } from "../../appShell/paths";

export interface LibraryFacts {
  domain: string | null;
  typeId: string | null;
  typeLabel: string | null;
  issuer: string | null;
  date: string | null;
  person: string | null;
  project: string | null;
  expiry: string | null;
  due: string | null;
  reference: string | null;
  amount: number | null;
}

export interface LibraryDocument {
  path: string;
  name: string;
  source?: string;
  addedAt: number;
  facts: LibraryFacts;
}

export interface Library {
  v: 1;
  docs: LibraryDocument[];
}

export interface LibraryMove {
  from: string;
  to: string;
  facts: unknown;
  source?: string;
}

export const LIBRARY_KEY = "vantry_doc_library";
export const LIBRARY_CHANGED_EVENT = "vantry:library-changed";
export const LIBRARY_MAX_DOCS = 6000;

const TEXT_FACTS = ["domain", "typeId", "typeLabel", "issuer", "date", "person", "project", "expiry", "due", "reference"] as const;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const text = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);

/**
 * Two paths name one document when their keys are equal. Here "/" is the only separator and
 * letter case tells files apart, so only trailing separators are dropped.
 */
export function libraryPathKey(path: string): string {
  return trimTrailingSeparators(path);
}

/** The eleven facts the library reads, each a non-empty text or null (`amount` a number or null). */
export function libraryFacts(value: unknown): LibraryFacts {
  const o = isObject(value) ? value : {};
  const facts = {} as Record<string, unknown>;
  for (const field of TEXT_FACTS) facts[field] = text(o[field]);
  facts.amount = typeof o.amount === "number" && Number.isFinite(o.amount) ? o.amount : null;
  return facts as unknown as LibraryFacts;
}

function checkedDocument(value: unknown): LibraryDocument | null {
  if (!isObject(value)) return null;
  const path = text(value.path);
  if (!path) return null;
  const doc: LibraryDocument = {
    path,
    name: text(value.name) ?? baseName(trimTrailingSeparators(path)),
    addedAt: typeof value.addedAt === "number" && Number.isFinite(value.addedAt) ? value.addedAt : 0,
    facts: libraryFacts(value.facts),
  };
  const source = text(value.source);
  if (source) doc.source = source;
  return doc;
}

export function loadLibrary(): Library {
  let parsed: unknown;
  try {
    parsed = JSON.parse(localStorage.getItem(LIBRARY_KEY) ?? "null");
  } catch {
    return { v: 1, docs: [] };
  }
  if (!isObject(parsed) || parsed.v !== 1 || !Array.isArray(parsed.docs)) return { v: 1, docs: [] };
  const docs: LibraryDocument[] = [];
  for (const element of parsed.docs) {
    const doc = checkedDocument(element);
    if (doc) docs.push(doc);
  }
  return { v: 1, docs };
}

/**
 * JSON with every character above U+00FF written as \uXXXX. The web view stores a value holding
 * one such character at two bytes per character; escaped, the whole library stays at one.
 */
export function compactJson(value: unknown): string {
  return JSON.stringify(value).replace(/[\u0100-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, "0")}`);
}

/** Stores the library and announces it, also when the write failed. */
export function saveLibrary(library: Library): boolean {
  const ok = writeStorage(LIBRARY_KEY, compactJson(library));
  window.dispatchEvent(new Event(LIBRARY_CHANGED_EVENT));
  return ok;
}

export function recordLibraryMoves(moves: LibraryMove[], now: number = Date.now()): void {
  if (moves.length === 0) return;
  const byKey = new Map(loadLibrary().docs.map((d) => [libraryPathKey(d.path), d]));
  for (const move of moves) {
    const fromKey = libraryPathKey(move.from);
    const previous = byKey.get(fromKey);
    byKey.delete(fromKey);
    const doc: LibraryDocument = {
      path: move.to,
      name: baseName(trimTrailingSeparators(move.to)),
      addedAt: previous ? previous.addedAt : now,
      facts: libraryFacts(move.facts),
    };
    const source = text(move.source) ?? previous?.source;
    if (source) doc.source = source;
    byKey.set(libraryPathKey(move.to), doc);
  }
  let docs = [...byKey.values()];
  if (docs.length > LIBRARY_MAX_DOCS) docs = docs.sort((a, b) => b.addedAt - a.addedAt).slice(0, LIBRARY_MAX_DOCS);
  saveLibrary({ v: 1, docs });
}

export function renameLibraryPaths(moves: { from: string; to: string }[]): void {
  if (moves.length === 0) return;
  const renames = new Map(moves.map((m) => [libraryPathKey(m.from), m.to]));
  const docs = loadLibrary().docs.map((doc) => {
    const to = renames.get(libraryPathKey(doc.path));
    return to === undefined ? doc : { ...doc, path: to, name: baseName(trimTrailingSeparators(to)) };
  });
  saveLibrary({ v: 1, docs });
}

export function forgetLibraryPaths(paths: string[]): void {
  if (paths.length === 0) return;
  const gone = new Set(paths.map(libraryPathKey));
  saveLibrary({ v: 1, docs: loadLibrary().docs.filter((doc) => !gone.has(libraryPathKey(doc.path))) });
}
