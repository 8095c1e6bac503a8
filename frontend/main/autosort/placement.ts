// Auto-sort's reading zones: each new document is read and analysed by rules, the model checks
// only what the rules leave uncertain about the client or the type, and the document goes to
// its client's folder; whatever stays in doubt goes to the review queue.
import { makeId } from "../../appShell";
import { commands, type Excerpt } from "../../appShell/commands";
import { analyzeDocument, type DocumentAnalysis } from "../analysis/analyze";
import { callAI } from "../ai/aiClient";
import { getLocalAIStatus, isLocalAIReady } from "../ai/localAI";
import { fileExtension } from "../tidy";
import { askModelCheck, candidateTypes, reconcileAICheck, type AskModel } from "./aiCheck";
import type { AutoSortEntry } from "./config";
import { destinationRootOf, placeDocument, realPlacementWorld, subfolderByOf, type PlacementWorld } from "./placeDocument";
import type { PlannedMove, ZoneFile } from "./planner";
import type { ReviewItem } from "./reviewQueue";
import type { DocumentPlacement } from "./runtime";
import { applyAutoSortMoves } from "./mover";
import type { TidyHistoryEntry } from "../tidy";

export const DOCUMENT_KINDS: ReadonlySet<string> = new Set([
  "pdf", "doc", "docx", "odt", "rtf", "txt", "md", "xls", "xlsx", "ods", "csv", "ppt", "pptx", "odp",
]);
export const IMAGE_KINDS: ReadonlySet<string> = new Set(["jpg", "jpeg", "png", "bmp", "tif", "tiff"]);
export const EXCERPT_CHARS = 2000;
export const MAX_CHECKS = 12;
// A check that never answers (a server that hangs) must not hold every later batch.
const CHECK_DEADLINE_MS = 120_000;
const SCREENSHOT_NAME = /capture|screenshot|screen shot|snip/i;
const CHECKABLE: ReadonlySet<string> = new Set(["unknown_type", "uncertain_client"]);

export interface ClassifyWorld extends PlacementWorld {
  extract(paths: string[]): Promise<Excerpt[]>;
  /** Whether the model is installed; it is never installed from here. */
  modelReady(): Promise<boolean>;
  ask: AskModel;
  now(): number;
}

async function askWithDeadline(options: Parameters<AskModel>[0]): ReturnType<AskModel> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), CHECK_DEADLINE_MS);
  try {
    return await callAI({ ...options, signal: controller.signal });
  } finally {
    clearTimeout(timer);
  }
}

export const realClassifyWorld: ClassifyWorld = {
  ...realPlacementWorld,
  extract: (paths) => commands.extract_text_excerpts({ paths, maxChars: EXCERPT_CHARS, ocr: true }),
  modelReady: async () => isLocalAIReady(await getLocalAIStatus().catch(() => null)),
  ask: askWithDeadline,
  now: () => Date.now(),
};

interface Reading {
  text: string;
  photo: boolean;
  photographed: boolean;
}

/** Each asked path's text and photo marks, read with one command call. */
export async function readExcerpts(files: readonly ZoneFile[], world: Pick<ClassifyWorld, "extract">): Promise<Map<string, Reading>> {
  const out = new Map<string, Reading>();
  const asked = new Map(files.map((f) => [f.path, f]));
  let excerpts: Excerpt[] = [];
  try {
    excerpts = files.length > 0 ? await world.extract(files.map((f) => f.path)) : [];
  } catch (error) {
    console.error("[Rangement auto] Lecture des documents impossible :", error);
  }
  for (const e of Array.isArray(excerpts) ? excerpts : []) {
    const file = e && asked.get(e.path);
    if (!file) continue;
    const photo = e.photo === true;
    out.set(e.path, {
      text: typeof e.text === "string" ? e.text : "",
      photo,
      photographed: photo && e.docLike === true && IMAGE_KINDS.has(fileExtension(file.name)) && !SCREENSHOT_NAME.test(file.name),
    });
  }
  return out;
}

export interface ClassifyResult {
  moves: PlannedMove[];
  review: ReviewItem[];
}

