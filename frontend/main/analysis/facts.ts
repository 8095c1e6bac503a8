// What the program keeps about a read document, and the small helpers the
// reading pipeline, the tidy engine and auto-sort share.

export type LifeDomain =
  | "identity" | "housing" | "bank" | "tax" | "health" | "insurance" | "work" | "vehicle"
  | "education" | "travel" | "purchases" | "legal" | "admin" | "letters" | "projects"
  | "sport" | "creative" | "other";

export const LIFE_DOMAINS: readonly LifeDomain[] = [
  "identity", "housing", "bank", "tax", "health", "insurance", "work", "vehicle",
  "education", "travel", "purchases", "legal", "admin", "letters", "projects",
  "sport", "creative", "other",
];

export type DesignKind = "brand" | "logo" | "type";

/** What is known of one document; every field may be null or absent. */
export interface DocumentFacts {
  domain?: LifeDomain | (string & {}) | null;
  /** Rules-catalogue type id, or "cv". */
  typeId?: string | null;
  typeLabel?: string | null;
  issuer?: string | null;
  /** YYYY-MM-DD, or YYYY-MM for a month. */
  date?: string | null;
  person?: string | null;
  /** Only when domain is "projects". */
  project?: string | null;
  expiry?: string | null;
  due?: string | null;
  amount?: number | null;
  reference?: string | null;
  /** Only for invoices, quotes, credit notes and payment reminders. */
  sender?: string | null;
  recipient?: string | null;
  topic?: string | null;
  designKind?: DesignKind | (string & {}) | null;
  /** True when the user issued the document. */
  emitted?: boolean | null;
}

/** The model's document types. */
export type ContentDocType =
  | "facture" | "devis" | "contrat" | "administratif" | "projet" | "scan" | "charte_graphique"
  | "cv" | "courrier" | "rapport" | "presentation" | "tableur" | "manuel" | "autre";

/** The reading of one document. */
export interface ContentInfo {
  docType: ContentDocType | (string & {});
  /** Folder proposed by the model; empty when none. */
  folder: string;
  title?: string;
  /** False when the model said it was unsure; absent on cached results. */
  sure?: boolean;
  facts: DocumentFacts;
  fromImage?: boolean;
  /** The domain rests on a firm sign; consolidation leaves it alone. */
  anchored?: boolean;
  /** Domain to fall back on if a design domain is withdrawn. */
  fallbackDomain?: LifeDomain | (string & {}) | null;
  aiDomain?: string;
  aiIssuer?: string;
  topic?: string;
}

export interface ReadingFile {
  path: string;
  name: string;
  /** Without the dot. */
  extension: string;
  size: number;
  /** Date and time of the last change, when known. */
  modifiedAt?: Date | string | number;
}

/** Argument of a document reading run. */
export interface ReadingRequest {
  files: ReadingFile[];
  /** False to skip images; images are read by default. */
  readImages?: boolean;
  /** Owner's name for the consolidation; found from the documents by default. */
  owner?: string | null;
  isCancelled?: () => boolean;
  onExtractProgress?: (done: number, total: number) => void;
  onImageProgress?: (done: number, total: number) => void;
  onProgress?: (done: number, total: number, etaMs: number | null) => void;
  onStartingAI?: () => void;
  onConsolidating?: () => void;
}

const GENERIC_NAME =
  /^(?:[0-9a-f]{8,}|\d{5,}|(?:scan|document|doc|img|image|file|fichier|export|download|numeris|scanner|details|booking[\s_-]?details|untitled|sans[\s_-]?titre)[\s_-]*\(?\d*\)?|[a-z]{0,3}[\s_-]?\d{2,})$/i;

/** True when a file name says nothing about its content (scan_0012.pdf, IMG_2024.jpg). */
export function isGenericDocumentName(name: string): boolean {
  const dot = name.lastIndexOf(".");
  const stem = (dot >= 0 ? name.slice(0, dot) : name).trim();
  return GENERIC_NAME.test(stem);
}

/**
 * Runs `work` over `items` with at most `limit` in flight. After the first
 * error no new item starts; running ones finish, then that error is thrown.
 */
export async function runWithLimit<T>(
  items: readonly T[],
  limit: number,
  work: (item: T) => Promise<unknown>,
  shouldStop: () => boolean = () => false,
): Promise<void> {
  let next = 0;
  let failed = false;
  let firstError: unknown;
  const worker = async () => {
    while (!failed && next < items.length && !shouldStop()) {
      const item = items[next++];
      try {
        await work(item);
      } catch (error) {
        if (!failed) {
          failed = true;
          firstError = error;
        }
      }
    }
  };
  const wanted = Number.isNaN(limit) ? 1 : Math.floor(limit);
  const count = Math.max(1, Math.min(wanted, items.length));
  await Promise.all(Array.from({ length: count }, worker));
  if (failed) throw firstError;
}
