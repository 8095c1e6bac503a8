// What the engine needs of document reading and of the rules analysis: the two small
// interfaces through which the program hands in the real modules.

import type { ContentInfo, DocumentFacts, ReadingRequest } from "../analysis/facts";

export type { ContentInfo, DocumentFacts, ReadingFile, ReadingRequest, LifeDomain } from "../analysis/facts";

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
