// Closing the main window keeps the program in the notification area. The explanation is shown
// until the user acknowledges it with its box ticked.
import { writeStorage } from "../../appShell/storage";
import { hideMainWindow } from "./windowHelpers";

export const CLOSE_TO_TRAY_ACK_KEY = "vantry_close_to_tray_ack";
export const CLOSE_TO_TRAY_INTRO_EVENT = "vantry:close-to-tray-intro";

/** Remembers the acknowledgement when asked, then hides the main window without waiting. */
export function closeToTray(dontShowAgain: boolean): void {
  if (dontShowAgain) writeStorage(CLOSE_TO_TRAY_ACK_KEY, "1");
  hideMainWindow().catch((error) => console.error("[Fenêtre] Masquage impossible :", error));
}
