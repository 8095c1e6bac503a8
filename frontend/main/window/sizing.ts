// Sizing of the main window: fit it into the monitor at start, widen it around the first-start
// questionnaire and give it back its normal size afterwards. The window operations of these
// three go through one queue, so two of them never interleave.
import { isDesktopShell } from "../../appShell/ipc";
import { getCurrentWindow, logicalSize } from "../../appShell/services/window";
import { MAIN_WINDOW_SIZE } from "./mainWindowSize";

export interface LogicalSize {
  width: number;
  height: number;
}

export { MAIN_WINDOW_SIZE };
/** Kept free inside the monitor's work area. */
export const WORK_AREA_MARGIN = 16;

export interface MonitorInfo {
  scaleFactor: number;
  size: LogicalSize;
  workArea?: { size: LogicalSize } | null;
}

/** The window operations the sizing needs; sizes given here are logical, read ones physical. */
export interface SizingWindow {
  isMaximized(): Promise<boolean>;
  unmaximize(): Promise<void>;
  setMinSize(size: LogicalSize): Promise<void>;
  setSize(size: LogicalSize): Promise<void>;
  outerSize(): Promise<LogicalSize>;
  scaleFactor(): Promise<number>;
  center(): Promise<void>;
  currentMonitor(): Promise<MonitorInfo | null>;
}

/** The monitor's work area (its full size without one) in logical pixels; none without a monitor. */
export function workAreaOf(monitor: MonitorInfo | null): LogicalSize | null {
  if (!monitor) return null;
  const area = monitor.workArea?.size ?? monitor.size;
  const scale = monitor.scaleFactor > 0 ? monitor.scaleFactor : 1;
  return { width: area.width / scale, height: area.height / scale };
}

/** 1280 × 800 within the work area less the margin, never below 960 × 600. */
export function fittedSize(workArea: LogicalSize | null): LogicalSize {
  const { width, height, minWidth, minHeight } = MAIN_WINDOW_SIZE;
  if (!workArea) return { width, height };
  return {
    width: Math.max(minWidth, Math.min(width, Math.floor(workArea.width) - WORK_AREA_MARGIN)),
    height: Math.max(minHeight, Math.min(height, Math.floor(workArea.height) - WORK_AREA_MARGIN)),
  };
}

let queue: Promise<void> = Promise.resolve();

/** Runs `work` after the previous sizing operation; a failure ends only this one, silently. */
function enqueue(work: () => Promise<void>): Promise<void> {
  const next = queue.then(work).catch(() => undefined);
  queue = next;
  return next;
}

async function workArea(win: SizingWindow): Promise<LogicalSize | null> {
  try {
    return workAreaOf(await win.currentMonitor());
  } catch {
    return null;
  }
}

/** Shrinks a window that does not fit the work area to the fitted size and centres it. */
export function fitMainWindowAtStart(win: SizingWindow | null): Promise<void> {
  if (!win) return Promise.resolve();
  return enqueue(async () => {
    if (await win.isMaximized()) return;
    const area = await workArea(win);
    if (!area) return;
    const outer = await win.outerSize();
    const scale = (await win.scaleFactor()) || 1;
    if (outer.width / scale <= area.width && outer.height / scale <= area.height) return;
    await win.setSize(fittedSize(area));
    await win.center();
  });
}

/** The questionnaire's own size; the minimum goes down with it so the size can be taken. */
export function resizeForQuestionnaire(win: SizingWindow | null, width: number, height: number): Promise<void> {
  if (!win) return Promise.resolve();
  return enqueue(async () => {
    await win.unmaximize();
    await win.setMinSize({ width: Math.min(width, 480), height: Math.min(height, 300) });
    await win.setSize({ width, height });
    await win.center();
  });
}

/** Back to the normal minimum and the fitted size, centred; resolves when done. */
export function restoreMainWindowSize(win: SizingWindow | null): Promise<void> {
  if (!win) return Promise.resolve();
  return enqueue(async () => {
    await win.setMinSize({ width: MAIN_WINDOW_SIZE.minWidth, height: MAIN_WINDOW_SIZE.minHeight });
    await win.setSize(fittedSize(await workArea(win)));
    await win.center();
  });
}

/** This page's window for the sizing operations; none outside the desktop shell. */
export function mainSizingWindow(): SizingWindow | null {
  if (!isDesktopShell()) return null;
  const win = getCurrentWindow();
  return {
    isMaximized: () => win.isMaximized(),
    unmaximize: async () => {
      if (await win.isMaximized()) await win.toggleMaximize();
    },
    setMinSize: (size) => win.setMinSize(logicalSize(size.width, size.height)),
    setSize: (size) => win.setSize(logicalSize(size.width, size.height)),
    outerSize: async () => {
      const size = await win.outerSize();
      if (!size) throw new Error("no window size");
      return size;
    },
    scaleFactor: () => win.scaleFactor(),
    center: () => win.center(),
    currentMonitor: () => win.currentMonitor(),
  };
}
