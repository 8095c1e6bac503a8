// Exact duplicates: same extension and size first, same SHA-256 digest second.
import type { TidyItem } from "../shared/tidyItems";
import { itemExtension } from "./names";

export type HashFilesCommand = (paths: string[]) => Promise<unknown>;
export type Progress = (done: number, total: number) => void;

// The page's own hashing reads whole files; two large videos must not exhaust the web process.
export const MAX_PAGE_HASH_BYTES = 64 * 1024 * 1024;
const DIGEST = /^[0-9a-f]{64}$/i;

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", bytes as Uint8Array<ArrayBuffer>);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
}

// Paths per hashing call: the calls stay few however many same-size groups a folder has, and
// one answer stays small enough to parse at once.
export const HASH_BATCH = 500;
/** Hashing calls in flight at once. */
export const HASH_CALLS_AT_ONCE = 4;

/**
 * One digest (lower-case hex) or null per path. The native command first; when it fails or
 * answers anything but one entry per path, the page reads and hashes the files itself.
 * `sizes`, when known (one per path), spare reading files above the page's limit.
 */
export async function hashFiles(
  paths: string[],
  command: HashFilesCommand,
  readFile: (path: string) => Promise<Uint8Array>,
  sizes?: readonly number[],
): Promise<(string | null)[]> {
  try {
    const answer = await command(paths);
    if (Array.isArray(answer) && answer.length === paths.length) {
      return answer.map((d) => (typeof d === "string" && DIGEST.test(d) ? d.toLowerCase() : null));
    }
  } catch {
    /* the page hashes instead */
  }
  const out: (string | null)[] = [];
  for (const [i, path] of paths.entries()) {
    const size = sizes?.[i];
    if (size !== undefined && size > MAX_PAGE_HASH_BYTES) {
      out.push(null);
      continue;
    }
    try {
      const bytes = await readFile(path);
      out.push(bytes.byteLength > MAX_PAGE_HASH_BYTES ? null : await sha256Hex(bytes));
    } catch {
      out.push(null);
    }
  }
  return out;
}

const COPY_MARK = /\(\d+\)|[ _-](?:copie|copy)/i;

/**
 * Paths of the extra copies among `files`: of each set of identical files one is kept (a
 * protected one, else one without a copy mark, else the first by path) and every other file
 * that may move is a duplicate.
 */
export async function detectStrictDuplicatePaths(
  files: readonly TidyItem[],
  isProtected: (file: TidyItem) => boolean,
  hash: (paths: string[], sizes: number[]) => Promise<(string | null)[]>,
  collator: Intl.Collator,
  onProgress?: Progress,
): Promise<Set<string>> {
  const groups = new Map<string, TidyItem[]>();
  for (const file of files) {
    const size = file.size;
    const extension = itemExtension(file);
    if (typeof size !== "number" || !(size > 0) || extension === "") continue;
    const key = `${extension}|${size}`;
    const group = groups.get(key);
    if (group) group.push(file);
    else groups.set(key, [file]);
  }
  const kept = [...groups.values()].filter((g) => g.length >= 2 && g.some((f) => !isProtected(f)));
  const total = kept.reduce((n, g) => n + g.length, 0);
  onProgress?.(0, total);
  const duplicates = new Set<string>();
  const digestOf = new Map<string, string | null>();
  // Groups are gathered into batches of about HASH_BATCH paths (a group is never split), so the
  // number of calls follows the number of files, not the number of groups.
  const batches: TidyItem[][] = [];
  for (let start = 0; start < kept.length; ) {
    const batch: TidyItem[] = [];
    let end = start;
    while (end < kept.length && (batch.length === 0 || batch.length + kept[end].length <= HASH_BATCH)) {
      batch.push(...kept[end]);
      end += 1;
    }
    batches.push(batch);
    start = end;
  }
  // A few calls at once: the core reads them on separate threads, so small files are not read
  // one call after another.
  let done = 0;
  let next = 0;
  const hashNext = async (): Promise<void> => {
    while (next < batches.length) {
      const batch = batches[next++];
      const digests = await hash(
        batch.map((f) => f.path),
        batch.map((f) => f.size as number),
      );
      batch.forEach((file, i) => digestOf.set(file.path, digests[i] ?? null));
      done += batch.length;
      onProgress?.(done, total);
    }
  };
  await Promise.all(Array.from({ length: Math.min(HASH_CALLS_AT_ONCE, batches.length) }, hashNext));
  for (const group of kept) {
    const digests = group.map((f) => digestOf.get(f.path) ?? null);
    const same = new Map<string, TidyItem[]>();
    group.forEach((file, i) => {
      const digest = digests[i];
      if (!digest) return;
      const list = same.get(digest);
      if (list) list.push(file);
      else same.set(digest, [file]);
    });
    for (const set of same.values()) {
      if (set.length < 2) continue;
      const ranked = set
        .map((file) => ({ file, protectedFile: isProtected(file), marked: COPY_MARK.test(String(file.name ?? "")) }))
        .sort(
          (a, b) =>
            Number(b.protectedFile) - Number(a.protectedFile) ||
            Number(a.marked) - Number(b.marked) ||
            collator.compare(a.file.path, b.file.path),
        );
      for (const entry of ranked.slice(1)) if (!entry.protectedFile) duplicates.add(entry.file.path);
    }
  }
  return duplicates;
}
