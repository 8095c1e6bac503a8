// The rule run, its stop and roll-back, and undo, as the Tidy page drives them: flags kept in a
// reference as well as in state, so the running steps and the busy handle always read the
// current values.
import { useCallback, useRef, useState } from "react";
import type { Language, TranslateFn } from "../../appShell/i18n";
import type { ToastAction } from "../kit/Toast";
import { useTimers } from "../kit/useTimers";
import type { HistoryHolder } from "./historyHolder";
import { createHistoryRecorder } from "./recorder";
import { executeRuleRun, planRuleRun, removeCreatedFolders, type LiveItem } from "./ruleRun";
import type { RunFlags } from "./pageLogic";
import type { TidyIo } from "./tidyIo";
import type { TidyHistoryEntry, TidyTemplate } from "./types";
import { undoEntry, type UndoResult } from "./undo";
import { moveCauseText } from "../../appShell/moveCauses";

export const LIVE_LIST_LIMIT = 240;
export const STOP_ACCEPTED_AFTER_MS = 1000;
const LIVE_REMOVAL_MS = 150;
const PROGRESS_RESET_MS = 800;

export interface ResultToast {
  title: string;
  description?: string;
  actions?: ToastAction[];
}

export interface RuleRunDeps {
  io: TidyIo;
  history: HistoryHolder;
  language: Language;
  t: TranslateFn;
  showStatus: (text: string, type?: "success" | "error") => void;
  showResult: (toast: ResultToast | null) => void;
  showUndoDone: () => void;
  confirmUndo: (entry: TidyHistoryEntry) => void;
  /** A run ended with moves and no failure: the auto-sort offer may follow. */
  onCleanRun: () => void;
  now?: () => number;
}

export interface RunTarget {
  folderName: string;
  templateName: string;
  path: string;
  template: TidyTemplate;
}

const IDLE: RunFlags = { running: false, undoing: false, stopping: false };

/**
 * What an undo that did not put everything back says: the items no longer there are left out of
 * the entry; those that stayed, and why, remain to undo.
 */
export function undoShortfallText(t: TranslateFn, result: UndoResult): string {
  const parts: string[] = [];
  if (result.gone > 0) parts.push(t(result.gone === 1 ? "rgUndoGoneOne" : "rgUndoGoneMany", { count: result.gone }));
  if (result.stuck > 0)
    parts.push(t(result.stuck === 1 ? "rgUndoStuckOne" : "rgUndoStuckMany", { count: result.stuck, cause: moveCauseText(t, result.stuckError) }));
  return parts.join(" ");
}

/** The live list as the page shows it: its first items, how many more wait behind them, and the total. */
export interface LiveList {
  items: LiveItem[];
  total: number;
  more?: number;
}

/**
 * The rule run's live list in bounded time: the first `limit` items not moved yet, in order. A
 * removal costs the paths removed and the shown items; the items behind are reached once each.
 */
export function liveListTracker(items: readonly LiveItem[], limit = LIVE_LIST_LIMIT) {
  const moved = new Set<string>();
  let shown = items.slice(0, limit);
  let next = shown.length;
  let left = items.length;
  const view = (): LiveList => ({ items: shown, total: items.length, more: left - shown.length });
  return {
    view,
    remove(paths: Iterable<string>): LiveList {
      for (const p of paths) {
        if (moved.has(p)) continue;
        moved.add(p);
        left--;
      }
      shown = shown.filter((i) => !moved.has(i.path));
      while (shown.length < limit && next < items.length) {
        const item = items[next++];
        if (!moved.has(item.path)) shown.push(item);
      }
      return view();
    },
  };
}

