// Short text samples of small text files, which help tell an invoice from a contract.
import type { TidyItem } from "../shared/tidyItems";
import { itemExtension } from "./names";

export type ReadFile = (path: string) => Promise<Uint8Array>;

const SAMPLE_EXTENSIONS = new Set(["txt", "md", "csv", "json", "xml", "html", "htm", "log", "rtf"]);
const MAX_SAMPLE_BYTES = 500_000;
const SAMPLE_CHARS = 2_000;

function cut(text: string, length: number): string {
  if (text.length <= length) return text;
  const end = text.charCodeAt(length - 1);
  return text.slice(0, end >= 0xd800 && end <= 0xdbff ? length - 1 : length);
}

/** The item's sample: its `content`, else the first 2,000 characters of a small text file; "" on any failure. */
export async function tryExtractTextContent(item: TidyItem, readFile: ReadFile): Promise<string> {
  if (typeof item.content === "string" && item.content !== "") return item.content;
  if (!SAMPLE_EXTENSIONS.has(itemExtension(item))) return "";
  const size = typeof item.size === "number" ? item.size : 0;
  if (size > MAX_SAMPLE_BYTES) return "";
  try {
    const bytes = await readFile(item.path);
    return cut(new TextDecoder("utf-8", { fatal: false }).decode(bytes), SAMPLE_CHARS);
  } catch {
    return "";
  }
}

const STORED_SAMPLE_EXTENSIONS = new Set(["txt", "md", "csv", "log", "rtf", "html", "htm"]);
const MAX_SAMPLES = 50;

/** Stores a sample in the `content` of the first text files that give one, at most 50. */
export async function collectTextSamples(items: readonly TidyItem[], readFile: ReadFile): Promise<void> {
  let stored = 0;
  let next = 0;
  // Each round reads at once as many files as samples are still wanted, so the files read are
  // the ones a one-by-one loop would read, without waiting on each read in turn.
  while (stored < MAX_SAMPLES && next < items.length) {
    const batch: TidyItem[] = [];
    for (; next < items.length && batch.length < MAX_SAMPLES - stored; next++) {
      const item = items[next];
      if (item.isDir || item.content || !STORED_SAMPLE_EXTENSIONS.has(itemExtension(item))) continue;
      // An item listed twice is looked at again once its first read is known.
      if (batch.includes(item)) break;
      batch.push(item);
    }
    const samples = await Promise.all(batch.map((item) => tryExtractTextContent(item, readFile)));
    batch.forEach((item, i) => {
      if (samples[i]) {
        item.content = samples[i];
        stored++;
      }
    });
  }
}
