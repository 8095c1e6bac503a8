// The notifier window sits 8 logical pixels from the bottom-right corner of its monitor's work
// area, whatever the display scale.
import { getCurrentWindow, logicalSize, physicalPosition, type Monitor } from "../appShell/services/window";

export const NOTIFIER_MARGIN = 8;

/** The window's top-left corner in physical pixels for a window of this logical size. */
export function notifierPosition(monitor: Monitor, width: number, height: number): { x: number; y: number } {
  const { position, size } = monitor.workArea;
  const scale = monitor.scaleFactor || 1;
  return {
    x: position.x + size.width - Math.round((width + NOTIFIER_MARGIN) * scale),
    y: position.y + size.height - Math.round((height + NOTIFIER_MARGIN) * scale),
  };
}

/** Sizes the window (logical pixels, rounded up), places it when the monitor is known, shows it. */
export async function placeNotifierWindow(width: number, height: number): Promise<void> {
  const win = getCurrentWindow();
  const w = Math.ceil(width);
  const h = Math.ceil(height);
  await win.setSize(logicalSize(w, h));
  let monitor: Monitor | null = null;
  try {
    monitor = await win.currentMonitor();
  } catch {
    monitor = null;
  }
  if (monitor) {
    const { x, y } = notifierPosition(monitor, w, h);
    await win.setPosition(physicalPosition(x, y));
  }
  await win.show();
}
