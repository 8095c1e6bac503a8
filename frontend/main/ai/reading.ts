// Reading a folder's documents: text through the native extraction, the rules first, the
// local model only for what the rules cannot settle (4 requests at most in flight), with
// e-mails, IBANs and long numbers masked, and every decision cached per unchanged file.
import { commands, type LocalAiStatus } from "../../appShell/commands";
import { getLanguage } from "../../appShell/i18n";
import { analyzeDocument, type DocumentAnalysis } from "../analysis/analyze";
import { isGenericDocumentName, runWithLimit, type ContentInfo, type ReadingFile, type ReadingRequest } from "../analysis/facts";
import { renderNameTemplate } from "../analysis/nameTemplate";
import { applyFolderCorrections } from "./corrections";
import { consolidateDomains } from "./consolidation";
import { buildDocumentPrompt, cleanTitle, factsFromAnalysis, mergeAIAnswer, WEAK_TYPES, type QueuedDocument } from "./documentRequest";
import { LocalAIError } from "./errors";
import { askEarlyWithoutEngine, ensureLocalAI, getLocalAIStatus } from "./localAI";
import { contentCacheKey, loadContentCache, saveContentCache, saveReadingStats, type ContentCacheEntry } from "./readingStore";

export const READABLE_EXTENSIONS: ReadonlySet<string> = new Set([
  "pdf", "docx", "docm", "xlsx", "xlsm", "pptx", "pptm", "odt", "ods", "odp", "txt", "md", "csv", "log", "html", "htm", "rtf",
]);
export const IMAGE_EXTENSIONS: ReadonlySet<string> = new Set(["jpg", "jpeg", "png", "bmp", "tif", "tiff"]);
const NON_DOCUMENT_TYPES: ReadonlySet<string> = new Set([
  "terms_conditions", "newsletter", "ebook", "manual", "recipe", "contact_sheet", "presentation", "business_report",
  "brief", "course_material", "thesis", "subscription", "subscription_cancel", "association", "application_form",
  "complaint", "letter", "commercial_proposal", "tender", "accommodation_booking",
]);
const IMAGE_DOC_TYPES: ReadonlySet<string> = new Set(["facture", "devis", "contrat", "administratif", "courrier"]);
const SCREENSHOT_PATTERN = /capture|screenshot|screen ?shot|snip/i;

const MAX_DOCUMENTS = 900;
const MAX_IMAGES = 200;
const EXTRACT_CHARS = 2000;
const SECOND_LOOK_CHARS = 1200;
const EXCERPT_CHARS = 300;
const MIN_EXCERPT = 15;
const SECOND_LOOK_MIN = 270;
const SECOND_LOOK_GAIN = 40;
const IMAGE_DEADLINE_MS = 60_000;
const RULES_DECIDE = 0.75;
const IN_FLIGHT = 4;
const MAX_FAILURES = 8;
const KNOWN_FOLDERS = 25;

export function redactForAI(text: string): string {
  return text
    .replace(/[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,}/gi, "[email]")
    .replace(/\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,3})?\b/g, "[iban]")
    .replace(/(?:\d[\s.-]?){9,}\d/g, "[numéro]");
}

/** A text cut at its limit may end in half an address or number, which masking would miss. */
function dropCutWord(text: string, limit: number): string {
  if (text.length < limit) return text;
  const last = text.search(/\S+$/);
  return last > 0 && /[@\d]/.test(text.slice(last)) ? text.slice(0, last) : text;
}

const extensionOf = (file: ReadingFile) =>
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

function docTypeFromAnalysis(id: string, group: string): string {
  if (id === "brand_guidelines") return "charte_graphique";
  if (["invoice", "credit_note", "receipt", "energy_bill", "telecom_bill", "water_bill"].includes(id)) return "facture";
  if (id === "quote") return "devis";
  if (["contract", "lease", "employment_contract", "insurance_policy", "loan_agreement", "purchase_agreement", "terms_conditions", "nda"].includes(id)) return "contrat";
  if (id === "cv" || id === "cover_letter") return "cv";
  if (id === "letter" || id === "registered_letter") return "courrier";
  if (id === "business_report" || id === "financial_statements") return "rapport";
  if (id === "presentation") return "presentation";
  if (id === "manual") return "manuel";
  const admin = ["identity", "banking", "tax", "employment", "admin", "insurance", "health", "property", "vehicle", "legal", "education", "utilities"];
  return admin.includes(group) ? "administratif" : "autre";
}

