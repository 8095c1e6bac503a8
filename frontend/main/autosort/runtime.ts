// Keeps auto-sort going while the program runs, window shown or not: the watcher follows the
// active zones, each arrival waits a quiet delay, start-up catches up with what came while the
// program was closed, new folders are polled, unreachable destinations are retried, and due
// files go to the planner and then to the user.
import { useSyncExternalStore } from "react";
import { makeId, type TranslateFn } from "../../appShell";
import { commands } from "../../appShell/commands";
import { isDesktopShell, listen } from "../../appShell/ipc";
import * as fs from "../../appShell/services/fs";
import { writeStorage } from "../../appShell/storage";
import { isAutostartEnabled, setAutostart } from "../window/autostart";
import { CLOSE_TO_TRAY_ACK_KEY, CLOSE_TO_TRAY_INTRO_EVENT } from "../window/closeToTray";
import { updateTray } from "../window/tray";
import { hideMainWindow, interceptWindowClose } from "../window/windowHelpers";
import { activeAutoSortEntries, findActiveEntryByPath, onAutoSortConfigChange, type AutoSortEntry } from "./config";
import { ensureNotifierWindow, listenNotifier, NotificationCenter } from "./notifications";
import { planFolderMoves, planRuleMoves, type PlannedMove, type ZoneFile } from "./planner";
import { addReviewItems, type ReviewItem } from "./reviewQueue";
import { listZone } from "./zoneListing";
import { settleInterruptedRuns } from "../tidy";
import { recordFailedMoves, type FailedMove } from "./mover";
import { runWithLimit } from "../analysis/facts";
import { readWaiting, readWatermarks, SEEN_KEY, WAITING_KEY } from "./marks";

export const RUNTIME_DEFAULTS = {
  quietDelay: 120_000,
  catchUpDelay: 20_000,
  folderPoll: 60_000,
  folderQuiet: 30_000,
  watermarkSave: 60_000,
  retryDelays: [30_000, 60_000, 120_000, 300_000, 600_000] as readonly number[],
  trayPause: 3_600_000,
  minimumTimer: 1_000,
};
export type RuntimeConstants = typeof RUNTIME_DEFAULTS;

const STATS_IN_FLIGHT = 16;
export const AUTOSTART_SET_KEY = "vantry_autostart_auto_set";
export const NEW_FILES_EVENT = "auto-sort:new-files";

/**
 * A file or folder waiting for its due time. `mark` is the watermark it needs kept below it: when
 * it was first seen, less 1 ms; never a time the file carries (one moved in keeps old times).
 */
export interface PendingItem {
  path: string;
  name: string;
  size: number;
  isDir?: true;
  due: number;
  mark: number;
  /** Modification time when it was queued, to notice a file still being written. */
  modifiedAt?: number | null;
  /** Tried again after its move failed: how many moves failed, and the user had said "sort". */
  attempt?: number;
  approved?: true;
}

export interface NewFile extends ZoneFile {
  size: number;
  mark?: number;
  /** When the watcher first saw it, in epoch ms. */
  seenAt?: number;
  attempt?: number;
  approved?: true;
}

/** An item handed to a run: it holds the watermark until it is moved or answered. */
interface Held {
  mark: number;
  busy: boolean;
  item?: PendingItem;
}

interface RetryRecord {
  files: NewFile[];
  attempt: number;
  timer: ReturnType<typeof setTimeout>;
}

/** Placement of documents into client folders, plugged in by the document reading. */
export type DocumentPlacement = (
  files: ZoneFile[],
  entry: AutoSortEntry,
  options: { aiAllowed: boolean },
) => Promise<{ moves: PlannedMove[]; reviewItems: ReviewItem[] }>;

export interface RuntimeOptions {
  constants?: Partial<RuntimeConstants>;
  now?: () => number;
  notifications?: NotificationCenter;
  placement?: DocumentPlacement | null;
}

const readsDocuments = (entry: AutoSortEntry) => entry.preset.reading?.enabled === true && !!entry.preset.destinationRoot?.trim();

