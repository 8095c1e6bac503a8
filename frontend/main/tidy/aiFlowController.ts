// The AI-assisted tidy as a plain controller: its state, the generation number that drops the
// results of cancelled steps, the analysis, the proposals and the run. The world comes in as
// services and the page's side as a small bridge, so every branch runs in tests.
import type { Inventory } from "../../appShell/commands";
import type { TranslateFn, TranslateParams } from "../../appShell/i18n";
import { joinPath } from "../../appShell/paths";
import type { TidyEngine } from "../tidy-engine/engine";
import type { LearnedFolder } from "../tidy-engine/learned";
import type { TidyOptions } from "../tidy-engine/options";
import { isLocalAIError, type DocumentFacts } from "../tidy-engine/readerTypes";
import type { TidyProposal } from "../tidy-engine/records";
import type { ToastAction } from "../kit/Toast";
import { applyRows, mergedFolders, type LibraryMoveNote } from "./aiApply";
import { readInventory, type InventoryRead } from "./aiInventory";
import type { HistoryHolder } from "./historyHolder";
import { tidyOptionsKey } from "./options";
import type { HistoryRecorder } from "./recorder";
import { buildProposalItems, setProposalOverride, toggleKeepExt, type ProposalOverrides } from "./review";
import type { LiveItem } from "./ruleRun";
import type { TidyIo } from "./tidyIo";
import type { TidyItem } from "../shared/tidyItems";
import type { TidyHistoryEntry } from "./types";

export type AiStage = "initial" | "analyzing" | "structure" | "proposals" | "organizing";
export type StructureChoice = "detected" | "choose" | "new";

/** What is kept of the flow while the Tidy page is away. */
export interface AiTidyState {
  zonePath: string;
  stage: AiStage;
  selectedProposal: string;
  detectedStructure: { path: string; folders: string[] } | null;
  structureChoice: StructureChoice;
  chosenStructurePath: string;
  chosenStructureFolders: string[];
  overrides: ProposalOverrides;
  keepNameExts: string[];
  proposals: TidyProposal[];
  proposalsOptionsKey: string;
  fileEntries: TidyItem[];
  lastExecutedActionId: string | null;
  optionsOpen: boolean;
  categoryBefore: string | null;
}

export interface AiFlowView extends AiTidyState {
  on: boolean;
  progress: number;
  label: string;
  generating: boolean;
  consentOpen: boolean;
  /** A run is moving files or putting them back. */
  running: boolean;
  live: { items: LiveItem[]; total: number };
  options: TidyOptions;
}

export type FlowEngine = Pick<TidyEngine, "reset" | "setOrganizationContext" | "analyzeDirectory" | "generateProposals" | "getProposal" | "getFacts">;

export interface AiFlowServices {
  io: TidyIo;
  scanInventory(path: string): Promise<Inventory>;
  pickFolder(title: string): Promise<string | null>;
  openInExplorer(path: string): Promise<unknown>;
  engine: FlowEngine;
  history: HistoryHolder;
  createRecorder(categoryName: string, presetName: string, created: ReadonlySet<string>, history: HistoryHolder): HistoryRecorder;
  recordLibraryMoves(moves: LibraryMoveNote[]): void;
  loadLearned(): LearnedFolder[];
  saveLearned(list: readonly LearnedFolder[]): void;
  learnedFolderPath(destRel: string): string | null;
  upsertLearned(list: readonly LearnedFolder[], facts: DocumentFacts, folder: string, now: number): LearnedFolder[];
  readingChoice(): "on" | "off" | null;
  readingEnabled(): boolean;
  setReading(choice: "on" | "off"): void;
  loadOptions(): TidyOptions;
  saveOptions(options: TidyOptions): void;
  /** The pause between the two inventory reads. */
  delay(ms: number): Promise<void>;
  now(): number;
}

export interface FlowToast {
  title: string;
  description?: string;
  actions?: ToastAction[];
}

/** The page's side, replaced on every render. */
export interface AiFlowPage {
  t: TranslateFn;
  selectedFolder(): { id: string; path: string } | null;
  firstFolderId(): string | null;
  selectFolder(id: string | null): void;
  /** A rule run or an undo of the page is running. */
  pageBusy(): boolean;
  confirmAction(id: string, texts: { title: string; details?: string[]; confirmText?: string }, action: () => void | Promise<void>): void;
  showStatus(text: string, type?: "success" | "error"): void;
  showToast(toast: FlowToast | null): void;
  /** Puts a run back at once: no confirmation and no busy test. */
  rollBack(entry: TidyHistoryEntry): Promise<void>;
  confirmUndo(entry: TidyHistoryEntry, then?: () => void): void;
}

