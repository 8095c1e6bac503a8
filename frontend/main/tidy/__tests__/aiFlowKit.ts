// A flow controller over an in-memory folder tree, a stub engine and a recording page.
import type { Inventory, InventoryEntry } from "../../../appShell/commands";
import { LocalAIError } from "../../ai/errors";
import { DEFAULT_TIDY_OPTIONS, type TidyOptions } from "../../tidy-engine/options";
import { learnedFolderPath, upsertLearnedFolder, type LearnedFolder } from "../../tidy-engine/learned";
import type { AnalysisOptions, AnalysisResult, OrganizationContext, TidyAction, TidyProposal } from "../../tidy-engine/records";
import type { DocumentFacts } from "../../tidy-engine/readerTypes";
import { AiTidyFlow, type AiFlowServices, type FlowEngine, type FlowToast } from "../aiFlowController";
import { createHistoryHolder } from "../historyHolder";
import { createHistoryRecorder } from "../recorder";
import type { TidyItem } from "../../shared/tidyItems";
import type { TidyHistoryEntry } from "../types";
import { undoEntry } from "../undo";
import { MemoryIo } from "./memoryIo";

export { LocalAIError };

/** Every entry below `zone` as the native inventory lists it. */
export function inventoryOf(io: MemoryIo, zone: string): Inventory {
  const entries: InventoryEntry[] = [];
  for (const [path, node] of io.nodes) {
    if (!path.startsWith(`${zone}/`)) continue;
    const name = path.slice(path.lastIndexOf("/") + 1);
    const isDir = node.kind === "dir";
    const dot = name.lastIndexOf(".");
    entries.push({ name, path, is_dir: isDir, extension: !isDir && dot > 0 ? name.slice(dot + 1) : null, size: 1, modifiedAt: 1_700_000_000 });
  }
  const folders = entries.filter((e) => e.is_dir).length;
  return { entries, total_elements: entries.length, files: entries.length - folders, folders, truncated: false };
}

export const move = (from: string, to: string, extra: Partial<TidyAction> = {}): TidyAction => ({
  type: "move_file",
  from,
  to,
  fileName: from.slice(from.lastIndexOf("/") + 1),
  ...extra,
});

export const proposal = (id: TidyProposal["id"], actions: TidyAction[]): TidyProposal => ({
  id,
  name: `P-${id}`,
  description: "",
  actions,
  folderStructure: [],
});

export class StubEngine {
  resets = 0;
  contexts: (OrganizationContext | null)[] = [];
  analyses: { items: readonly TidyItem[]; options: AnalysisOptions }[] = [];
  generations = 0;
  analyze: (items: readonly TidyItem[], options: AnalysisOptions) => Promise<AnalysisResult> = async (items) => {
    const existingFolders = items.filter((i) => i.isDir).map((i) => i.name);
    return { existingFolders, structureDetected: existingFolders.length >= 3 };
  };
  propose: (options: TidyOptions) => Promise<TidyProposal[]> = async () => this.proposals;
  proposals: TidyProposal[] = [];
  facts = new Map<string, DocumentFacts>();

  reset() {
    this.resets++;
  }
  setOrganizationContext(context: OrganizationContext | null) {
    this.contexts.push(context);
  }
  analyzeDirectory(items: readonly TidyItem[], _base: string, options: AnalysisOptions = {}) {
    this.analyses.push({ items, options });
    return this.analyze(items, options);
  }
  async generateProposals(_items: readonly TidyItem[], options?: Partial<TidyOptions> | null) {
    this.generations++;
    return this.propose({ ...DEFAULT_TIDY_OPTIONS, ...options });
  }
  getProposal(id: string) {
    return this.proposals.find((p) => p.id === id) ?? null;
  }
  getFacts(path: string) {
    return this.facts.get(path);
  }
}

export interface Recorded {
  status: [string, string | undefined][];
  toasts: (FlowToast | null)[];
  confirms: string[];
  selected: (string | null)[];
  library: unknown[][];
  learned: LearnedFolder[][];
  rollBacks: TidyHistoryEntry[];
}

export const t = (key: string, params?: Readonly<Record<string, string | number>>) => (params ? `${key}${JSON.stringify(params)}` : key);

export function makeFlow(tree: Record<string, string | null>, opts: { zone?: string; reading?: "on" | "off" | null; scan?: (path: string) => Promise<Inventory> } = {}) {
  const io = new MemoryIo(tree);
  const zone = opts.zone ?? "/z";
  const engine = new StubEngine();
  const history = createHistoryHolder();
  const rec: Recorded = { status: [], toasts: [], confirms: [], selected: [], library: [], learned: [], rollBacks: [] };
  let reading = opts.reading === undefined ? "on" : opts.reading;
  let pageBusy = false;
  const state = { options: { ...DEFAULT_TIDY_OPTIONS } as TidyOptions, scans: 0, opened: [] as string[] };
  const services: AiFlowServices = {
    io,
    scanInventory: async (path) => {
      state.scans++;
      if (opts.scan) return opts.scan(path);
      if (io.nodes.get(path)?.kind !== "dir") throw `Le chemin n'existe pas: ${path}`;
      return inventoryOf(io, path);
    },
    pickFolder: async () => zone,
    openInExplorer: async (path) => state.opened.push(path),
    engine: engine as unknown as FlowEngine,
    history,
    createRecorder: (c, p, created, h) => createHistoryRecorder(c, p, created, h),
    recordLibraryMoves: (moves) => rec.library.push(moves),
    loadLearned: () => [],
    saveLearned: (list) => rec.learned.push([...list]),
    learnedFolderPath,
    upsertLearned: upsertLearnedFolder,
    readingChoice: () => reading,
    readingEnabled: () => reading !== "off",
    setReading: (choice) => (reading = choice),
    loadOptions: () => state.options,
    saveOptions: (o) => (state.options = o),
    delay: (ms) => new Promise((r) => setTimeout(r, ms)),
    now: () => 1_700_000_000_000,
  };
  const flow = new AiTidyFlow(services, {
    t,
    selectedFolder: () => ({ id: "downloads", path: zone }),
    firstFolderId: () => "downloads",
    selectFolder: (id) => rec.selected.push(id),
    pageBusy: () => pageBusy,
    confirmAction: (id, _texts, action) => {
      rec.confirms.push(id);
      void action();
    },
    showStatus: (text, type) => rec.status.push([text, type]),
    showToast: (toast) => rec.toasts.push(toast),
    rollBack: async (entry) => {
      rec.rollBacks.push(entry);
      pageBusy = true;
      try {
        await undoEntry(entry, { io, history, onLive: () => undefined, onProgress: () => undefined });
      } finally {
        pageBusy = false;
      }
    },
    confirmUndo: (entry, then) => {
      void undoEntry(entry, { io, history, onLive: () => undefined, onProgress: () => undefined }).then(() => then?.());
    },
  });
  return { io, engine, history, rec, flow, services, state, setBusy: (b: boolean) => (pageBusy = b) };
}

/** Lets every pending promise and timer run (fake timers). */
export async function settle(vi: { advanceTimersByTimeAsync(ms: number): Promise<unknown> }, ms = 1000): Promise<void> {
  for (let i = 0; i < 5; i++) await vi.advanceTimersByTimeAsync(ms / 5);
}
