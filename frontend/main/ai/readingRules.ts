// The rules step of the reading: what the analysis by rules settles on its own, and what is
// left for the model as a masked excerpt.
import { analyzeDocument, type DocumentAnalysis } from "../analysis/analyze";
import { isGenericDocumentName, type ContentInfo, type ReadingFile } from "../analysis/facts";
import { renderNameTemplate } from "../analysis/nameTemplate";
import { cleanTitle, factsFromAnalysis, WEAK_TYPES, type QueuedDocument } from "./documentRequest";
import { toEntry, type ToRead } from "./readingCache";
import type { ContentCache } from "./readingStore";
import { redactForAI, type ExtractedTexts } from "./readingText";

const NON_DOCUMENT_TYPES: ReadonlySet<string> = new Set([
  "terms_conditions", "newsletter", "ebook", "manual", "recipe", "contact_sheet", "presentation", "business_report",
  "brief", "course_material", "thesis", "subscription", "subscription_cancel", "association", "application_form",
  "complaint", "letter", "commercial_proposal", "tender", "accommodation_booking",
]);
const SCREENSHOT_PATTERN = /capture|screenshot|screen ?shot|snip/i;
const EXCERPT_CHARS = 300;
const MIN_EXCERPT = 15;
const RULES_DECIDE = 0.75;

export const SCAN_PLACEHOLDER = (): ContentInfo => ({ docType: "scan", folder: "", sure: false, facts: {}, fromImage: true });

/** A document waiting for the model. */
export interface Queued extends QueuedDocument {
  path: string;
  key: string;
  image: boolean;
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

export interface RulesOutcome {
  queued: Queued[];
  byRules: number;
  imagesAsDocuments: number;
}

/**
 * Settles by rules what they can (into `results` and the cache), marks images that read as
 * nothing, leaves scanned papers as placeholders and queues the rest for the model.
 */
export function sortByRules(
  toRead: readonly ToRead[],
  extracted: ExtractedTexts,
  cache: ContentCache,
  language: string,
  results: Map<string, ContentInfo>,
  now: number,
): RulesOutcome {
  const { texts, attempted, photos, docLike } = extracted;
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
  return { queued, byRules, imagesAsDocuments };
}
