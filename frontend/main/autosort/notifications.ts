// The main window's side of the notifier: one notification shown at a time, the others queued,
// and what each answer does.
import { makeId } from "../../appShell";
import { emitTo, listen, type UnlistenFn } from "../../appShell/ipc";
import {
  NOTIFIER_ANSWER_EVENT,
  NOTIFIER_LABEL,
  NOTIFIER_READY_EVENT,
  NOTIFIER_SHOW_EVENT,
  type NotifierAnswer,
  type NotifierPayload,
} from "../../appShell/notifierProtocol";
import { createWebviewWindow, getAllWebviews } from "../../appShell/services/webview";
import { getWindowByLabel, type AppWindow } from "../../appShell/services/window";
import { showMainWindow } from "../window/windowHelpers";
import { setAutoSortMode, type AutoSortEntry } from "./config";
import { applyAutoSortMoves, undoAutoSortRun, type FailedMove } from "./mover";
import type { PlannedMove } from "./planner";
import { openReviewDialog, type ReviewItem } from "./reviewQueue";

export interface Notification {
  payload: NotifierPayload;
  entry?: AutoSortEntry;
  moves?: PlannedMove[];
  actionId?: string;
}

const rows = (moves: PlannedMove[], n: number) => moves.slice(0, n).map((m) => ({ fileName: m.fileName, folderLabel: m.folderLabel }));

// --- The notifier window -------------------------------------------------------------------

let payloadOfRecord: NotifierPayload | null = null;
let creating: Promise<AppWindow> | null = null;

/** The notifier window, created once (a creation in progress is shared). */
export async function ensureNotifierWindow(): Promise<AppWindow> {
  if ((await getAllWebviews()).includes(NOTIFIER_LABEL)) return getWindowByLabel(NOTIFIER_LABEL);
  creating ??= createWebviewWindow(NOTIFIER_LABEL, {
    url: "notifier.html",
    title: "Vantry",
    width: 408,
    height: 120,
    decorations: false,
    transparent: true,
    shadow: false,
    alwaysOnTop: true,
    skipTaskbar: true,
    resizable: false,
    focus: false,
    visible: false,
  }).finally(() => {
    creating = null;
  });
  return creating;
}

export async function showNotifierPayload(payload: NotifierPayload): Promise<void> {
  payloadOfRecord = payload;
  await ensureNotifierWindow();
  await emitTo(NOTIFIER_LABEL, NOTIFIER_SHOW_EVENT, payload);
}

export async function hideNotifier(): Promise<void> {
  payloadOfRecord = null;
  try {
    if ((await getAllWebviews()).includes(NOTIFIER_LABEL)) await getWindowByLabel(NOTIFIER_LABEL).hide();
  } catch {
    /* a window that cannot hide is left as it is */
  }
}

/** Sends the payload of record again to a notifier page that (re)loads, and hands answers on. */
export async function listenNotifier(onAnswer: (answer: NotifierAnswer) => void): Promise<UnlistenFn> {
  const stops = await Promise.all([
    listen(NOTIFIER_READY_EVENT, () => {
      if (payloadOfRecord) void emitTo(NOTIFIER_LABEL, NOTIFIER_SHOW_EVENT, payloadOfRecord).catch(() => undefined);
    }),
    listen<NotifierAnswer>(NOTIFIER_ANSWER_EVENT, (e) => onAnswer(e.payload)),
  ]);
  return () => stops.forEach((stop) => stop());
}

// --- The queue ------------------------------------------------------------------------------

export interface NotificationWorld {
  show(payload: NotifierPayload): Promise<void>;
  hide(): Promise<void>;
  apply: typeof applyAutoSortMoves;
  undo: typeof undoAutoSortRun;
  setMode: typeof setAutoSortMode;
  showMainWindow(): Promise<void>;
  openReviewDialog(): void;
}

const realWorld: NotificationWorld = {
  show: showNotifierPayload,
  hide: hideNotifier,
  apply: applyAutoSortMoves,
  undo: undoAutoSortRun,
  setMode: setAutoSortMode,
  showMainWindow,
  openReviewDialog,
};

export class NotificationCenter {
  current: Notification | null = null;
  readonly queue: Notification[] = [];
  /** Sources whose "sort" answer is being carried out. */
  private readonly applying = new Set<string>();
  /** Hears the moves that failed, whoever carried them out (auto mode, a "sort" answer). */
  onMovesFailed: (entry: AutoSortEntry, failed: FailedMove[]) => void = () => undefined;

  constructor(private readonly world: NotificationWorld = realWorld) {}

  private show(notification: Notification): void {
    this.current = notification;
    this.world.show(notification.payload).catch((error) => console.error("[Rangement auto] Fenêtre impossible :", error));
  }

