// The cache step of the reading: decisions kept per unchanged file, read back and written.
import type { ContentInfo, ReadingFile } from "../analysis/facts";
import { contentCacheKey, type ContentCache, type ContentCacheEntry } from "./readingStore";

export interface ToRead {
  file: ReadingFile;
  key: string;
  image: boolean;
}

function fromCache(entry: ContentCacheEntry): ContentInfo {
  const info: ContentInfo = { docType: entry.d, folder: entry.f, facts: entry.x ?? {} };
  if (entry.t !== undefined) info.title = entry.t;
  if (entry.i === 1) info.fromImage = true;
  if (entry.a === 1) info.anchored = true;
  if (entry.b !== undefined) info.fallbackDomain = entry.b;
  return info;
}

export function toEntry(info: ContentInfo, now: number): ContentCacheEntry {
  const entry: ContentCacheEntry = { d: info.docType, f: info.folder ?? "", ts: now };
  if (info.title) entry.t = info.title;
  if (info.facts) entry.x = info.facts;
  if (info.fromImage) entry.i = 1;
  if (info.anchored) entry.a = 1;
  if (typeof info.fallbackDomain === "string") entry.b = info.fallbackDomain;
  return entry;
}

/** Cached decisions go into `results` (an empty one means nothing usable); the rest is to read. */
export function takeCached(
  documents: readonly ReadingFile[],
  images: readonly ReadingFile[],
  cache: ContentCache,
  language: string,
  results: Map<string, ContentInfo>,
): ToRead[] {
  const toRead: ToRead[] = [];
  for (const [list, image] of [[documents, false], [images, true]] as const) {
    for (const file of list) {
      const key = contentCacheKey(file, language);
      const entry = cache.e[key];
      if (entry) {
        if (entry.d) results.set(file.path, fromCache(entry));
      } else toRead.push({ file, key, image });
    }
  }
  return toRead;
}