export class AutoSortRuntime {
  readonly c: RuntimeConstants;
  readonly notifications: NotificationCenter;
  placement: DocumentPlacement | null;
  private readonly now: () => number;
  private readonly pending = new Map<string, PendingItem[]>();
  private readonly knownFolders = new Map<string, Set<string>>();
  private readonly retries = new Map<string, RetryRecord>();
  private readonly held = new Map<string, Map<string, Held>>();
  /** Files whose moves failed more often than the retry delays allow: tried again at the zone's next run or the next start. */
  private readonly stuck = new Map<string, Map<string, PendingItem>>();
  /** Failed moves by path since the file was last seen arriving. */
  private readonly failures = new Map<string, number>();
  /** Items a run took out of the pending lists. */
  private readonly taken = new WeakSet<PendingItem>();
  private dueTimer: ReturnType<typeof setTimeout> | null = null;
  private timerFor = Infinity;
  private pauseTimer: ReturnType<typeof setTimeout> | null = null;
  private running = false;
  private watchedZones: string[] | null = null;
  private stops: (() => void)[] = [];
  paused = false;
  started = false;
  t: TranslateFn = (key) => key;

  constructor(options: RuntimeOptions = {}) {
    this.c = { ...RUNTIME_DEFAULTS, ...options.constants };
    this.now = options.now ?? (() => Date.now());
    this.notifications = options.notifications ?? new NotificationCenter();
    this.placement = options.placement ?? null;
    this.notifications.onMovesFailed = (entry, failed) => this.onMovesFailed(entry, failed);
  }

  /** First call: the start sequence; later calls only take the new texts for the tray. */
  start(t: TranslateFn): Promise<void> {
    this.t = t;
    if (this.started) return this.buildTray();
    this.started = true;
    return this.startSequence().catch((error) => console.error("[Rangement auto] Démarrage impossible :", error));
  }

  private async startSequence(): Promise<void> {
    // Runs a killed process left in the history become interrupted, also in a start at log-on,
    // their unanswered moves decided before any run here could move the same files.
    await settleInterruptedRuns().catch((error) => console.error("[Rangement auto] Historique interrompu non vérifié :", error));
    this.stops.push(await interceptWindowClose(() => this.onCloseRequest()));
    await this.buildTray();
    this.stops.push(
      await listen<{ zone: string; files: NewFile[] }>(NEW_FILES_EVENT, (e) => this.onNewFiles(e.payload)),
    );
    const poll = setInterval(() => void this.pollNewFolders(), this.c.folderPoll);
    const save = setInterval(() => void this.saveWatermarks(), this.c.watermarkSave);
    this.stops.push(() => clearInterval(poll), () => clearInterval(save));
    this.stops.push(await listenNotifier((answer) => void this.notifications.handleNotifierAnswer(answer)));
    this.stops.push(onAutoSortConfigChange(() => void this.syncWatchedZones()));
    await this.syncWatchedZones();
  }

  /** Ends every timer and listener (tests, and a page going away). */
  stop(): void {
    for (const stop of this.stops.splice(0)) stop();
    if (this.dueTimer) clearTimeout(this.dueTimer);
    if (this.pauseTimer) clearTimeout(this.pauseTimer);
    for (const r of this.retries.values()) clearTimeout(r.timer);
    this.retries.clear();
  }

  // --- Close and tray ------------------------------------------------------------------------

  onCloseRequest(): void {
    if (localStorage.getItem(CLOSE_TO_TRAY_ACK_KEY) === "1") {
      hideMainWindow().catch((error) => console.error("[Fenêtre] Masquage impossible :", error));
    } else {
      window.dispatchEvent(new Event(CLOSE_TO_TRAY_INTRO_EVENT));
    }
  }

  buildTray(): Promise<void> {
    const t = this.t;
    return updateTray(
      { tooltip: t("asTrayTooltip"), open: t("asTrayOpen"), pause: t("asTrayPause"), resume: t("asTrayResume"), quit: t("asTrayQuit") },
      this.paused,
      () => this.togglePause(),
    );
  }

