// Older versions: names that differ from a newer file's only by a copy or version mark.
import { fold } from "./names";

export interface VersionKey {
  key: string;
  marked: boolean;
  rank: number;
}

export interface VersionRecord {
  id: string;
  name: string;
  /** Its destination folder. */
  dir: string;
  modifiedAt?: Date | null;
  fingerprint?: string | null;
}

export const OLDER_VERSIONS_FOLDER = { fr: "Anciennes versions", en: "Older versions" } as const;

const COPY_PREFIX = /^(?:copie de|copy of)\s+/;
const MARKS: readonly RegExp[] = [
  /\s*\(\d{1,3}\)$/,
  /\s*-\s*(?:copie|copy)(?:\s*\(\d{1,3}\))?$/,
  /[ _.-]+(?:copie de|copy of|copie|copy)$/,
  /(?:^|[ _.-]+)(?:version|ver|rev|v|r)[ _.-]?\d{1,3}(?:[._]\d{1,3}){0,2}$/,
  /[ _.-]+(?:final|finale|finals|def|definitif|definitive|valide|validee|ok|last|latest|new|nouveau|nouvelle|old|ancien|ancienne|backup|bak|draft|brouillon|maj|modif|modifie|corrige|corrigee)(?:[ _.-]?\d{1,2})?$/,
];
const FINAL_WORDS = /final|def|valide|ok(?![a-z])|last|latest/;
const VERSION_NUMBER = /(?:^|[^a-z])(?:version|ver|rev|v|r)[ _.-]?\d/;

function rankOf(matched: string, rank: number): number {
  const digits = /\d+/.exec(matched.replace(/\(\d+\)/, ""));
  const d = digits ? Number(digits[0]) : null;
  if (FINAL_WORDS.test(matched)) return Math.max(rank, 1000 + (d ?? 0));
  if (d !== null && VERSION_NUMBER.test(matched)) return Math.max(rank, d);
  return rank;
}

// One folder's names are keyed by every proposal and the document plan: computed once each.
const keyCache = new Map<string, VersionKey | null>();
const KEY_CACHE_LIMIT = 200_000;

/** Lets go of the names' keys: the folder they were computed for is done with. */
export function forgetVersionKeys(): void {
  keyCache.clear();
}

/** The name stripped of its copy and version marks, or null for names too short or only numbers. */
export function versionKey(name: string): VersionKey | null {
  const key = sharedVersionKey(String(name ?? ""));
  return key && { ...key };
}

// The cached record itself, for callers that only read it.
function sharedVersionKey(text: string): Readonly<VersionKey> | null {
  const cached = keyCache.get(text);
  if (cached !== undefined) return cached;
  if (keyCache.size >= KEY_CACHE_LIMIT) keyCache.clear();
  const key = computeVersionKey(text);
  keyCache.set(text, key);
  return key;
}

function computeVersionKey(text: string): VersionKey | null {
  const dot = text.lastIndexOf(".");
  const extension = dot > 0 ? fold(text.slice(dot + 1)) : "";
  let stem = fold(dot > 0 ? text.slice(0, dot) : text).trim();
  let marked = false;
  let rank = 0;
  const prefix = COPY_PREFIX.exec(stem);
  if (prefix) {
    stem = stem.slice(prefix[0].length);
    marked = true;
  }
  for (let pass = 0; pass < 4; pass++) {
    let removed = false;
    for (const mark of MARKS) {
      const m = mark.exec(stem);
      if (!m) continue;
      stem = stem.slice(0, m.index).trim();
      marked = true;
      removed = true;
      rank = rankOf(m[0], rank);
    }
    if (!removed) break;
  }
  stem = stem.replace(/[ _.-]+/g, " ").trim();
  if (stem.length < 3 || /^[\d ]+$/.test(stem)) return null;
  return { key: `${stem}.${extension}`, marked, rank };
}

/** The ids of records that are older versions of another record in the same folder. */
export function findOlderVersions(records: readonly VersionRecord[], collator: Intl.Collator): Set<string> {
  // A name whose stripped form no other record shares has no versions: most names, not grouped further.
  const versions = records.map((record) => sharedVersionKey(String(record.name ?? "")));
  const named = new Map<string, number>();
  for (const version of versions) if (version) named.set(version.key, (named.get(version.key) ?? 0) + 1);
  const groups = new Map<string, { record: VersionRecord; version: Readonly<VersionKey> }[]>();
  // Many records share a folder: each folder is lower-cased once.
  const lowerDirs = new Map<string, string>();
  records.forEach((record, i) => {
    const version = versions[i];
    if (!version || named.get(version.key)! < 2) return;
    const dir = String(record.dir ?? "");
    let lowerDir = lowerDirs.get(dir);
    if (lowerDir === undefined) lowerDirs.set(dir, (lowerDir = dir.toLowerCase()));
    const key = `${lowerDir}\u0000${version.key}\u0000${record.fingerprint ?? ""}`;
    const group = groups.get(key);
    if (group) group.push({ record, version });
    else groups.set(key, [{ record, version }]);
  });
  const older = new Set<string>();
  const time = (d: Date | null | undefined) => (d instanceof Date && !Number.isNaN(d.getTime()) ? d.getTime() : -Infinity);
  for (const group of groups.values()) {
    if (group.length < 2 || !group.some((g) => g.version.marked)) continue;
    group.sort((a, b) => {
      const ta = time(a.record.modifiedAt);
      const tb = time(b.record.modifiedAt);
      if (ta !== tb) return tb > ta ? 1 : -1;
      return b.version.rank - a.version.rank || collator.compare(a.record.name, b.record.name);
    });
    for (const entry of group.slice(1)) older.add(entry.record.id);
  }
  return older;
}