  private next(): void {
    const following = this.queue.shift();
    if (following) return this.show(following);
    this.current = null;
    void this.world.hide().catch(() => undefined);
  }

  queueNotification(notification: Notification): void {
    if (this.current) this.queue.push(notification);
    else this.show(notification);
  }

  /** The "done" notification of a run; its rows are the moves that went through. */
  private doneOf(entry: AutoSortEntry, moves: PlannedMove[], run: { id: string; filesCount: number; files: { source: string }[] }): Notification {
    const moved = new Set(run.files.map((f) => f.source));
    return {
      payload: { id: makeId(), kind: "done", zoneLabel: entry.label, items: rows(moves.filter((m) => moved.has(m.source)), 8), total: run.filesCount },
      entry,
      actionId: run.id,
    };
  }

  private apply(entry: AutoSortEntry, moves: PlannedMove[]) {
    return this.world.apply(moves, entry, (failed) => this.onMovesFailed(entry, failed));
  }

  /**
   * Hands a zone's planned moves to the user as its mode says. `approved` moves (tried again after
   * a failure the user had already said "sort" to) are carried out without asking again.
   */
  async deliverMoves(entry: AutoSortEntry, moves: PlannedMove[], approved = false): Promise<void> {
    if (moves.length === 0) return;
    if (entry.mode === "auto" || approved) {
      const run = await this.apply(entry, moves);
      if (run) this.queueNotification(this.doneOf(entry, moves, run));
      return;
    }
    const current = this.current;
    if (current?.payload.kind === "ask" && current.moves && current.entry?.categoryId === entry.categoryId) {
      current.moves = [...current.moves, ...moves];
      current.payload = { ...current.payload, items: rows(current.moves, 3), total: current.moves.length };
      return this.show(current);
    }
    this.queueNotification({ payload: { id: makeId(), kind: "ask", zoneLabel: entry.label, items: rows(moves, 3), total: moves.length }, entry, moves });
  }

  /** Sources offered to the user and not answered yet, or whose answer is still being carried out. */
  unanswered(): Set<string> {
    const out = new Set(this.applying);
    for (const n of [this.current, ...this.queue]) for (const m of n?.moves ?? []) out.add(m.source);
    return out;
  }

  private queueUndoStuck(entry: AutoSortEntry, count: number, error: unknown): void {
    const payload: NotifierPayload = { id: makeId(), kind: "failed", zoneLabel: entry.label, items: [], total: count, error: String(error), undo: true };
    this.queueNotification({ payload, entry });
  }

  /** Files that could not be sorted, how many and why. */
  queueFailed(entry: AutoSortEntry, failed: readonly FailedMove[]): void {
    if (failed.length === 0) return;
    const payload: NotifierPayload = {
      id: makeId(),
      kind: "failed",
      zoneLabel: entry.label,
      items: rows(failed.map((f) => f.move), 3),
      total: failed.length,
      error: String(failed[0].error),
    };
    this.queueNotification({ payload, entry });
  }

  queueReview(entry: AutoSortEntry, items: ReviewItem[]): void {
    if (items.length === 0) return;
    const payload: NotifierPayload = {
      id: makeId(),
      kind: "review",
      zoneLabel: entry.label,
      items: items.slice(0, 3).map((i) => ({ fileName: i.fileName, folderLabel: "" })),
      total: items.length,
    };
    this.queueNotification({ payload, entry });
  }

  async handleNotifierAnswer(answer: NotifierAnswer): Promise<void> {
    const current = this.current;
    if (!current || answer.id !== current.payload.id) return;
    const { entry } = current;
    switch (answer.action) {
      case "sort": {
        const moves = current.moves;
        if (!entry || !moves) return this.next();
        current.moves = undefined; // later arrivals of the zone start a new notification
        if (answer.remember) this.world.setMode(entry.categoryId, "auto");
        for (const m of moves) this.applying.add(m.source);
        let run: Awaited<ReturnType<NotificationWorld["apply"]>>;
        try {
          run = await this.apply(entry, moves);
        } finally {
          for (const m of moves) this.applying.delete(m.source);
        }
        if (this.current !== current) return;
        if (run) return this.show(this.doneOf(entry, moves, run));
        return this.next();
      }
      case "ignore":
        if (answer.remember && entry) this.world.setMode(entry.categoryId, "off");
        return this.next();
      case "undo":
        if (current.actionId)
          await this.world.undo(current.actionId, (count, error) => {
            if (entry) this.queueUndoStuck(entry, count, error);
          });
        if (this.current === current) this.next();
        return;
      case "review":
        await this.world.showMainWindow();
        this.world.openReviewDialog();
        return this.next();
      default:
        return this.next();
    }
  }
}