  togglePause(): void {
    this.paused = !this.paused;
    if (this.pauseTimer) clearTimeout(this.pauseTimer);
    this.pauseTimer = null;
    this.sendPause(this.paused);
    if (this.paused) {
      this.pauseTimer = setTimeout(() => {
        this.pauseTimer = null;
        this.paused = false;
        this.sendPause(false);
        void this.buildTray();
      }, this.c.trayPause);
    }
    void this.buildTray();
  }

  private sendPause(paused: boolean): void {
    commands.auto_watch_pause(paused).catch((error) => console.error("[Rangement auto] Pause impossible :", error));
  }

  // --- Zones ---------------------------------------------------------------------------------

  async syncWatchedZones(): Promise<void> {
    const zones = activeAutoSortEntries().map((e) => e.path);
    // Re-pointing the watcher starts every zone afresh: only do it when the zones changed.
    // The watcher starts with no zone: nothing to say until there is one.
    const unchanged = this.watchedZones
      ? this.watchedZones.length === zones.length && this.watchedZones.every((z, i) => z === zones[i])
      : zones.length === 0;
    if (!unchanged) {
      try {
        await commands.auto_watch_set(zones);
        this.watchedZones = zones;
      } catch (error) {
        console.error("[Rangement auto] Surveillance impossible :", error);
      }
    }
    for (const zone of [...this.knownFolders.keys()]) if (!zones.includes(zone)) this.knownFolders.delete(zone);
    for (const zone of [...this.pending.keys()]) if (!zones.includes(zone)) this.pending.delete(zone);
    for (const zone of [...this.stuck.keys()]) if (!zones.includes(zone)) this.stuck.delete(zone);
    for (const zone of zones) {
      this.catchUpZone(zone).catch((error) => console.error("[Rangement auto] Rattrapage impossible :", error));
    }
    if (zones.length === 0) return;
    ensureNotifierWindow().catch((error) => console.error("[Rangement auto] Fenêtre impossible :", error));
    if (localStorage.getItem(AUTOSTART_SET_KEY) === null) {
      try {
        if (!(await isAutostartEnabled())) await setAutostart(true);
        writeStorage(AUTOSTART_SET_KEY, "1");
      } catch (error) {
        console.error("[Rangement auto] Démarrage avec Windows impossible :", error);
      }
    }
  }

  /** Once per zone while it stays watched: what arrived while the program was closed. */
  async catchUpZone(zone: string): Promise<void> {
    if (this.knownFolders.has(zone)) return;
    const known = new Set<string>();
    this.knownFolders.set(zone, known);
    const watermark = readWatermarks()[zone];
    const waiting = new Set(readWaiting()[zone] ?? []);
    const entries = await listZone(zone);
    const due = this.now() + this.c.catchUpDelay;
    // Seen now, by this start: that is the mark they hold until they are handled.
    const mark = this.now() - 1;
    const items: PendingItem[] = [];
    for (const e of entries) {
      const isNew = (watermark !== undefined && e.createdAt !== null && e.createdAt > watermark) || waiting.has(e.path);
      if (isNew) this.failures.delete(e.path);
      if (e.isDir) {
        known.add(e.path);
        if (isNew && e.filled) items.push({ path: e.path, name: e.name, size: 0, isDir: true, due, mark });
      } else if (isNew) {
        items.push({ path: e.path, name: e.name, size: e.size, due, mark, modifiedAt: e.modifiedAt });
      }
    }
    if (watermark === undefined) writeStorage(SEEN_KEY, JSON.stringify({ ...readWatermarks(), [zone]: this.now() }));
    if (!this.paused) this.addPending(zone, items);
  }

