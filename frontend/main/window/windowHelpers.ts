// The main window's own show, hide, reveal-at-start and close interception.
import { commands } from "../../appShell/commands";
import { isDesktopShell } from "../../appShell/ipc";
import { getCurrentWindow } from "../../appShell/services/window";

export { isDesktopShell };

/** Show, unminimise, focus: each step is tried even when an earlier one failed. Never throws. */
export async function showMainWindow(): Promise<void> {
  const win = getCurrentWindow();
  for (const step of [win.show, win.unminimize, win.setFocus]) {
    try {
      await step();
    } catch (error) {
      console.error("[Fenêtre] Premier plan impossible :", error);
    }
  }
}

/** Hides the window; a failure reaches the caller. */
export function hideMainWindow(): Promise<void> {
  return getCurrentWindow().hide();
}

let revealed = false;

/**
 * Shows the window once per page load, unless the program was started at log-on. A failed
 * question counts as a start in the foreground.
 */
export async function revealMainWindowAtStart(): Promise<void> {
  if (!isDesktopShell() || revealed) return;
  revealed = true;
  await new Promise((resolve) => setTimeout(resolve, 0));
  let background = false;
  try {
    background = (await commands.started_in_background()) === true;
  } catch {
    background = false;
  }
  if (!background) await showMainWindow();
}

/** From now on the window's close requests only call `handler`; resolves with the undo. */
export function interceptWindowClose(handler: () => void): Promise<() => void> {
  return getCurrentWindow().onCloseRequested((event) => {
    event.preventDefault();
    handler();
  });
}
