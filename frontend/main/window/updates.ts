// Finding and installing updates. The updater installs only a package whose signature
// matches the configured public key.
import { isDesktopShell } from "../../appShell/ipc";
import { relaunch } from "../../appShell/services/process";
import { check, type Update } from "../../appShell/services/updater";

export const APP_VERSION = "1.0.6";
export const UPDATE_CHECK_TIMEOUT_MS = 15000;
export const UPDATE_PROMPT_DELAY_MS = 8000;
export const UPDATE_INSTALL_DELAY_MS = 2000;

export type UpdateCheckResult =
  | { kind: "available"; version: string; notes: string; update: Update }
  | { kind: "none" }
  | { kind: "error" };

function withTimeout<T>(work: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timeout after ${ms} ms`)), ms);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

/** Never fails: "none" outside the desktop shell or without a newer version, "error" on any failure. */
export async function checkForUpdate(): Promise<UpdateCheckResult> {
  if (!isDesktopShell()) return { kind: "none" };
  try {
    const update = await withTimeout(check({ timeout: UPDATE_CHECK_TIMEOUT_MS }), UPDATE_CHECK_TIMEOUT_MS);
    if (!update) return { kind: "none" };
    return { kind: "available", version: update.version, notes: update.body ?? "", update };
  } catch (error) {
    console.warn("[Mises à jour] Vérification impossible :", error);
    return { kind: "error" };
  }
}

/** Percentage of `received` out of `total`, rounded and capped at 100; null while the total is unknown. */
export function downloadPercent(received: number, total: number): number | null {
  if (total <= 0) return null;
  return Math.min(100, Math.round((received / total) * 100));
}

/** Downloads, pauses, installs and relaunches; false (and nothing changed) on any failure. */
export async function installUpdate(update: Update, onProgress: (percent: number | null) => void): Promise<boolean> {
  let total = 0;
  let received = 0;
  try {
    await update.download((event) => {
      if (event.event === "Started") {
        total = event.data.contentLength ?? 0;
      } else if (event.event === "Progress") {
        received += event.data.chunkLength;
        onProgress(downloadPercent(received, total));
      }
    });
    await new Promise((resolve) => setTimeout(resolve, UPDATE_INSTALL_DELAY_MS));
    await update.install();
    await relaunch();
    return true;
  } catch (error) {
    console.error("[Mises à jour] Installation refusée ou impossible :", error);
    return false;
  }
}