  async pollNewFolders(): Promise<void> {
    if (this.paused) return;
    for (const entry of activeAutoSortEntries()) {
      const known = this.knownFolders.get(entry.path);
      if (!known) continue;
      const found: PendingItem[] = [];
      for (const folder of await listZone(entry.path, true)) {
        if (known.has(folder.path)) continue;
        if (!folder.filled) {
          known.add(folder.path); // an empty new folder is never queued, even once filled
          continue;
        }
        if (folder.modifiedAt !== null && this.now() - folder.modifiedAt < this.c.folderQuiet) continue;
        known.add(folder.path);
        const now = this.now();
        found.push({ path: folder.path, name: folder.name, size: 0, isDir: true, due: now + this.c.quietDelay, mark: now - 1 });
      }
      this.addPending(entry.path, found);
    }
  }

  private onNewFiles(batch: { zone: string; files: NewFile[] }): void {
    if (this.paused || !batch || !Array.isArray(batch.files)) return;
    const now = this.now();
    const due = now + this.c.quietDelay;
    // The mark holds below the moment the watcher first saw the file.
    const items = batch.files.map((f) => {
      this.failures.delete(f.path);
      const mark = (typeof f.seenAt === "number" && f.seenAt > 0 ? Math.min(f.seenAt, now) : now) - 1;
      return { path: f.path, name: f.name, size: f.size, due, mark };
    });
    const added = this.addPending(batch.zone, items);
    // The zone runs again: files whose moves kept failing are tried with it.
    this.requeueStuck(batch.zone, due);
    // What the file looked like when reported: its modification, to tell at its due time whether
    // it still grows. One look for the batch; an item a run took meanwhile is left to the run's
    // own look.
    const looked = added.filter((item) => !this.taken.has(item));
    if (looked.length === 0) return;
    fs.statMany(looked.map((item) => item.path)).then(
      (answers) => {
        for (const [i, item] of looked.entries()) {
          const answer = answers[i];
          if (!answer || !("info" in answer) || this.taken.has(item)) continue;
          if (item.modifiedAt === undefined) item.modifiedAt = answer.info.mtime?.getTime() ?? null;
        }
      },
      () => undefined, // the run's look decides
    );
  }

  private requeueStuck(zone: string, due: number): void {
    const stuck = this.stuck.get(zone);
    if (!stuck) return;
    this.stuck.delete(zone);
    this.addPending(zone, [...stuck.values()].map((item) => ({ ...item, due })));
  }

  // --- Pending items -------------------------------------------------------------------------

  /** Appends the items not pending yet (one per path: names differ by letter case alone); answers those added. */
  addPending(zone: string, items: PendingItem[]): PendingItem[] {
    const list = this.pending.get(zone) ?? [];
    const seen = new Set(list.map((i) => i.path));
    const added: PendingItem[] = [];
    for (const item of items) {
      if (seen.has(item.path)) continue;
      seen.add(item.path);
      list.push(item);
      added.push(item);
    }
    if (added.length === 0) return added;
    this.pending.set(zone, list);
    this.setDueTimer();
    return added;
  }

  pendingItems(zone: string): readonly PendingItem[] {
    return this.pending.get(zone) ?? [];
  }

  private setDueTimer(): void {
    let earliest = Infinity;
    for (const list of this.pending.values()) for (const item of list) earliest = Math.min(earliest, item.due);
    // A timer already set for the same earliest item stays: re-arming it would only delay it.
    if (this.dueTimer && earliest === this.timerFor) return;
    if (this.dueTimer) clearTimeout(this.dueTimer);
    this.dueTimer = null;
    this.timerFor = earliest;
    if (earliest === Infinity) return;
    this.dueTimer = setTimeout(() => {
      this.dueTimer = null;
      void this.runDueItems();
    }, Math.max(this.c.minimumTimer, earliest - this.now()));
  }

