// What the engine needs of document reading and of the rules analysis: the records of a read
// document, and the two small interfaces through which the program hands in the real modules.

export type LifeDomain =
  | "identity" | "housing" | "bank" | "tax" | "health" | "insurance" | "work" | "vehicle" | "education"
  | "travel" | "purchases" | "legal" | "admin" | "letters" | "projects" | "sport" | "creative" | "other";

/** What is known of one document; every field may be null. */
export interface DocumentFacts {
  domain?: LifeDomain | string | null;
  typeId?: string | null;
  typeLabel?: string | null;
  issuer?: string | null;
  /** YYYY-MM-DD, or YYYY-MM for a month. */
  date?: string | null;
  person?: string | null;
  project?: string | null;
  expiry?: string | null;
  due?: string | null;
  amount?: number | null;
  reference?: string | null;
  sender?: string | null;
  recipient?: string | null;
  topic?: string | null;
  designKind?: "brand" | "logo" | "type" | string | null;
  emitted?: boolean | null;
}

/** The reading of one document. */
export interface ContentInfo {
  docType: string;
  folder: string;
  title?: string;
  sure?: boolean;
  facts: DocumentFacts;
  fromImage?: boolean;
  anchored?: boolean;
  fallbackDomain?: string | null;
  aiDomain?: string;
  aiIssuer?: string;
  topic?: string;
}

export interface ReadingFile {
  path: string;
  name: string;
  extension: string;
  size: number;
  modifiedAt: Date | undefined;
}

/** The argument of a reading. */
export interface ReadingRequest {
  files: ReadingFile[];
  readImages?: boolean;
  owner?: string | null;
  isCancelled?: () => boolean;
  onExtractProgress?: (done: number, total: number) => void;
  onImageProgress?: (done: number, total: number) => void;
  onProgress?: (done: number, total: number, etaMs: number | null) => void;
  onStartingAI?: () => void;
  onConsolidating?: () => void;
}

/** The document reader: reads contents by path; rejects with a LocalAIError when the local AI fails. */
export interface DocumentReader {
  readDocumentContents(request: ReadingRequest): Promise<Map<string, ContentInfo> | Record<string, ContentInfo>>;
  READABLE_EXTENSIONS: ReadonlySet<string> | readonly string[];
}

/** The few pieces of the rules analysis that the document plan and proposals use. */
export interface RuleAnalysisPieces {
  namesMatch(a: string | null | undefined, b: string | null | undefined): boolean;
  detectOwner(factsList: readonly DocumentFacts[], ownCompany?: string | null): string | null;
  applyOwner(facts: DocumentFacts, owner: string | null): DocumentFacts;
  isGenericDocumentName(name: string): boolean;
  DESIGN_KIND_FOLDERS: Readonly<Record<string, { fr: string; en: string }>>;
}

/** Errors of the local AI runtime carry this name; they end an analysis. */
export function isLocalAIError(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { name?: unknown }).name === "LocalAIError";
}
