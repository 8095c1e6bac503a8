// Reading a folder's documents: text through the native extraction, the rules first, the
// local model only for what the rules cannot settle (4 requests at most in flight), with
// e-mails, IBANs and long numbers masked, and every decision cached per unchanged file.
import { getLanguage } from "../../appShell/i18n";
import type { ContentInfo, ReadingRequest } from "../analysis/facts";
import { applyFolderCorrections } from "./corrections";
import { consolidateDomains } from "./consolidation";
import { LocalAIError } from "./errors";
import { askEarlyWithoutEngine } from "./localAI";
import { takeCached } from "./readingCache";
import { askModel, keepAnswers, recordReadingStats } from "./readingModel";
import { sortByRules } from "./readingRules";
import { loadContentCache, saveContentCache } from "./readingStore";
import { extensionOf, extractAll, isImageFile, READABLE_EXTENSIONS } from "./readingText";

export { rulesOnlyContent } from "./readingRules";
export { extractTextsInBatches, IMAGE_EXTENSIONS, isImageFile, READABLE_EXTENSIONS, redactForAI, type ExtractOptions } from "./readingText";

const MAX_DOCUMENTS = 900;
const MAX_IMAGES = 200;

/** One pass over the files, step by step: cache, text, rules, model (with its second look). */
export async function readDocumentsPass(request: ReadingRequest): Promise<Map<string, ContentInfo>> {
  const cancelled = () => request.isCancelled?.() === true;
  const language = getLanguage();
  const cache = loadContentCache();
  const results = new Map<string, ContentInfo>();
  const files = Array.isArray(request.files) ? request.files : [];
  const documents = files.filter((f) => READABLE_EXTENSIONS.has(extensionOf(f))).slice(0, MAX_DOCUMENTS);
  const images = request.readImages === false ? [] : files.filter(isImageFile).slice(0, MAX_IMAGES);

  const toRead = takeCached(documents, images, cache, language, results);
  if (toRead.length === 0) return results;
  await askEarlyWithoutEngine("reading");

  const extracted = await extractAll(toRead, request, cancelled);
  const { queued, byRules, imagesAsDocuments } = sortByRules(toRead, extracted, cache, language, results, Date.now());

  const planned = queued.length;
  request.onProgress?.(0, planned, null);
  if (planned === 0) {
    saveContentCache(cache);
    return results;
  }

  const { answers, done, start } = await askModel(queued, request, language, results, cache, cancelled);
  if (done > 0 && !cancelled()) {
    recordReadingStats({
      at: new Date().toISOString(),
      documents: documents.length,
      byRules,
      byAI: done,
      images: extracted.attempted.size,
      imagesAsDocuments,
      cached: documents.length - extracted.documentCount,
      aiSeconds: Math.round((Date.now() - start) / 100) / 10,
    });
  }
  keepAnswers(queued, answers, results, cache);
  saveContentCache(cache);
  return results;
}

/** The whole reading: the per-document pass, the folder-wide corrections and the consolidation. */
export async function readDocumentContents(request: ReadingRequest): Promise<Map<string, ContentInfo>> {
  const results = await readDocumentsPass(request);
  applyFolderCorrections(results);
  if (request.isCancelled?.() !== true) {
    try {
      await consolidateDomains(results, request);
    } catch (error) {
      if (error instanceof LocalAIError) throw error;
      console.warn("Consolidation ignorée :", error);
    }
  }
  applyFolderCorrections(results);
  return results;
}

/** What the tidy engine is handed. */
export const DOCUMENT_READER = { readDocumentContents, READABLE_EXTENSIONS };
