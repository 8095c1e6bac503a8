// The model step of the reading: the queued excerpts asked of the local model (4 at most in
// flight, stopping after 8 failures in a row), a second look with a longer excerpt at what it
// was unsure of, and what of its answers is kept.
import { type LocalAiStatus } from "../../appShell/commands";
import { runWithLimit, type ContentInfo, type ReadingRequest } from "../analysis/facts";
import { buildDocumentPrompt, mergeAIAnswer } from "./documentRequest";
import { LocalAIError } from "./errors";
import { ensureLocalAI, getLocalAIStatus } from "./localAI";
import { toEntry } from "./readingCache";
import { SCAN_PLACEHOLDER, type Queued } from "./readingRules";
import { saveReadingStats, type ContentCache, type ReadingStats } from "./readingStore";
import { dropCutWord, extractTextsInBatches, redactForAI } from "./readingText";

const IMAGE_DOC_TYPES: ReadonlySet<string> = new Set(["facture", "devis", "contrat", "administratif", "courrier"]);
const SECOND_LOOK_CHARS = 1200;
const SECOND_LOOK_MIN = 270;
const SECOND_LOOK_GAIN = 40;
const IN_FLIGHT = 4;
const MAX_FAILURES = 8;
const KNOWN_FOLDERS = 25;

/** Both passes share the known folders (offered to the model) and the failure count. */
interface ModelRun {
  known: string[];
  failures: number;
  stop: () => boolean;
}

function addFolder(known: string[], folder: string | undefined) {
  if (folder && !known.includes(folder)) known.push(folder);
}

/** Folders already decided in this reading first, then those of earlier readings. */
function knownFolders(results: Map<string, ContentInfo>, cache: ContentCache): string[] {
  const known: string[] = [];
  for (const info of results.values()) addFolder(known, info.folder);
  for (const entry of Object.values(cache.e)) {
    if (known.length >= KNOWN_FOLDERS) break;
    addFolder(known, entry.f);
  }
  return known;
}

async function askAll(
  items: readonly Queued[],
  prompt: string,
  run: ModelRun,
  failureLabel: string,
  onAnswer: (item: Queued, info: ContentInfo) => void,
  afterEach?: () => void,
): Promise<void> {
  await runWithLimit(items, IN_FLIGHT, async (item) => {
    try {
      const info = await mergeAIAnswer(item, prompt, run.known);
      if (info) {
        onAnswer(item, info);
        addFolder(run.known, info.folder);
        run.failures = 0;
      } else run.failures++;
    } catch (error) {
      if (error instanceof LocalAIError) throw error;
      console.warn(failureLabel, error);
      run.failures++;
    }
    afterEach?.();
  }, run.stop);
}

export interface ModelOutcome {
  answers: Map<Queued, ContentInfo>;
  /** Documents the first pass finished with, answered or not. */
  done: number;
  start: number;
}

export async function askModel(
  queued: readonly Queued[],
  request: ReadingRequest,
  language: string,
  results: Map<string, ContentInfo>,
  cache: ContentCache,
  cancelled: () => boolean,
): Promise<ModelOutcome> {
  const planned = queued.length;
  const run: ModelRun = { known: knownFolders(results, cache), failures: 0, stop: () => cancelled() || run.failures >= MAX_FAILURES };
  const answers = new Map<Queued, ContentInfo>();
  const secondLook: Queued[] = [];
  let done = 0;
  const start = Date.now();
  request.onStartingAI?.();
  await ensureLocalAI("reading");
  request.onProgress?.(0, planned, null);

  await askAll(
    queued,
    buildDocumentPrompt(language, false),
    run,
    "Document non analysé:",
    (item, info) => {
      answers.set(item, info);
      if (info.sure === false && item.excerpt.length >= SECOND_LOOK_MIN) secondLook.push(item);
    },
    () => {
      done++;
      const elapsed = Date.now() - start;
      const eta = done >= Math.min(8, planned) && done < planned ? Math.round((elapsed / done) * (planned - done)) : null;
      request.onProgress?.(Math.min(done, planned), planned, eta);
    },
  );

  if (secondLook.length > 0 && !run.stop()) {
    const longer = await extractTextsInBatches(secondLook.map((q) => q.path), SECOND_LOOK_CHARS, cancelled, { chunk: 12 });
    const again: Queued[] = [];
    for (const item of secondLook) {
      const text = longer.get(item.path);
      if (!text) continue;
      const excerpt = redactForAI(dropCutWord(text, SECOND_LOOK_CHARS)).trim();
      if (excerpt.length > item.excerpt.length + SECOND_LOOK_GAIN) again.push({ ...item, excerpt });
    }
    await askAll(again, buildDocumentPrompt(language, true), run, "Document approfondi non analysé:", (item, info) => {
      const first = queued.find((q) => q.path === item.path);
      if (first) answers.set(first, info);
    });
  }
  return { answers, done, start };
}

/** The statistics of a run that asked the model, with the processor and adapter it ran on. */
export function recordReadingStats(stats: Omit<ReadingStats, "gpu" | "cpu">): void {
  void getLocalAIStatus().then(
    (s: LocalAiStatus) => saveReadingStats({ ...stats, gpu: s.gpu ?? null, cpu: s.cpuName ?? "" }),
    () => saveReadingStats({ ...stats, gpu: null, cpu: "" }),
  );
}

/** An image is kept as a document only when the model names a paper type with a date, amount or reference. */
export function keepAnswers(
  queued: readonly Queued[],
  answers: Map<Queued, ContentInfo>,
  results: Map<string, ContentInfo>,
  cache: ContentCache,
): void {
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
}