export const REREAD_DELAY_MS = 200;
export const STRUCTURE_NAMES_MAX = 12;

const CLEARED = {
  progress: 0,
  label: "",
  live: { items: [] as LiveItem[], total: 0 },
  detectedStructure: null,
  chosenStructurePath: "",
  chosenStructureFolders: [] as string[],
  overrides: {} as ProposalOverrides,
  keepNameExts: [] as string[],
  proposals: [] as TidyProposal[],
  proposalsOptionsKey: "",
  fileEntries: [] as TidyItem[],
  lastExecutedActionId: null,
};

const SAVED_STAGES: readonly AiStage[] = ["initial", "structure", "proposals"];

export const hasMoves = (p: TidyProposal) => p.actions.some((a) => a.type === "move_file" || a.type === "move_folder");

export class AiTidyFlow {
  private s: AiFlowView;
  private gen = 0;
  private generation: object | null = null;
  /** The options key whose generation failed: not tried again on its own. */
  private failedKey: string | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly services: AiFlowServices,
    public page: AiFlowPage,
  ) {
    this.s = {
      ...CLEARED,
      zonePath: "",
      stage: "initial",
      selectedProposal: "harmonized",
      structureChoice: "detected",
      optionsOpen: false,
      categoryBefore: null,
      on: false,
      generating: false,
      consentOpen: false,
      running: false,
      options: services.loadOptions(),
    };
  }

  get = (): AiFlowView => this.s;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(change: Partial<AiFlowView>): void {
    this.s = { ...this.s, ...change };
    for (const l of this.listeners) l();
    this.trigger();
  }

  private t(key: string, params?: TranslateParams): string {
    return this.page.t(key, params);
  }

  private step(n: number, total: number, label: string): string {
    return this.t("rgStepOf", { n, total, label });
  }

  private current(g: number): boolean {
    return g === this.gen;
  }

  /** Analysing, organising, proposing, or a run still moving or putting back. */
  get working(): boolean {
    const s = this.s;
    return s.stage === "analyzing" || s.stage === "organizing" || s.generating || s.running;
  }

  isBusy(): boolean {
    return this.working || this.page.pageBusy();
  }

  targetRoot(): string {
    const s = this.s;
    return s.structureChoice === "choose" && s.chosenStructurePath ? s.chosenStructurePath : s.zonePath;
  }

  // --- entering and leaving ---

  enterAiTidy(): void {
    if (this.isBusy() || this.s.on) return;
    const selected = this.page.selectedFolder();
    this.gen++;
    this.failedKey = null;
    this.set({
      ...CLEARED,
      on: true,
      stage: "initial",
      zonePath: selected?.path ?? "",
      categoryBefore: selected?.id ?? null,
      selectedProposal: "harmonized",
      structureChoice: "detected",
    });
    this.page.selectFolder(null);
  }

  leaveAiTidy(): void {
    this.gen++;
    this.failedKey = null;
    const back = this.s.categoryBefore ?? this.page.firstFolderId();
    this.generation = null;
    this.set({ ...CLEARED, on: false, stage: "initial", categoryBefore: null, generating: false, consentOpen: false });
    this.services.engine.reset();
    if (back) this.page.selectFolder(back);
  }

  /** After the flow's own run was undone: back to the start with the same folder. */
  resetAiRun(): void {
    this.gen++;
    this.failedKey = null;
    this.generation = null;
    this.set({ ...CLEARED, stage: "initial", selectedProposal: "harmonized", structureChoice: "detected", generating: false });
    this.services.engine.reset();
  }

  /** The busy handle's stop: a run in progress stops and puts back what it moved. */
  stopAndRestore(): void {
    if (this.s.running || this.s.stage === "organizing") this.gen++;
  }

  /** The state kept while the page is away; none while busy or between steps. */
  savable(): AiTidyState | null {
    const s = this.s;
    if (!s.on || this.isBusy() || !SAVED_STAGES.includes(s.stage)) return null;
    const { zonePath, stage, selectedProposal, detectedStructure, structureChoice, chosenStructurePath, chosenStructureFolders } = s;
    const { overrides, keepNameExts, proposals, proposalsOptionsKey, fileEntries, lastExecutedActionId, optionsOpen, categoryBefore } = s;
    return {
      zonePath,
      stage,
      selectedProposal,
      detectedStructure,
      structureChoice,
      chosenStructurePath,
      chosenStructureFolders,
      overrides,
      keepNameExts,
      proposals,
      proposalsOptionsKey,
      fileEntries,
      lastExecutedActionId,
      optionsOpen,
      categoryBefore,
    };
  }

  restore(state: AiTidyState): void {
    this.set({ ...state, on: true, progress: 0, label: "" });
    this.page.selectFolder(null);
  }

  // --- small edits ---

  async pickZone(): Promise<void> {
    try {
      const picked = await this.services.pickFolder(this.t("rgPickAnalyzeTitle"));
      if (typeof picked === "string" && picked) this.set({ zonePath: picked });
    } catch {
      // A picker that fails leaves the folder as it was.
    }
  }

  async pickReferenceFolder(): Promise<void> {
    try {
      const picked = await this.services.pickFolder(this.t("rgPickFolder"));
      if (typeof picked !== "string" || !picked) return;
      const names: string[] = [];
      for (const entry of (await this.services.io.readDir(picked)).slice(0, STRUCTURE_NAMES_MAX)) {
        const name = entry.name.trim();
        if (!name) continue;
        try {
          if ((await this.services.io.stat(joinPath(picked, entry.name))).isDirectory) names.push(name);
        } catch {
          // An entry that cannot be read is left out.
        }
      }
      const changed = picked !== this.s.chosenStructurePath ? this.structureChanged() : {};
      this.set({ chosenStructurePath: picked, chosenStructureFolders: names, ...changed });
    } catch {
      // A picker or a listing that fails leaves the choice as it was.
    }
  }

  setStructureChoice = (structureChoice: StructureChoice) => {
    if (structureChoice !== this.s.structureChoice) this.set({ structureChoice, ...this.structureChanged() });
  };

  /** Proposals made for another structure are made again, and edits made on them go with them. */
  private structureChanged(): Partial<AiFlowView> {
    return this.s.proposals.length > 0 || this.s.proposalsOptionsKey ? { proposals: [], proposalsOptionsKey: "", overrides: {}, keepNameExts: [] } : {};
  }

  /** The stepper's way back, without analysing again: 2 is the structure choice, 1 the folder. */
  canGoBackTo(step: number): boolean {
    const s = this.s;
    if (!s.on || this.isBusy() || s.lastExecutedActionId) return false;
    if (step === 1) return s.stage === "structure" || s.stage === "proposals";
    return step === 2 && s.stage === "proposals";
  }

  goBackTo(step: number): void {
    if (!this.canGoBackTo(step)) return;
    if (step === 1) this.resetAiRun();
    else this.set({ stage: "structure" });
  }
  selectProposal = (selectedProposal: string) => this.set({ selectedProposal });
  setOptionsOpen = (optionsOpen: boolean) => this.set({ optionsOpen });

  updateTidyOptions = (options: TidyOptions): void => {
    this.services.saveOptions(options);
    this.set({ options });
  };

  toggleExcluded = (paths: string[], excluded: boolean) =>
    this.set({ overrides: setProposalOverride(this.s.overrides, "", { kind: "exclude", paths, excluded }) });
  rename = (path: string, name?: string | null) => this.set({ overrides: setProposalOverride(this.s.overrides, path, { kind: "name", name }) });
  move = (path: string, destRel?: string) => this.set({ overrides: setProposalOverride(this.s.overrides, path, { kind: "move", destRel }) });
  toggleKeepExt = (ext: string) => this.set({ keepNameExts: toggleKeepExt(this.s.keepNameExts, ext) });

  openFolder(): void {
    this.services.openInExplorer(this.targetRoot()).catch((error) => this.page.showStatus(this.t("rgOpenFolderError", { error: String(error) }), "error"));
  }

  // --- the main button and the consent ---

  mainAction(): void {
    if (this.isBusy()) return;
    const s = this.s;
    if (s.stage === "initial") {
      if (!s.zonePath) return;
      if (this.services.readingChoice() === null) this.set({ consentOpen: true });
      else void this.analyzeZone();
    } else if (s.stage === "structure") {
      if (s.structureChoice === "choose" && !s.chosenStructurePath) return;
      this.set({ stage: "proposals" });
    } else if (s.stage === "proposals" && s.lastExecutedActionId) {
      const entry = this.services.history.get().find((e) => e.id === s.lastExecutedActionId);
      if (entry?.canUndo) this.page.confirmUndo(entry, () => this.resetAiRun());
    } else if (s.stage === "proposals") {
      if (s.proposals.length > 0 && !s.proposals.some(hasMoves)) return;
      this.page.confirmAction(
        "ai-organize",
        { title: this.t("cfAITitle"), details: [this.t("cfAIMove"), this.t("cfSafe")], confirmText: this.t("cfRangerOk") },
        () => this.applyTidyProposal(),
      );
    }
  }

  answerConsent(answer: "on" | "off" | null): void {
    this.set({ consentOpen: false });
    if (answer === null) return;
    this.services.setReading(answer);
    void this.analyzeZone();
  }

  // --- the analysis ---

  async analyzeZone(): Promise<void> {
    if (this.isBusy() || !this.s.zonePath) return;
    const g = ++this.gen;
    const zone = this.s.zonePath;
    const reading = this.services.readingEnabled();
    const steps = reading ? 3 : 2;
    this.failedKey = null;
    this.set({ stage: "analyzing", lastExecutedActionId: null, overrides: {}, keepNameExts: [], progress: 0, label: this.step(1, steps, this.t("rgInventory")) });

    let first: InventoryRead;
    try {
      const { io, scanInventory } = this.services;
      const services = { scanInventory, readDir: (p: string) => io.readDir(p), stat: (p: string) => io.stat(p) };
      this.set({ progress: 10 });
      first = await readInventory(zone, services, () => this.current(g));
      if (!this.current(g)) return;
      this.set({ label: this.step(1, steps, this.t("rgReadChecking", { n: first.total })), progress: 20 });
      await this.services.delay(REREAD_DELAY_MS);
      if (!this.current(g)) return;
      const second = await readInventory(zone, services, () => this.current(g));
      if (!this.current(g)) return;
      if (second.total !== first.total || second.files !== first.files || second.folders !== first.folders) throw new Error("INVENTORY_UNSTABLE");
      if (first.items.length === 0) throw new Error("INVENTORY_EMPTY");
      this.set({ label: this.step(1, steps, this.t("rgReadDone", { total: first.total, files: first.files, folders: first.folders })), progress: 40 });
      this.set({ progress: 50, fileEntries: first.items });
    } catch (error) {
      console.error("Erreur inventaire:", error);
      if (!this.current(g)) return;
      const text = error instanceof Error ? error.message : "";
      const key = text === "INVENTORY_EMPTY" ? "rgReadEmpty" : text === "INVENTORY_UNSTABLE" ? "rgReadUnstable" : "rgReadFailed";
      this.page.showStatus(this.t(key), "error");
      this.set({ stage: "initial", label: "", progress: 0 });
      return;
    }

    const live = (f: () => void) => () => this.current(g) && f();
    try {
      const { engine } = this.services;
      engine.reset();
      engine.setOrganizationContext({ basePath: zone, structureChoice: "new", constraints: [] });
      this.set({ progress: 60, label: reading ? this.step(2, steps, this.t("rgPhaseReading")) : this.step(steps, steps, this.t("rgPhaseAI")) });
      const result = await engine.analyzeDirectory(first.items, zone, {
        readContent: reading,
        isCancelled: () => !this.current(g),
        onExtractProgress: (done, total) =>
          live(() => this.set({ label: this.step(2, steps, this.t("rgOpeningDocs", { done, total })), progress: 60 + Math.round((done / Math.max(total, 1)) * 8) }))(),
        onImageProgress: (done, total) => live(() => done < total && this.set({ label: this.step(2, steps, this.t("rgReadingImages", { done, total })) }))(),
        onStartingAI: live(() => this.set({ label: this.step(2, steps, this.t("rgStartingAI")) })),
        onConsolidating: live(() => this.set({ label: this.step(2, steps, this.t("rgConsolidating")), progress: 88 })),
        onContentProgress: (done, total, remaining) =>
          live(() => {
            const eta =
              remaining === null ? "" : ` · ${remaining < 60000 ? this.t("rgEtaUnderMin") : this.t("rgEtaMin", { n: Math.ceil(remaining / 60000) })}`;
            const label = done < total ? this.step(2, steps, this.t("rgReadingDocs", { done, total })) + eta : this.step(steps, steps, this.t("rgPhaseAI"));
            this.set({ label, progress: 68 + Math.round((done / Math.max(total, 1)) * 20) });
          })(),
      });
      if (!this.current(g)) return;
      this.set({ progress: 90 });
      const names = [...new Set(result.existingFolders)];
      if (result.existingFolders.length >= 3 && result.structureDetected) {
        this.set({ detectedStructure: { path: zone, folders: names.slice(0, STRUCTURE_NAMES_MAX) }, structureChoice: "detected", stage: "structure", progress: 100 });
      } else {
        this.set({ detectedStructure: null, structureChoice: "new", stage: "proposals", progress: 100 });
      }
    } catch (error) {
      if (!this.current(g)) return;
      this.set({ stage: "initial", label: "", progress: 0 });
      if (isLocalAIError(error)) {
        // Reading was turned off from the install dialog: the analysis goes on without it.
        if (reading && !this.services.readingEnabled()) void this.analyzeZone();
        return;
      }
      console.error("Erreur analyse:", error);
      this.page.showStatus(this.t("rgAnalyzeFailed", { error: String(error) }), "error");
    }
  }

  // --- the proposals ---

  /** Makes the proposals again whenever they are missing or made with other options. */
  private trigger(): void {
    const s = this.s;
    if (!s.on || s.stage !== "proposals" || s.generating || s.running || !s.zonePath || s.fileEntries.length === 0) return;
    const key = tidyOptionsKey(s.options);
    // The key is set only by a generation that ended well, so an empty answer is not asked again.
    if (s.proposalsOptionsKey === key || this.failedKey === key) return;
    void this.generateTidyProposals();
  }

  async generateTidyProposals(given?: number): Promise<void> {
    const s = this.s;
    if (!s.zonePath || s.fileEntries.length === 0 || s.generating) return;
    const g = given ?? ++this.gen;
    const mine = {};
    this.generation = mine;
    const key = tidyOptionsKey(s.options);
    this.set({ generating: true, progress: 0, label: this.t("rgGenProposals") });
    try {
      const { engine } = this.services;
      const choose = s.structureChoice === "choose";
      engine.setOrganizationContext({
        basePath: s.zonePath,
        structureChoice: s.structureChoice,
        referencePath: choose ? s.chosenStructurePath : undefined,
        referenceFolders: choose ? s.chosenStructureFolders : s.structureChoice === "detected" ? s.detectedStructure?.folders : undefined,
        constraints: [],
      });
      if (!this.current(g)) return;
      this.set({ progress: 30 });
      const proposals = await engine.generateProposals(s.fileEntries, s.options, (done, total) => {
        if (!this.current(g)) return;
        const label = total > 0 ? this.t("rgPrepDuplicates", { done, total }) : this.t("rgGenProposals");
        this.set({ label, progress: 30 + Math.round((done / Math.max(total, 1)) * 65) });
      });
      if (this.current(g)) {
        this.failedKey = null;
        this.set({ proposals, proposalsOptionsKey: key, progress: 100 });
      }
    } catch (error) {
      if (this.current(g)) this.failedKey = key;
      if (!isLocalAIError(error)) {
        console.error("Erreur génération propositions IA:", error);
        if (this.current(g)) this.page.showStatus(this.t("rgGenProposalsError", { error: String(error) }), "error");
      }
    } finally {
      const change: Partial<AiFlowView> = this.current(g) ? { label: "", progress: 0 } : {};
      if (this.generation === mine) {
        this.generation = null;
        change.generating = false;
      }
      this.set(change);
    }
  }

  // --- the run ---

  async applyTidyProposal(): Promise<void> {
    if (this.isBusy() || this.s.stage !== "proposals" || this.s.lastExecutedActionId) return;
    const g = ++this.gen;
    const { services, page } = this;
    const { io, engine } = services;
    this.set({ stage: "organizing", running: true, progress: 0, label: this.t("rgPreparing") });
    let recorder: HistoryRecorder | null = null;
    let rollBack: TidyHistoryEntry | null = null;
    const backToProposals = () => this.s.stage === "organizing" && this.set({ stage: "proposals" });
    try {
      if (this.s.proposals.length === 0 || this.s.proposalsOptionsKey !== tidyOptionsKey(this.s.options)) {
        await this.generateTidyProposals(g);
        if (!this.current(g)) return void backToProposals();
      }
      const s = this.s;
      const chosen = s.proposals.find((p) => p.id === s.selectedProposal) ?? engine.getProposal(s.selectedProposal) ?? null;
      if (!chosen) {
        backToProposals();
        return page.showStatus(this.t("rgGenProposalsError"), "error");
      }
      const zone = s.zonePath;
      const root = this.targetRoot();
      const rows = buildProposalItems(chosen.actions, root, s.overrides, new Set(s.keepNameExts));
      const kept = rows.filter((r) => !r.excluded);
      if (kept.length === 0) {
        backToProposals();
        return page.showStatus(this.t(rows.length === 0 ? "rgNothingToMove" : "rgNothingSelected"), "error");
      }
      const created = new Set<string>();
      recorder = services.createRecorder("Vantry AI", chosen.name, created, services.history);
      const offered = new Set(buildProposalItems(chosen.actions, root, {}, new Set()).map((r) => r.destRel));
      let liveItems: LiveItem[] = kept.map((r) => ({ name: r.originalName, path: r.fromPath, isDir: r.isDir }));
      this.set({ live: { items: liveItems, total: kept.length } });
      const outcome = await applyRows(
        { rows, zone, targetRoot: root, offeredFolders: offered, learned: services.loadLearned() },
        {
          io,
          recorder,
          created,
          getFacts: (path) => engine.getFacts(path),
          learnedFolderPath: services.learnedFolderPath,
          upsertLearned: services.upsertLearned,
          isCurrent: () => this.current(g),
          now: services.now,
          onFolder: (done, total) =>
            this.set({ label: this.step(1, 2, this.t("rgPhaseFolders", { done, total })), progress: Math.round((done / Math.max(total, 1)) * 10) }),
          onRows: (sources, done, total) => {
            const gone = new Set(sources);
            liveItems = liveItems.filter((i) => !gone.has(i.path));
            this.set({
              label: this.step(2, 2, this.t("rgMovingCount", { done, total })),
              progress: 10 + Math.round((done / Math.max(total, 1)) * 90),
              live: { items: liveItems, total },
            });
          },
        },
      );
      if (outcome.cancelled) {
        rollBack = recorder.finish();
        return void backToProposals();
      }
      for (const folder of mergedFolders(kept, zone)) await io.removeDirIfEmpty(folder).catch(() => false);
      const entry = recorder.finish();
      this.set({ stage: "proposals" });
      if (!entry) return page.showStatus(this.t("rgNothingMoved"), "error");
      this.set({ lastExecutedActionId: entry.id });
      try {
        services.recordLibraryMoves(outcome.libraryMoves);
      } catch (error) {
        console.error("Erreur bibliothèque:", error);
      }
      if (outcome.learnedChanged) services.saveLearned(outcome.learned);
      page.showToast({
        title: this.t("rgDone"),
        description:
          outcome.failed > 0 ? this.t("rgDoneWithErrors", { n: outcome.moved, errors: outcome.failed }) : this.t("rgDoneCount", { n: outcome.moved }),
        actions: [
          { label: this.t("cancel"), variant: "primary", onClick: () => page.confirmUndo(entry, () => this.resetAiRun()) },
          { label: this.t("close"), variant: "secondary", onClick: () => page.showToast(null) },
        ],
      });
      this.set({ progress: 100 });
    } catch (error) {
      console.error("Erreur rangement:", error);
      const entry = recorder?.finish() ?? null;
      if (entry && !this.current(g)) rollBack = entry;
      else if (entry) this.set({ lastExecutedActionId: entry.id });
      backToProposals();
      page.showStatus(this.t("rgError", { error: String(error) }), "error");
    } finally {
      recorder?.finish();
      // The run stays busy until its roll-back has begun, so nothing reads it as idle in between.
      if (rollBack) await page.rollBack(rollBack).catch((error) => console.error("Erreur annulation:", error));
      const end: Partial<AiFlowView> = { running: false };
      if (this.current(g)) Object.assign(end, { label: "", progress: 0, live: { items: [], total: 0 } });
      this.set(end);
    }
  }
}