export function rulesOnlyContent(file: ReadingFile, analysis: DocumentAnalysis, language: string): ContentInfo | null {
  const type = analysis.type;
  if (!type || analysis.typeConfidence < RULES_DECIDE || WEAK_TYPES.has(type.id)) return null;
  const stem = file.name.replace(/\.[a-z0-9]{1,5}$/i, "");
  const lang = language === "en" ? "en" : "fr";
  const info: ContentInfo = { docType: docTypeFromAnalysis(type.id, type.group), folder: "", sure: true, facts: factsFromAnalysis(analysis, lang) };
  if (isGenericDocumentName(file.name)) {
    const title = cleanTitle(renderNameTemplate("{type} – {reference} – {date}", { analysis, original: stem, language: lang }) ?? undefined);
    if (title) info.title = title;
  }
  return info;
}

interface Queued extends QueuedDocument {
  path: string;
  key: string;
  image: boolean;
}

const SCAN_PLACEHOLDER = (): ContentInfo => ({ docType: "scan", folder: "", sure: false, facts: {}, fromImage: true });

function fromCache(entry: ContentCacheEntry): ContentInfo {
  const info: ContentInfo = { docType: entry.d, folder: entry.f, facts: entry.x ?? {} };
  if (entry.t !== undefined) info.title = entry.t;
  if (entry.i === 1) info.fromImage = true;
  if (entry.a === 1) info.anchored = true;
  if (entry.b !== undefined) info.fallbackDomain = entry.b;
  return info;
}

function toEntry(info: ContentInfo, now: number): ContentCacheEntry {
  const entry: ContentCacheEntry = { d: info.docType, f: info.folder ?? "", ts: now };
  if (info.title) entry.t = info.title;
  if (info.facts) entry.x = info.facts;
  if (info.fromImage) entry.i = 1;
  if (info.anchored) entry.a = 1;
  if (typeof info.fallbackDomain === "string") entry.b = info.fallbackDomain;
  return entry;
}

