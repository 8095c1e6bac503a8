// The tidy engine: analyses one folder's inventory and proposes how to tidy it. The world is
// passed in (the hashing command, file reading, the document reader, the language), so the
// engine itself touches nothing outside.
import { commands } from "../../appShell/commands";
import { getLanguage, translate, type Language, type TranslateParams } from "../../appShell/i18n";
import { FILE_NAMES_IGNORE_CASE } from "../../appShell/platformNames";
import { readFile } from "../../appShell/services/fs";
import type { TidyItem } from "../shared/tidyItems";
import { buildFolderActions, folderKey, folderLayout, isProgramFile, type FolderLayout } from "./folderMerge";
import { planDocumentFolders, pickExistingFolderName } from "./documentPlan";
import { detectFolderPurpose, findBestExistingFolder, folderContent, pickAllowedOrFallback, type FolderContent } from "./existingFolders";
import { sanitizeFolderName } from "./folderNameCleaner";
import { loadLearnedFolders, type LearnedFolder } from "./learned";
import { resolveTidyOptions, type TidyOptions } from "./options";
import { buildModeActions, placeFiles } from "./modeActions";
import { dateFolderParts, getUsedCategories, imageFormatFolder, makeTargetsUnique, pathKeys } from "./proposals";
import { classifyFile, detectUsageType, getDocSemanticCategory, type FileClassification } from "./classification";
import { pathCollator } from "./collator";
import { detectStrictDuplicatePaths, hashFiles, sha256Hex, type HashFilesCommand, type Progress } from "./duplicates";
import { AI_GENERATED_PATTERNS, THUMBNAIL_PATTERNS } from "./families";
import { forgetVersionKeys } from "./versions";
import {
  buildSuggestedRename,
  getRelativeParts,
  isGenericFileName,
  itemExtension,
  normalizePath,
  parseStampFromName,
} from "./names";
import type { AnalysisOptions, AnalysisResult, OrganizationContext, ProposalId, ReviewFlag, TidyAction, TidyProposal } from "./records";
import { isLocalAIError, type ContentInfo, type DocumentFacts, type DocumentReader, type RuleAnalysisPieces } from "./readerTypes";
import { RULE_ANALYSIS } from "./ruleAnalysis";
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
  /** The stored learned placements. */
  loadLearned: () => LearnedFolder[];
}

const DEFAULT_SERVICES: TidyEngineServices = {
  hashFilesCommand: (paths) => commands.hash_files(paths),
  readFile,
  reader: null,
  rules: RULE_ANALYSIS,
  getLanguage,
  translate,
  fileNamesIgnoreCase: FILE_NAMES_IGNORE_CASE,
  loadLearned: loadLearnedFolders,
};

