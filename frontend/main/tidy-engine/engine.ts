// The tidy engine: analyses one folder's inventory and proposes how to tidy it. The world is
// passed in (the hashing command, file reading, the document reader, the language), so the
// engine itself touches nothing outside.
import { commands } from "../../appShell/commands";
import { getLanguage, translate, type Language, type TranslateParams } from "../../appShell/i18n";
import { FILE_NAMES_IGNORE_CASE } from "../../appShell/platformNames";
import { readFile } from "../../appShell/services/fs";
import type { TidyItem } from "../tidy/tidyItems";
import { classifyFile, detectUsageType, getDocSemanticCategory, type FileClassification } from "./classification";
import { pathCollator } from "./collator";
import { detectStrictDuplicatePaths, hashFiles, sha256Hex, type HashFilesCommand, type Progress } from "./duplicates";
import { AI_GENERATED_PATTERNS, THUMBNAIL_PATTERNS } from "./families";
import {
  buildSuggestedRename,
  getRelativeParts,
  isGenericFileName,
  itemExtension,
  normalizePath,
  parseStampFromName,
} from "./names";
import type { AnalysisOptions, AnalysisResult, OrganizationContext, ReviewFlag, TidyProposal } from "./records";
import { isLocalAIError, type ContentInfo, type DocumentFacts, type DocumentReader, type RuleAnalysisPieces } from "./readerTypes";
import { collectTextSamples, tryExtractTextContent, type ReadFile } from "./samples";

export interface TidyEngineServices {
  /** The native `hash_files` command. */
  hashFilesCommand: HashFilesCommand;
  /** Whole-file reading through the file-system service. */
  readFile: ReadFile;
  /** The document reader; without one, analyses read no contents. */
  reader: DocumentReader | null;
  /** The rules analysis' pieces; needed only for documents that carry facts. */
  rules: RuleAnalysisPieces | null;
  getLanguage: () => string;
  translate: (language: Language, key: string, params?: TranslateParams) => string;
  /** Whether two names differing only by letter case are one file on this platform. */
  fileNamesIgnoreCase: boolean;
}

const DEFAULT_SERVICES: TidyEngineServices = {
  hashFilesCommand: (paths) => commands.hash_files(paths),
  readFile,
  reader: null,
  rules: null,
  getLanguage,
  translate,
  fileNamesIgnoreCase: FILE_NAMES_IGNORE_CASE,
};

const CONTENT_DOC_TYPES: Readonly<Record<string, [string, string | null]>> = {
  facture: ["facture", "Factures"],
  devis: ["devis", "Devis"],
  contrat: ["contrat", "Contrats"],
  administratif: ["document_administratif", "Administratif"],
  projet: ["document_projet", "Projets"],
  scan: ["scan", "Scans"],
  charte_graphique: ["charte_graphique", "Charte graphique"],
  presentation: ["presentation", null],
  tableur: ["tableur", null],
};

// A folder or title longer than any file system allows is not a name.
const MAX_READ_NAME = 255;
const usableName = (value: unknown): value is string =>
  typeof value === "string" && value.trim() !== "" && value.length <= MAX_READ_NAME;

export class TidyEngine {
  analysisResult: AnalysisResult | null = null;
  contentReadEnabled = false;
  organizationContext: OrganizationContext | null = null;
  fileClassifications = new Map<string, FileClassification>();
  existingFolderNames: string[] = [];
  learnedRules: { key: string; folder: string; at?: number }[] = [];
  duplicatePathsCache: Set<string> | null = null;
  proposals: TidyProposal[] = [];
  readonly AI_GENERATED_PATTERNS = AI_GENERATED_PATTERNS;
  readonly THUMBNAIL_PATTERNS = THUMBNAIL_PATTERNS;
  protected readonly services: TidyEngineServices;
  private readableExtensions: ReadonlySet<string> = new Set();

  constructor(services: Partial<TidyEngineServices> = {}) {
    this.services = { ...DEFAULT_SERVICES, ...services };
    this.setReader(this.services.reader);
  }

  /** Hands in the document reader (or takes it away). */
  setReader(reader: DocumentReader | null): void {
    this.services.reader = reader;
    this.readableExtensions = new Set(reader ? [...reader.READABLE_EXTENSIONS].map((e) => String(e).toLowerCase()) : []);
  }

  /** Hands in the rules analysis' pieces. */
  setRuleAnalysis(rules: RuleAnalysisPieces | null): void {
    this.services.rules = rules;
  }

  reset(): void {
    this.analysisResult = null;
    this.contentReadEnabled = false;
    this.organizationContext = null;
    this.proposals = [];
    this.fileClassifications = new Map();
    this.duplicatePathsCache = null;
  }

  setOrganizationContext(context: OrganizationContext | null): void {
    this.organizationContext = context;
  }

  // --- classification ---

  detectUsageType = detectUsageType;
  getDocSemanticCategory = getDocSemanticCategory;
  isGenericFileName = isGenericFileName;
  parseStampFromName = parseStampFromName;
  buildSuggestedRename = buildSuggestedRename;
  normalizePath = normalizePath;
  getRelativeParts = getRelativeParts;