export function useRuleRun(deps: RuleRunDeps) {
  const d = useRef(deps);
  d.current = deps;
  const now = () => (d.current.now ?? Date.now)();

  const [flags, setFlagState] = useState<RunFlags>(IDLE);
  const flagsRef = useRef<RunFlags>(IDLE);
  const setFlags = useCallback((change: Partial<RunFlags>) => {
    flagsRef.current = { ...flagsRef.current, ...change };
    setFlagState(flagsRef.current);
  }, []);
  const stopRequested = useRef(false);
  const startedAt = useRef(0);
  const [progress, setProgress] = useState(0);
  const [live, setLive] = useState<LiveList>({ items: [], total: 0 });
  const liveTracker = useRef<ReturnType<typeof liveListTracker> | null>(null);
  const pendingRemovals = useRef(new Set<string>());
  const timers = useTimers();
  const cancelRemoval = useRef<(() => void) | null>(null);
  const cancelReset = useRef(() => {});

  const finishProgress = () => {
    setProgress(100);
    cancelReset.current();
    cancelReset.current = timers.after(PROGRESS_RESET_MS, () => setProgress(0));
  };

  const queueRemoval = (path: string) => {
    pendingRemovals.current.add(path);
    if (cancelRemoval.current) return;
    cancelRemoval.current = timers.after(LIVE_REMOVAL_MS, () => {
      cancelRemoval.current = null;
      const gone = [...pendingRemovals.current];
      pendingRemovals.current.clear();
      if (liveTracker.current) setLive(liveTracker.current.remove(gone));
    });
  };

  /** Puts an entry's files back. `force` is the roll-back after a stop: no busy test. */
  const runUndo = useCallback(async (entry: TidyHistoryEntry, force = false): Promise<void> => {
    const f = flagsRef.current;
    if ((!force && (f.running || f.undoing)) || entry.files.length === 0) return;
    const { t, io, history } = d.current;
    d.current.showResult(null);
    setFlags({ undoing: true });
    setProgress(0);
    setLive({ items: [], total: entry.files.length });
    let allBack = false;
    try {
      const result = await undoEntry(entry, {
        io,
        history,
        onLive: (items) => setLive({ items, total: items.length }),
        onProgress: setProgress,
        now,
      });
      allBack = result.restored === result.total;
      if (!allBack) d.current.showStatus(undoShortfallText(t, result), "error");
    } catch (error) {
      console.error("Erreur annulation:", error);
      d.current.showStatus(t("rgUndoError", { error: String(error) }), "error");
    } finally {
      finishProgress();
      setLive({ items: [], total: 0 });
      setFlags({ undoing: false });
      if (allBack) d.current.showUndoDone();
    }
  }, [setFlags]);

  const runTemplate = useCallback(
    async (target: RunTarget): Promise<void> => {
      if (flagsRef.current.running || flagsRef.current.undoing) return;
      const { t, io, history, language } = d.current;
      const created = new Set<string>();
      const recorder = createHistoryRecorder(target.folderName, target.templateName, created, history, now);
      stopRequested.current = false;
      startedAt.current = now();
      setFlags({ running: true, stopping: false });
      setProgress(0);
      setLive({ items: [], total: 0 });
      let rollBack: TidyHistoryEntry | null = null;
      try {
        const plan = await planRuleRun(io, target.path, target.template, language);
        const outcome = await executeRuleRun(plan, target.template, {
          io,
          language,
          recorder,
          created,
          shouldStop: () => stopRequested.current,
          onPlanned: (items) => {
            liveTracker.current = liveListTracker(items);
            setLive(liveTracker.current.view());
          },
          onMoved: (path, moved, total) => {
            queueRemoval(path);
            setProgress(Math.round((moved / total) * 100));
          },
        });
        if (outcome.kind === "nothing") {
          d.current.showResult({ title: t("rgDone"), description: t("rgNothing") });
        } else if (outcome.kind === "stopped") {
          rollBack = recorder.finish();
          if (!rollBack) {
            await removeCreatedFolders(io, created);
            d.current.showStatus(t("rgRunStoppedNothing"), "success");
          }
        } else if (outcome.kind === "error") {
          throw outcome.error;
        } else if (outcome.moved > 0) {
          const entry = recorder.finish()!;
          if (outcome.failed === 0) d.current.onCleanRun();
          d.current.showResult({
            title: t("rgDone"),
            description:
              outcome.failed > 0
                ? t("rgDoneWithErrors", { n: outcome.moved, errors: outcome.failed })
                : t("rgDoneOk", { n: outcome.moved }),
            actions: [{ label: t("cancel"), variant: "primary", onClick: () => d.current.confirmUndo(entry) }],
          });
        } else {
          d.current.showStatus(t("rgAllFailed", { n: outcome.failed }), "error");
        }
      } catch (error) {
        console.error("Erreur rangement:", error);
        d.current.showStatus(t("rgError", { error: String(error) }), "error");
      } finally {
        recorder.finish();
        finishProgress();
        setLive({ items: [], total: 0 });
        cancelRemoval.current?.();
        cancelRemoval.current = null;
        pendingRemovals.current.clear();
        liveTracker.current = null;
        stopRequested.current = false;
        setFlags({ running: false, stopping: false });
      }
      // The roll-back runs once the run has ended, so the busy test cannot skip it.
      if (rollBack) await runUndo(rollBack, true);
    },
    [runUndo, setFlags],
  );

  /** The stop button: accepted once, from one second after the start. */
  const requestStopRun = useCallback(() => {
    const f = flagsRef.current;
    if (!f.running || f.stopping || stopRequested.current) return;
    if (now() - startedAt.current < STOP_ACCEPTED_AFTER_MS) return;
    stopRequested.current = true;
    setFlags({ stopping: true });
  }, [setFlags]);

  /** Stop at once (quit, mode switch): no one-second wait. */
  const stopRunNow = useCallback(() => {
    if (!flagsRef.current.running) return;
    stopRequested.current = true;
    setFlags({ stopping: true });
  }, [setFlags]);

  return { flags, flagsRef, progress, live, runTemplate, requestStopRun, stopRunNow, undo: runUndo };
}