const PROPOSAL_TEXTS: Readonly<Record<ProposalId, string>> = { simple: "propSimpleName", harmonized: "propHarmName", advanced: "propAdvName" };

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
  learnedRules: LearnedFolder[] = [];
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
    // A folder's name keys can number in the hundred thousands: they go with its analysis.
    forgetVersionKeys();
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
          modifiedAt: item.modifiedAt ?? "",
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

  hashFiles(paths: string[], sizes?: readonly number[]): Promise<(string | null)[]> {
    return hashFiles(paths, this.services.hashFilesCommand, this.services.readFile, sizes);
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
      (paths, sizes) => this.hashFiles(paths, sizes),
      pathCollator(this.language()),
      onProgress,
    );
  }

  // --- proposals ---

  /** The three proposals (simple, harmonized, advanced) for the analysed folder; kept for getProposal. */
  async generateProposals(items: readonly TidyItem[], options?: Partial<TidyOptions> | null, onProgress?: Progress): Promise<TidyProposal[]> {
    if (!this.analysisResult || !this.organizationContext) throw new Error("Analyse et contexte requis avant génération");
    this.proposals = await this.buildExhaustiveProposals(
      (items ?? []).filter((item): item is TidyItem => !!item && typeof item === "object"),
      resolveTidyOptions(options),
      onProgress,
    );
    return this.proposals;
  }

  async buildExhaustiveProposals(items: readonly TidyItem[], options: TidyOptions, onProgress?: Progress): Promise<TidyProposal[]> {
    const language = this.language();
    const basePath = this.organizationContext?.basePath ?? "";
    const { targetRoot, allowedFolders } = this.getTargetRootAndAllowedFolders();
    const root = normalizePath(targetRoot);
    const renaming = options.renameDocuments || options.renameImages || options.renameOthers;

    this.learnedRules = this.services.loadLearned();
    this.existingFolderNames = items
      .filter((item) => item.isDir && !String(item.name).startsWith(".") && !String(item.name).startsWith("$"))
      .filter((item) => {
        const parts = getRelativeParts(item.path, basePath);
        return parts.length === 1 || (parts.length === 2 && parts[0] === "Documents");
      })
      .map((item) => String(item.name));

    const classified: FileClassification[] = [];
    for (const item of items) {
      const c = item.isDir ? undefined : this.fileClassifications.get(item.path);
      if (c) classified.push(c);
    }
    if (!this.duplicatePathsCache) {
      this.duplicatePathsCache = await this.detectStrictDuplicatePaths(
        classified.map((c) => c.file),
        (file) => this.fileClassifications.get(file.path)?.shouldNotMove ?? true,
        onProgress,
      );
    }
    const duplicates = this.duplicatePathsCache;
    const movable = classified.filter((c) => !c.shouldNotMove);

    const withFacts = movable.filter((c) => c.facts);
    const rules = this.services.rules;
    if (withFacts.length > 0 && !rules) throw new Error("Tidy engine: document facts met without the rules analysis wired in");
    let owner: string | null = null;
    if (rules && withFacts.length > 0) {
      owner = rules.detectOwner(
        withFacts.map((c) => c.facts!),
        options.ownCompany.trim() || null,
      );
      for (const c of withFacts) c.facts = rules.applyOwner(c.facts!, owner);
    }

    const planFor = (detailed: boolean) => {
      if (allowedFolders.length > 0 || !rules) return null;
      const documents = movable
        .filter((c) => c.level1Category === "Documents" && c.facts && !duplicates.has(c.file.path))
        .map((c) => ({ key: c.file.path, facts: c.facts! }));
      if (documents.length === 0) return null;
      return planDocumentFolders(
        documents,
        {
          profile: options.profile,
          lang: language,
          ownCompany: options.ownCompany.trim() || undefined,
          detailed,
          years: options.dateFolders === "none",
          existingFolders: this.existingFolderNames,
          owner,
        },
        rules,
      );
    };

    const underRoot = root + "/";
    const existing = pathKeys(
      items.map((item) => normalizePath(item.path)).filter((p) => p.startsWith(underRoot)),
      this.services.fileNamesIgnoreCase,
    );
    const collator = pathCollator(language);
    let layout: FolderLayout | null = null;
    const contents = this.existingFolderContents(allowedFolders, root, items);
    const placements = placeFiles({ files: movable, duplicates, allowed: allowedFolders, contents, options, language });
    const build = (mode: ProposalId, plan: ReadonlyMap<string, string[]> | null): TidyProposal => {
      const actions = this.buildModeActions({
        mode,
        files: movable,
        root,
        duplicates,
        allowed: allowedFolders,
        options,
        renaming: mode !== "simple" && renaming,
        language,
        plan,
        learned: this.learnedRules,
        rules,
        review: (c) => this.reviewReason(c),
        collator,
        placements,
      });
      let all = actions;
      if (options.organizeFolders && allowedFolders.length === 0) {
        // Every folder exists before anything moves: the folder actions' creates join the others.
        layout ??= folderLayout(items, basePath, this.fileClassifications);
        const folderActions = this.buildFolderActions(layout, root, actions);
        const isCreate = (a: TidyAction) => a.type === "create_folder";
        all = [...actions.filter(isCreate), ...folderActions.filter(isCreate), ...actions.filter((a) => !isCreate(a)), ...folderActions.filter((a) => !isCreate(a))];
      }
      makeTargetsUnique(all, root, this.services.fileNamesIgnoreCase, existing);
      return this.describe(mode, all, root, options, language);
    };
    return [build("simple", null), build("harmonized", planFor(false)), build("advanced", planFor(true))];
  }

  /** What each reused folder lying in the analysed list mostly holds. */
  private existingFolderContents(allowed: readonly string[], root: string, items: readonly TidyItem[]): Map<string, FolderContent | null> {
    const contents = new Map<string, FolderContent | null>();
    if (allowed.length === 0) return contents;
    const byPath = new Map<string, string>(allowed.map((name) => [`${root}/${name}`, name]));
    const files = new Map<string, FileClassification[]>();
    const programs = new Set<string>();
    for (const item of items) {
      if (item.isDir) continue;
      const path = normalizePath(item.path);
      for (let cut = path.lastIndexOf("/"); cut > root.length; cut = path.lastIndexOf("/", cut - 1)) {
        const name = byPath.get(path.slice(0, cut));
        if (name === undefined) continue;
        const c = this.fileClassifications.get(item.path);
        if (c) {
          const list = files.get(name);
          if (list) list.push(c);
          else files.set(name, [c]);
        }
        if (isProgramFile(item)) programs.add(name);
        break;
      }
    }
    for (const name of allowed) contents.set(name, folderContent(files.get(name) ?? [], programs.has(name)));
    return contents;
  }

  buildModeActions(input: Parameters<typeof buildModeActions>[0]): TidyAction[] {
    return buildModeActions(input);
  }

  buildFolderActions(layout: FolderLayout, root: string, actions: readonly TidyAction[]): TidyAction[] {
    return buildFolderActions({ layout, root, actions, fileNamesIgnoreCase: this.services.fileNamesIgnoreCase });
  }

  /** The root the files go under and, when an existing structure is reused, its folders. */
  getTargetRootAndAllowedFolders(): { targetRoot: string; allowedFolders: string[] } {
    const context = this.organizationContext;
    const base = context?.basePath ?? "";
    const usable = (names: unknown): string[] => {
      if (!Array.isArray(names)) return [];
      const out: string[] = [];
      for (const name of names) {
        // Hidden and system folders are not sorting folders, and Doublons holds copies only.
        if (typeof name !== "string" || name.startsWith(".") || name.startsWith("$") || name.toLowerCase() === "doublons") continue;
        if (sanitizeFolderName(name) !== name || out.includes(name)) continue;
        out.push(name);
      }
      return out;
    };
    if (context?.structureChoice === "choose" && typeof context.referencePath === "string" && context.referencePath.trim()) {
      return { targetRoot: context.referencePath, allowedFolders: usable(context.referenceFolders) };
    }
    if (context?.structureChoice === "detected") return { targetRoot: base, allowedFolders: usable(context.referenceFolders) };
    return { targetRoot: base, allowedFolders: [] };
  }

  findBestExistingFolder = findBestExistingFolder;
  detectFolderPurpose = detectFolderPurpose;
  pickExistingFolderName = pickExistingFolderName;
  pickAllowedOrFallback = pickAllowedOrFallback;
  imageFormatFolder = imageFormatFolder;
  getUsedCategories = getUsedCategories;
  folderKey = folderKey;

  dateFolderParts(item: TidyItem, mode: TidyOptions["dateFolders"], factsDate?: unknown): string[] {
    return dateFolderParts(item, mode, factsDate, this.language());
  }

  private describe(id: ProposalId, actions: TidyAction[], root: string, options: TidyOptions, language: "fr" | "en"): TidyProposal {
    const t = (key: string, params?: TranslateParams) => this.services.translate(language, key, params);
    let n = 0;
    let renamed = 0;
    for (const a of actions) {
      if (a.type !== "create_folder") n++;
      if (a.type === "move_file" && a.newName !== undefined) renamed++;
    }
    const anyRename = options.renameDocuments || options.renameImages || options.renameOthers;
    const description =
      id === "simple"
        ? t("propSimpleDesc", { n })
        : id === "harmonized"
          ? t("propHarmDesc", { n, renamed })
          : t(anyRename ? "propAdvDescRename" : "propAdvDescNoRename", { n });
    return { id, name: t(PROPOSAL_TEXTS[id]), description, actions, folderStructure: getUsedCategories(actions, root) };
  }

  protected language(): "fr" | "en" {
    return this.services.getLanguage() === "en" ? "en" : "fr";
  }
}
