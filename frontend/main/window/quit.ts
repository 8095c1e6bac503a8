// Quitting goes through one guard, so a running Tidy move can finish or roll back first.
import { commands } from "../../appShell/commands";
import { getRangerBusyHandle, type RangerBusyHandle } from "../shared/busy";

/** Answers true when the program may end now, false when it took the request over. */
export type QuitGuard = () => Promise<boolean>;

let guard: QuitGuard | null = null;

/** A newer guard replaces the older one; null empties the slot. */
export function setQuitGuard(next: QuitGuard | null): void {
  guard = next;
}

/** True without a guard; a guard that throws lets the program quit. */
export async function runQuitGuard(): Promise<boolean> {
  const current = guard;
  if (!current) return true;
  try {
    return await current();
  } catch (error) {
    console.warn("[Quitter] Garde en échec, fermeture autorisée :", error);
    return true;
  }
}

/** Asks the guard, then ends the program; a refusing guard keeps it running. */
export async function quitApp(): Promise<void> {
  if (await runQuitGuard()) await commands.quit_app();
}

/** Ends the program without asking the guard. */
export async function quitAppNow(): Promise<void> {
  await commands.quit_app();
}

function isMoving(handle: RangerBusyHandle | null): boolean {
  return !!handle && (handle.moving || handle.undoing);
}

/**
 * The guard of the Tidy page's moves: lets the program quit at once unless files are being
 * moved or put back; then calls `onBusy` (which shows the window and asks) and refuses.
 */
export function createTidyQuitGuard(onBusy: () => void): QuitGuard {
  return async () => {
    if (!isMoving(getRangerBusyHandle())) return true;
    onBusy();
    return false;
  };
}

export const QUIT_POLL_MS = 400;
export const QUIT_CALM_READINGS = 3;

/**
 * After the user chose to quit during a move: stop and put back what was moved, then end the
 * program once three readings in a row, 400 ms apart, find nothing moving. Returns a function
 * that stops waiting (for a root that goes away; the quit request itself is never withdrawn).
 */
export function quitWhenIdle(): () => void {
  getRangerBusyHandle()?.stopAndRestore();
  let calm = 0;
  const timer = setInterval(() => {
    if (isMoving(getRangerBusyHandle())) {
      calm = 0;
      return;
    }
    calm += 1;
    if (calm >= QUIT_CALM_READINGS) {
      clearInterval(timer);
      quitAppNow().catch((error) => console.error("[Quitter] Fermeture impossible :", error));
    }
  }, QUIT_POLL_MS);
  return () => clearInterval(timer);
}
