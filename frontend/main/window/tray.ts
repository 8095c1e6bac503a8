// The tray icon and its menu. Calls are queued, so looking the icon up and creating it never
// interleave between two calls.
import { defaultWindowIcon } from "../../appShell/services/app";
import { Menu } from "../../appShell/services/menu";
import { TrayIcon, type TrayIconEvent } from "../../appShell/services/tray";
import { quitApp } from "./quit";
import { showMainWindow } from "./windowHelpers";

export interface TrayTexts {
  tooltip: string;
  open: string;
  pause: string;
  resume: string;
  quit: string;
}

export const TRAY_ID = "vantry-tray";
export const TRAY_MENU_IDS = { open: "vantry-open", pause: "vantry-pause", quit: "vantry-quit" } as const;

// Left click where the system reports it, and the middle click that desktops without a
// left click offer instead; the menu opens with the right button.
function showOnClick(event: TrayIconEvent): void {
  if (event.type === "Click" && event.buttonState === "Up" && (event.button === "Left" || event.button === "Middle")) {
    void showMainWindow();
  }
}

async function refreshTray(texts: TrayTexts, paused: boolean, onPause: () => void): Promise<void> {
  const menu = await Menu.new({
    items: [
      { id: TRAY_MENU_IDS.open, text: texts.open, action: () => void showMainWindow() },
      { id: TRAY_MENU_IDS.pause, text: paused ? texts.resume : texts.pause, action: () => onPause() },
      { separator: true },
      {
        id: TRAY_MENU_IDS.quit,
        text: texts.quit,
        action: () => void quitApp().catch((error) => console.error("[Quitter] Fermeture impossible :", error)),
      },
    ],
  });
  const existing = await TrayIcon.getById(TRAY_ID);
  if (existing) {
    await existing.setMenu(menu);
    await existing.setTooltip(texts.tooltip);
    return;
  }
  const icon = (await defaultWindowIcon()) ? "app" : null;
  await TrayIcon.new({
    id: TRAY_ID,
    icon,
    tooltip: texts.tooltip,
    menu,
    showMenuOnLeftClick: false,
    action: showOnClick,
  });
}

let queue: Promise<void> = Promise.resolve();

/** Creates or refreshes the tray icon; settles once this call's work is done, never rejects. */
export function updateTray(texts: TrayTexts, paused: boolean, onPause: () => void): Promise<void> {
  const run = queue.then(() =>
    refreshTray(texts, paused, onPause).catch((error) => console.error("[Rangement auto] Icône impossible :", error)),
  );
  queue = run;
  return run;
}