  /** Hands out the due items zone by zone; one run at a time, a timer firing meanwhile waits for the next. */
  async runDueItems(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      for (const zone of [...this.pending.keys()]) {
        const list = this.pending.get(zone);
        if (!list) continue;
        const now = this.now();
        const due = list.filter((i) => i.due <= now);
        for (const item of due) this.taken.add(item);
        const rest = list.filter((i) => i.due > now);
        if (rest.length > 0) this.pending.set(zone, rest);
        else this.pending.delete(zone);
        if (due.length === 0 || this.paused) continue;
        this.hold(zone, due);
        try {
          await this.runZoneItems(zone, due);
        } finally {
          this.release(zone, due);
        }
      }
    } finally {
      this.running = false;
      void this.saveWatermarks();
      this.setDueTimer();
    }
  }

  private async runZoneItems(zone: string, due: PendingItem[]): Promise<void> {
    const files: NewFile[] = [];
    const approved: NewFile[] = [];
    const folders: ZoneFile[] = [];
    const approvedFolders: ZoneFile[] = [];
    const waitAgain: PendingItem[] = [];
    // One look for all the items. A look that fails drops the item only when the item is gone:
    // a failure of the look itself (a busy machine, a broken channel) must not strand a file
    // the watermark then passes, so that item waits a new quiet delay.
    const answers = await fs.statMany(due.map((item) => item.path)).catch(() => [] as fs.StatAnswer[]);
    const infos: (fs.FileInfo | "gone" | "unknown")[] = due.map(() => "unknown");
    await runWithLimit(due.map((_, i) => i), STATS_IN_FLIGHT, async (i) => {
      const answer = answers[i];
      if (answer && "info" in answer) infos[i] = answer.info;
      else infos[i] = (await fs.exists(due[i].path).catch(() => true)) ? "unknown" : "gone";
    });
    for (const [i, item] of due.entries()) {
      const info = infos[i];
      if (info === "gone") continue;
      if (info === "unknown") {
        waitAgain.push({ ...item, due: this.now() + this.c.quietDelay });
        continue;
      }
      if (item.isDir) {
        (item.approved ? approvedFolders : folders).push({ path: item.path, name: item.name, size: 0 });
        continue;
      }
      const modifiedAt = info.mtime?.getTime() ?? null;
      const changed = info.size !== item.size || (item.modifiedAt != null && modifiedAt !== item.modifiedAt);
      if (changed) {
        // Still being written: a fresh quiet delay from now.
        waitAgain.push({ ...item, size: info.size, modifiedAt, due: this.now() + this.c.quietDelay });
        continue;
      }
      const file: NewFile = { path: item.path, name: item.name, size: item.size, mark: item.mark };
      if (item.approved) approved.push({ ...file, approved: true });
      else files.push(file);
    }
    if (waitAgain.length > 0) this.addPending(zone, waitAgain);
    if (approved.length > 0) await this.runFileBatch({ zone, files: approved, approved: true });
    if (files.length > 0) await this.runFileBatch({ zone, files });
    if (approvedFolders.length > 0) await this.runFolderBatch(zone, approvedFolders, true);
    if (folders.length > 0) await this.runFolderBatch(zone, folders);
  }

  // --- Items handed out ------------------------------------------------------------------------

  /** Items taken out for a run keep the watermark below them while they are being handled. */
  private hold(zone: string, items: readonly PendingItem[] | readonly NewFile[]): void {
    let map = this.held.get(zone);
    if (!map) this.held.set(zone, (map = new Map()));
    for (const item of items) {
      if (item.mark === undefined) continue;
      const before = map.get(item.path);
      const kept: PendingItem = { path: item.path, name: item.name, size: item.size ?? 0, due: 0, mark: item.mark, ...("isDir" in item && item.isDir ? { isDir: true } : {}) };
      map.set(item.path, { mark: Math.min(item.mark, before?.mark ?? Infinity), busy: true, item: kept });
    }
  }

  /** The run is over for these items: those still offered to the user stay held until answered. */
  private release(zone: string, items: readonly { path: string }[]): void {
    const map = this.held.get(zone);
    for (const item of items) {
      const held = map?.get(item.path);
      if (held) held.busy = false;
    }
    this.pruneHeld();
  }

  /**
   * Moves that failed with their item still in place: the items keep waiting below the mark and
   * are tried again after the retry delays, then at the zone's next run or the next start. The
   * user hears of each file once, with the cause, in the notifier and the history.
   */
  onMovesFailed(entry: AutoSortEntry, failed: FailedMove[]): void {
    const zone = entry.path;
    const held = this.held.get(zone);
    const told: FailedMove[] = [];
    const now = this.now();
    for (const f of failed) {
      const path = f.move.source;
      const attempt = (this.failures.get(path) ?? 0) + 1;
      this.failures.set(path, attempt);
      if (attempt === 1) told.push(f);
      const kept = held?.get(path);
      const item: PendingItem = {
        path,
        name: f.move.fileName,
        size: kept?.item?.size ?? 0,
        ...(f.move.isDir ? { isDir: true as const } : {}),
        due: 0,
        mark: kept?.mark ?? now - 1,
        attempt,
        approved: true,
      };
      if (attempt <= this.c.retryDelays.length) {
        this.addPending(zone, [{ ...item, due: now + this.c.retryDelays[attempt - 1] }]);
      } else {
        let stuck = this.stuck.get(zone);
        if (!stuck) this.stuck.set(zone, (stuck = new Map()));
        stuck.set(path, item);
      }
    }
    if (told.length === 0) return;
    console.error("[Rangement auto] Fichiers non rangés, nouvel essai prévu :", told.length, String(told[0].error));
    recordFailedMoves(entry, told);
    this.notifications.queueFailed(entry, told);
  }

  private pruneHeld(): void {
    const unanswered = this.notifications.unanswered();
    for (const [zone, map] of this.held) {
      for (const [path, held] of map) if (!held.busy && !unanswered.has(path)) map.delete(path);
      if (map.size === 0) this.held.delete(zone);
    }
  }

  // --- Watermarks ----------------------------------------------------------------------------

  /**
   * Never past a file that arrived and was neither moved nor answered: still settling in the
   * watcher, pending, handed to a run, offered to the user or waiting for a retry. Without the
   * watcher's answer the marks stay where they were.
   */
  async saveWatermarks(): Promise<void> {
    // Taken first: a file made after it is above the mark anyway. A batch the watcher sent
    // before it answered reaches this page first, so its files are pending by then.
    const now = this.now();
    let unsettled: Record<string, number>;
    let status: Awaited<ReturnType<typeof commands.auto_watch_status>>;
    try {
      status = await commands.auto_watch_status();
      unsettled = status.unsettled ?? {};
    } catch (error) {
      console.error("[Rangement auto] Surveillance impossible :", error);
      return;
    }
    const marks = readWatermarks();
    const waiting = readWaiting();
    this.pruneHeld();
    for (const entry of activeAutoSortEntries()) {
      const zone = entry.path;
      let mark = now;
      const paths = new Set<string>(status.unsettledPaths?.[zone] ?? []);
      const settling = unsettled[zone];
      if (typeof settling === "number") mark = Math.min(mark, settling - 1);
      const hold = (path: string, itemMark: number | undefined) => {
        paths.add(path);
        if (itemMark !== undefined) mark = Math.min(mark, itemMark);
      };
      for (const item of this.pending.get(zone) ?? []) hold(item.path, item.mark);
      for (const [path, held] of this.held.get(zone) ?? []) hold(path, held.mark);
      for (const file of this.retries.get(zone)?.files ?? []) hold(file.path, file.mark);
      for (const item of this.stuck.get(zone)?.values() ?? []) hold(item.path, item.mark);
      marks[zone] = mark;
      if (paths.size > 0) waiting[zone] = [...paths];
      else delete waiting[zone];
    }
    // The paths first: a kill between the two writes leaves the older, lower mark.
    writeStorage(WAITING_KEY, JSON.stringify(waiting));
    writeStorage(SEEN_KEY, JSON.stringify(marks));
  }

  // --- Sorting -------------------------------------------------------------------------------

  private async destinationReachable(entry: AutoSortEntry): Promise<boolean> {
    const root = entry.preset.destinationRoot?.trim();
    if (!root) return true;
    try {
      return await fs.exists(root);
    } catch {
      return false;
    }
  }

  async runFileBatch(batch: { zone: string; files: NewFile[]; approved?: boolean }, attempt = 0): Promise<void> {
    this.hold(batch.zone, batch.files);
    try {
      await this.sortFiles(batch, attempt);
    } finally {
      this.release(batch.zone, batch.files);
    }
  }

  private async sortFiles(batch: { zone: string; files: NewFile[]; approved?: boolean }, attempt: number): Promise<void> {
    const entry = findActiveEntryByPath(batch.zone);
    if (!entry || this.paused) return;
    if (!(await this.destinationReachable(entry))) return this.scheduleRetry(entry, batch, attempt);
    let moves: PlannedMove[];
    let reviewItems: ReviewItem[] = [];
    if (readsDocuments(entry)) {
      if (!this.placement) {
        console.info("[Rangement auto] Placement des documents indisponible, fichiers laissés en place :", batch.zone);
        return;
      }
      const placed = await this.placement(batch.files, entry, { aiAllowed: entry.preset.reading?.ai !== false });
      addReviewItems(placed.reviewItems);
      moves = placed.moves;
      reviewItems = placed.reviewItems;
    } else {
      moves = await planRuleMoves(batch.files, entry);
    }
    await this.notifications.deliverMoves(entry, moves, batch.approved === true);
    this.notifications.queueReview(entry, reviewItems);
  }

  private scheduleRetry(entry: AutoSortEntry, batch: { zone: string; files: NewFile[] }, attempt: number): void {
    const existing = this.retries.get(batch.zone);
    if (existing) {
      const known = new Set(existing.files.map((f) => f.path));
      existing.files.push(...batch.files.filter((f) => !known.has(f.path)));
      return;
    }
    if (attempt >= this.c.retryDelays.length) {
      console.error("[Rangement auto] Destination toujours inaccessible, fichiers laissés en place :", entry.preset.destinationRoot);
      if (entry.preset.reading?.enabled) {
        const items: ReviewItem[] = batch.files.map((f) => ({
          id: makeId(),
          categoryId: entry.categoryId,
          path: f.path,
          fileName: f.name,
          reasons: ["destination_unavailable"],
          createdAt: this.now(),
        }));
        addReviewItems(items);
        this.notifications.queueReview(entry, items);
      }
      return;
    }
    const record: RetryRecord = {
      files: [...batch.files],
      attempt,
      timer: setTimeout(() => {
        this.retries.delete(batch.zone);
        void this.runFileBatch({ zone: batch.zone, files: record.files }, attempt + 1);
      }, this.c.retryDelays[attempt]),
    };
    this.retries.set(batch.zone, record);
  }

  async runFolderBatch(zone: string, folders: ZoneFile[], approved = false): Promise<void> {
    const entry = findActiveEntryByPath(zone);
    if (!entry || this.paused || readsDocuments(entry)) return;
    if (!(await this.destinationReachable(entry))) return;
    await this.notifications.deliverMoves(entry, await planFolderMoves(folders, entry), approved);
  }
}

let runtime: AutoSortRuntime | null = null;
const startListeners = new Set<() => void>();

/** The root calls it at start and after each change of language. */
export function startAutoSortRuntime(options: { t: TranslateFn }): void {
  if (!isDesktopShell()) return;
  runtime ??= new AutoSortRuntime();
  const first = !runtime.started;
  void runtime.start(options.t);
  if (first) for (const listener of [...startListeners]) listener();
}

/** Whether the runtime runs in this window: the Tidy page shows auto-sort's menu and offer only then. */
export function isAutoSortRuntimeStarted(): boolean {
  return runtime?.started === true;
}

/** For views: true once the runtime has started in this window. */
export function useAutoSortRuntimeStarted(): boolean {
  return useSyncExternalStore(
    (listener) => {
      startListeners.add(listener);
      return () => startListeners.delete(listener);
    },
    isAutoSortRuntimeStarted,
    isAutoSortRuntimeStarted,
  );
}

/** The document placement joins the runtime once it exists. */
export function setDocumentPlacement(placement: DocumentPlacement | null): void {
  runtime ??= new AutoSortRuntime();
  runtime.placement = placement;
}