  classifyFile(item: TidyItem, basePath: string): FileClassification {
    return classifyFile(item, basePath);
  }

  tryExtractTextContent(item: TidyItem): Promise<string> {
    return tryExtractTextContent(item, this.services.readFile);
  }

  async classifyAllFiles(items: readonly TidyItem[], basePath: string): Promise<void> {
    this.fileClassifications = new Map();
    const files = items.filter((item) => item && !item.isDir);
    await collectTextSamples(files, this.services.readFile);
    for (const file of files) this.fileClassifications.set(file.path, classifyFile(file, basePath));
  }

  // --- analysis ---

  async analyzeDirectory(items: readonly TidyItem[], basePath: string, options: AnalysisOptions = {}): Promise<AnalysisResult> {
    const list = (items ?? []).filter((item): item is TidyItem => !!item && typeof item === "object");
    await this.classifyAllFiles(list, basePath);
    const reader = this.services.reader;
    this.contentReadEnabled = options.readContent === true && reader !== null;
    if (this.contentReadEnabled && reader) {
      const files = list
        .filter((item) => !item.isDir && this.fileClassifications.get(item.path)?.shouldNotMove === false)
        .map((item) => ({
          path: item.path,
          name: item.name,
          extension: itemExtension(item),
          size: typeof item.size === "number" ? item.size : 0,
          modifiedAt: item.modifiedAt,
        }));
      try {
        const read = await reader.readDocumentContents({
          files,
          isCancelled: options.isCancelled,
          onExtractProgress: options.onExtractProgress,
          onImageProgress: options.onImageProgress,
          onProgress: options.onContentProgress,
          onStartingAI: options.onStartingAI,
          onConsolidating: options.onConsolidating,
        });
        this.applyContentInfo(read);
      } catch (error) {
        if (isLocalAIError(error)) throw error;
        console.warn("Lecture du contenu ignorée:", error);
      }
    }
    const existingFolders = list.filter((item) => item.isDir).map((item) => String(item.name));
    this.analysisResult = { existingFolders, structureDetected: existingFolders.length >= 3 };
    return this.analysisResult;
  }

  /** Merges read contents into the classifications. Model output is untrusted: bad fields are ignored. */
  applyContentInfo(contents: Map<string, ContentInfo> | Record<string, ContentInfo> | null | undefined): void {
    if (!contents || typeof contents !== "object") return;
    const entries: Iterable<[string, unknown]> = contents instanceof Map ? contents.entries() : Object.entries(contents);
    for (const [path, info] of entries) {
      const c = this.fileClassifications.get(path);
      if (!c || c.shouldNotMove || !info || typeof info !== "object") continue;
      const content = info as Partial<ContentInfo>;
      if (content.fromImage === true && c.level1Category === "Images") c.level1Category = "Documents";
      if (c.level1Category !== "Documents") continue;
      const [docType, level2] = CONTENT_DOC_TYPES[String(content.docType)] ?? ["document", null];
      c.detectedDocType = docType;
      c.level2Category = level2;
      if (usableName(content.folder)) c.aiFolder = content.folder;
      if (usableName(content.title)) c.aiTitle = content.title;
      if (content.facts && typeof content.facts === "object" && !Array.isArray(content.facts)) {
        c.facts = { ...(content.facts as DocumentFacts) };
      }
      c.contentRead = true;
      c.contentSure = content.sure !== false;
      const suggestion = buildSuggestedRename(c.file, docType, usableName(content.title), level2);
      if (suggestion !== undefined) c.suggestedRename = suggestion;
    }
  }

  reviewReason(c: FileClassification): ReviewFlag | undefined {
    if (!this.contentReadEnabled || c.level1Category !== "Documents") return undefined;
    if (!c.contentRead) return this.readableExtensions.has(itemExtension(c.file)) ? "unread" : undefined;
    if (c.contentSure === false) return "unsure";
    const facts = c.facts;
    if (!facts || (!facts.typeLabel && (!facts.domain || facts.domain === "other"))) return "unknown_type";
    return undefined;
  }

  getFacts(path: string): DocumentFacts | undefined {
    const c = this.fileClassifications.get(path);
    return c && c.level1Category === "Documents" ? c.facts : undefined;
  }

  getProposal(id: string): TidyProposal | null {
    return this.proposals.find((p) => p.id === id) ?? null;
  }

  // --- duplicates ---

  hashFiles(paths: string[], size?: number): Promise<(string | null)[]> {
    return hashFiles(paths, this.services.hashFilesCommand, this.services.readFile, size);
  }

  sha256Hex(bytes: Uint8Array): Promise<string> {
    return sha256Hex(bytes);
  }

  detectStrictDuplicatePaths(
    files: readonly TidyItem[],
    isProtected: (file: TidyItem) => boolean,
    onProgress?: Progress,
  ): Promise<Set<string>> {
    return detectStrictDuplicatePaths(
      files,
      isProtected,
      (paths, size) => this.hashFiles(paths, size),
      pathCollator(this.language()),
      onProgress,
    );
  }

  protected language(): "fr" | "en" {
    return this.services.getLanguage() === "en" ? "en" : "fr";
  }
}
