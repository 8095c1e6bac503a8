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
  for (const item of items) {
    if (stored >= MAX_SAMPLES) return;
    if (item.isDir || item.content || !STORED_SAMPLE_EXTENSIONS.has(itemExtension(item))) continue;
    const sample = await tryExtractTextContent(item, readFile);
    if (sample) {
      item.content = sample;
      stored++;
    }
  }
}