/** The moves and review items of a batch of a reading zone; nothing for other zones. */
export async function classifyBatch(
  files: readonly ZoneFile[],
  entry: AutoSortEntry,
  options: { ai: boolean },
  world: ClassifyWorld = realClassifyWorld,
): Promise<ClassifyResult> {
  const result: ClassifyResult = { moves: [], review: [] };
  const root = destinationRootOf(entry);
  if (!root || entry.preset.reading?.enabled !== true) return result;
  const start = world.now();
  const kept = files.filter((f) => {
    const extension = fileExtension(f.name);
    return DOCUMENT_KINDS.has(extension) || IMAGE_KINDS.has(extension);
  });
  if (kept.length === 0) return result;

  const [readings, clients] = await Promise.all([readExcerpts(kept, world), world.listClients(root)]);
  const extractMs = world.now() - start;
  const typeRequired = subfolderByOf(entry) !== "none";
  let analyzeMs = 0;
  let aiMs = 0;
  let checks = 0;
  let model: Promise<boolean> | null = null;

  for (const file of kept) {
    const reading = readings.get(file.path);
    const text = reading?.text ?? "";
    const image = IMAGE_KINDS.has(fileExtension(file.name));
    const photographed = image && reading?.photographed === true;
    const analysisStart = world.now();
    let analysis: DocumentAnalysis = analyzeDocument(text, { knownNames: clients, photo: reading?.photo === true });
    analyzeMs += world.now() - analysisStart;
    const reasons0 = analysis.review.reasons;
    if (reasons0.includes("unreadable") && fileExtension(file.name) !== "pdf" && !photographed) continue;

    let reasons: string[] = [...reasons0];
    let suggested = analysis.client.best?.name;
    let settled = analysis.review.needed ? undefined : analysis.client.best?.name;

    const checkable = reasons.length > 0 && reasons.every((r) => CHECKABLE.has(r));
    if (!settled && options.ai && clients.length > 0 && checks < MAX_CHECKS && checkable) {
      model ??= world.modelReady().catch(() => false);
      if (await model) {
        checks++;
        const aiStart = world.now();
        const answer = await askModelCheck(world.ask, text, clients, candidateTypes(analysis));
        aiMs += world.now() - aiStart;
        const decision = reconcileAICheck(answer, analysis, text, clients, typeRequired);
        if (decision.decision === "move") {
          settled = decision.client;
          analysis = decision.analysis;
        } else {
          reasons = decision.reasons;
          if (decision.suggestedClient) suggested = decision.suggestedClient;
        }
      }
    }

    if (image && !settled && !photographed) continue;
    if (settled) {
      const move = await placeDocument(file, analysis, entry, settled, world);
      if (move) {
        result.moves.push(move);
        continue;
      }
    }
    result.review.push({
      id: makeId(),
      categoryId: entry.categoryId,
      path: file.path,
      fileName: file.name,
      reasons: reasons.length > 0 ? reasons : ["no_client"],
      ...(suggested ? { suggestedClient: suggested } : {}),
      createdAt: world.now(),
    });
  }

  console.info("[Rangement auto] Durées :", {
    files: kept.length,
    extractMs: Math.round(extractMs),
    analyzeMs: Math.round(analyzeMs),
    aiMs: Math.round(aiMs),
    aiDocs: checks,
    totalMs: Math.round(world.now() - start),
  });
  return result;
}

/** What the runtime is handed for its reading zones. */
export const placeDocuments: DocumentPlacement = async (files, entry, { aiAllowed }) => {
  const { moves, review } = await classifyBatch(files, entry, { ai: aiAllowed });
  return { moves, reviewItems: review };
};

/** The review dialog's sort: the file read again, placed for the client the user chose, moved as a run. */
export async function sortReviewedFile(
  item: Pick<ReviewItem, "path" | "fileName">,
  entry: AutoSortEntry,
  client: string,
  world: Pick<ClassifyWorld, "extract"> & PlacementWorld = realClassifyWorld,
  apply: typeof applyAutoSortMoves = applyAutoSortMoves,
): Promise<TidyHistoryEntry | null> {
  const file = { path: item.path, name: item.fileName };
  const reading = (await readExcerpts([file], world)).get(item.path);
  const move = await placeDocument(file, analyzeDocument(reading?.text ?? ""), entry, client, world);
  return move ? apply([move], entry) : null;
}
