// The text step of the reading: which files are read, their excerpts through the native
// extraction in batches, and the masking of what the model must not see.
import { commands } from "../../appShell/commands";
import type { ReadingFile, ReadingRequest } from "../analysis/facts";

export const READABLE_EXTENSIONS: ReadonlySet<string> = new Set([
  "pdf", "docx", "docm", "xlsx", "xlsm", "pptx", "pptm", "odt", "ods", "odp", "txt", "md", "csv", "log", "html", "htm", "rtf",
]);
export const IMAGE_EXTENSIONS: ReadonlySet<string> = new Set(["jpg", "jpeg", "png", "bmp", "tif", "tiff"]);

const EXTRACT_CHARS = 2000;
const IMAGE_DEADLINE_MS = 60_000;

export function redactForAI(text: string): string {
  return text
    .replace(/[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,}/gi, "[email]")
    .replace(/\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,3})?\b/g, "[iban]")
    .replace(/(?:\d[\s.-]?){9,}\d/g, "[numéro]");
}

/** A text cut at its limit may end in half an address or number, which masking would miss. */
export function dropCutWord(text: string, limit: number): string {
  if (text.length < limit) return text;
  const last = text.search(/\S+$/);
  return last > 0 && /[@\d]/.test(text.slice(last)) ? text.slice(0, last) : text;
}

export const extensionOf = (file: ReadingFile) =>
  (file.extension || (file.name.includes(".") ? file.name.slice(file.name.lastIndexOf(".") + 1) : "")).toLowerCase().replace(/^\./, "");

export function isImageFile(file: ReadingFile): boolean {
  return IMAGE_EXTENSIONS.has(extensionOf(file));
}

export interface ExtractOptions {
  chunk?: number;
  deadline?: number;
  attempted?: Set<string>;
  photos?: Set<string>;
  docLike?: Set<string>;
  onChunk?: (done: number, total: number) => void;
}

export async function extractTextsInBatches(
  paths: readonly string[],
  maxChars: number,
  isCancelled: () => boolean,
  options: ExtractOptions = {},
): Promise<Map<string, string>> {
  const chunk = Math.max(1, options.chunk ?? 12);
  const texts = new Map<string, string>();
  for (let start = 0; start < paths.length; start += chunk) {
    if (isCancelled() || (options.deadline !== undefined && Date.now() > options.deadline)) break;
    const batch = paths.slice(start, start + chunk);
    const asked = new Set(batch);
    try {
      const excerpts = await commands.extract_text_excerpts({ paths: [...batch], maxChars, ocr: true });
      for (const e of Array.isArray(excerpts) ? excerpts : []) {
        // Only paths that were asked, with real text.
        if (!e || !asked.has(e.path) || typeof e.text !== "string") continue;
        if (e.text) texts.set(e.path, e.text);
        if (e.photo === true) options.photos?.add(e.path);
        if (e.photo === true && e.docLike === true) options.docLike?.add(e.path);
      }
      for (const p of batch) options.attempted?.add(p);
    } catch (error) {
      console.warn("Extraction de texte impossible pour un lot:", error);
    }
    options.onChunk?.(Math.min(start + batch.length, paths.length), paths.length);
  }
  return texts;
}

/** What the extraction gave: texts by path, and the marks of the images it tried. */
export interface ExtractedTexts {
  texts: Map<string, string>;
  /** Images the extraction answered for (within the deadline). */
  attempted: Set<string>;
  photos: Set<string>;
  docLike: Set<string>;
  /** How many documents (not images) were sent to the extraction. */
  documentCount: number;
}

/** Documents first, then images under a deadline of their own. */
export async function extractAll(
  toRead: readonly { file: ReadingFile; image: boolean }[],
  request: ReadingRequest,
  cancelled: () => boolean,
): Promise<ExtractedTexts> {
  const docPaths = toRead.filter((r) => !r.image).map((r) => r.file.path);
  const imagePaths = toRead.filter((r) => r.image).map((r) => r.file.path);
  const texts = await extractTextsInBatches(docPaths, EXTRACT_CHARS, cancelled, { chunk: 12, onChunk: request.onExtractProgress });
  const attempted = new Set<string>();
  const photos = new Set<string>();
  const docLike = new Set<string>();
  if (imagePaths.length > 0) {
    const imageTexts = await extractTextsInBatches(imagePaths, EXTRACT_CHARS, cancelled, {
      chunk: 10,
      deadline: Date.now() + IMAGE_DEADLINE_MS,
      attempted,
      photos,
      docLike,
      onChunk: request.onImageProgress,
    });
    for (const [p, t] of imageTexts) texts.set(p, t);
  }
  return { texts, attempted, photos, docLike, documentCount: docPaths.length };
}