export async function readDocumentsPass(request: ReadingRequest): Promise<Map<string, ContentInfo>> {
  const cancelled = () => request.isCancelled?.() === true;
  const language = getLanguage();
  const cache = loadContentCache();
  const results = new Map<string, ContentInfo>();
  const files = Array.isArray(request.files) ? request.files : [];
  const documents = files.filter((f) => READABLE_EXTENSIONS.has(extensionOf(f))).slice(0, MAX_DOCUMENTS);
  const images = request.readImages === false ? [] : files.filter(isImageFile).slice(0, MAX_IMAGES);

  const toRead: { file: ReadingFile; key: string; image: boolean }[] = [];
  for (const [list, image] of [[documents, false], [images, true]] as const) {
    for (const file of list) {
      const key = contentCacheKey(file, language);
      const entry = cache.e[key];
      if (entry) {
        if (entry.d) results.set(file.path, fromCache(entry));
      } else toRead.push({ file, key, image });
    }
  }
  if (toRead.length === 0) return results;
  await askEarlyWithoutEngine();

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

  const now = Date.now();
  const queued: Queued[] = [];
  const scans = new Set<string>();
  let byRules = 0;
  let imagesAsDocuments = 0;
  const nothing = (key: string) => (cache.e[key] = { d: "", f: "", ts: now });
  for (const { file, key, image } of toRead) {
    const text = texts.get(file.path);
    const documentLike = image && docLike.has(file.path) && !SCREENSHOT_PATTERN.test(file.name);
    if (!text) {
      if (documentLike) scans.add(file.path);
      else if (image && attempted.has(file.path)) nothing(key);
      continue;
    }
    const analysis = analyzeDocument(text, { photo: photos.has(file.path) });
    const decided = rulesOnlyContent(file, analysis, language);
    if (decided) {
      const notDocument = SCREENSHOT_PATTERN.test(file.name) || (analysis.type !== null && NON_DOCUMENT_TYPES.has(analysis.type.id));
      if (image && !photos.has(file.path) && notDocument) {
        nothing(key);
        continue;
      }
      if (image) {
        decided.fromImage = true;
        imagesAsDocuments++;
      }
      byRules++;
      results.set(file.path, decided);
      cache.e[key] = toEntry(decided, now);
      continue;
    }
    const masked = redactForAI(text);
    const excerpt = masked.slice(0, EXCERPT_CHARS).trim();
    const enough = excerpt.length >= MIN_EXCERPT;
    if (image && !documentLike) nothing(key);
    else if (image && !enough) scans.add(file.path);
    else if (enough) queued.push({ path: file.path, key, image, file, excerpt, source: masked, analysis });
  }
  for (const path of scans) results.set(path, SCAN_PLACEHOLDER());

  const planned = queued.length;
  request.onProgress?.(0, planned, null);
  if (planned === 0) {
    saveContentCache(cache);
    return results;
  }

  const known: string[] = [];
  const addFolder = (folder: string | undefined) => {
    if (folder && !known.includes(folder)) known.push(folder);
  };
  for (const info of results.values()) addFolder(info.folder);
  for (const entry of Object.values(cache.e)) {
    if (known.length >= KNOWN_FOLDERS) break;
    addFolder(entry.f);
  }

  const answers = new Map<Queued, ContentInfo>();
  const secondLook: Queued[] = [];
  let done = 0;
  let failures = 0;
  const start = Date.now();
  const stop = () => cancelled() || failures >= MAX_FAILURES;
  request.onStartingAI?.();
  await ensureLocalAI();
  request.onProgress?.(0, planned, null);

  const prompt = buildDocumentPrompt(language, false);
  await runWithLimit(queued, IN_FLIGHT, async (item) => {
    try {
      const info = await mergeAIAnswer(item, prompt, known);
      if (info) {
        answers.set(item, info);
        addFolder(info.folder);
        failures = 0;
        if (info.sure === false && item.excerpt.length >= SECOND_LOOK_MIN) secondLook.push(item);
      } else failures++;
    } catch (error) {
      if (error instanceof LocalAIError) throw error;
      console.warn("Document non analysé:", error);
      failures++;
    }
    done++;
    const elapsed = Date.now() - start;
    const eta = done >= Math.min(8, planned) && done < planned ? Math.round((elapsed / done) * (planned - done)) : null;
    request.onProgress?.(Math.min(done, planned), planned, eta);
  }, stop);

  if (secondLook.length > 0 && !stop()) {
    const longer = await extractTextsInBatches(secondLook.map((q) => q.path), SECOND_LOOK_CHARS, cancelled, { chunk: 12 });
    const again: Queued[] = [];
    for (const item of secondLook) {
      const text = longer.get(item.path);
      if (!text) continue;
      const excerpt = redactForAI(dropCutWord(text, SECOND_LOOK_CHARS)).trim();
      if (excerpt.length > item.excerpt.length + SECOND_LOOK_GAIN) again.push({ ...item, excerpt });
    }
    const longPrompt = buildDocumentPrompt(language, true);
    await runWithLimit(again, IN_FLIGHT, async (item) => {
      try {
        const info = await mergeAIAnswer(item, longPrompt, known);
        if (info) {
          const first = queued.find((q) => q.path === item.path);
          if (first) answers.set(first, info);
          addFolder(info.folder);
          failures = 0;
        } else failures++;
      } catch (error) {
        if (error instanceof LocalAIError) throw error;
        console.warn("Document approfondi non analysé:", error);
        failures++;
      }
    }, stop);
  }

  if (done > 0 && !cancelled()) {
    const stats = {
      at: new Date().toISOString(),
      documents: documents.length,
      byRules,
      byAI: done,
      images: attempted.size,
      imagesAsDocuments,
      cached: documents.length - docPaths.length,
      aiSeconds: Math.round((Date.now() - start) / 100) / 10,
    };
    void getLocalAIStatus().then(
      (s: LocalAiStatus) => saveReadingStats({ ...stats, gpu: s.gpu ?? null, cpu: s.cpuName ?? "" }),
      () => saveReadingStats({ ...stats, gpu: null, cpu: "" }),
    );
  }

  const written = Date.now();
  for (const item of queued) {
    const info = answers.get(item);
    if (!info) continue;
    if (item.image) {
      const f = info.facts;
      const keep = IMAGE_DOC_TYPES.has(info.docType) && info.sure !== false && !!(f.date || f.amount || f.reference);
      if (!keep) {
        results.set(item.path, SCAN_PLACEHOLDER());
        continue;
      }
      info.fromImage = true;
    }
    results.set(item.path, info);
    cache.e[item.key] = toEntry(info, written);
  }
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
