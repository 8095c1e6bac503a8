// What the Create page derives from its state, and the creation itself with its progress.
import { joinPath } from "../../appShell/paths";
import type { TranslateFn } from "../../appShell/i18n";
import { shortenHomePath } from "../shared/paths";
import { sanitizeFolderName, sanitizeFolderTree } from "../tidy-engine/folderNameCleaner";
import type { FolderNode } from "../shared/folderNode";

export interface FolderCounts {
  top: number;
  below: number;
}

export function countFolders(tree: readonly FolderNode[]): FolderCounts {
  let below = 0;
  const stack = tree.flatMap((n) => n.children ?? []);
  while (stack.length > 0) {
    const node = stack.pop()!;
    below += 1;
    if (node.children) stack.push(...node.children);
  }
  return { top: tree.length, below };
}

/** "2 folders · 5 subfolders"; empty for an empty tree. */
export function folderCountText(tree: readonly FolderNode[], t: TranslateFn): string {
  const { top, below } = countFolders(tree);
  if (top === 0) return "";
  const main = t(top > 1 ? "createSumFolderMany" : "createSumFolderOne", { n: top });
  return below > 0 ? `${main} · ${t(below > 1 ? "createSumSubMany" : "createSumSubOne", { n: below })}` : main;
}

export const projectFolderNameOf = (projectName: string): string => sanitizeFolderName(projectName);

/** The project folder: inside the destination, with one separator. */
export const projectBasePath = (destination: string, folderName: string): string => joinPath(destination, folderName);

export interface CreateSummary {
  main: string;
  tail: string;
}

/** The line under the structure: what will be made, then what is still missing or where it goes. */
export function createSummary(tree: readonly FolderNode[], folderName: string, destination: string, t: TranslateFn): CreateSummary {
  if (tree.length === 0 || sanitizeFolderTree(tree).length === 0) return { main: "", tail: t("createHintStructure") };
  const main = folderCountText(tree, t);
  if (!folderName) return { main, tail: t("createHintName") };
  if (!destination) return { main, tail: t("createHintDest") };
  return { main, tail: t("createSumIn", { path: joinPath(shortenHomePath(destination), folderName) }) };
}


/** The Create button works only when a press would make something. */
export function createButtonDisabled(creating: boolean, folderName: string, destination: string, tree: readonly FolderNode[]): boolean {
  return creating || !folderName || !destination || sanitizeFolderTree(tree).length === 0;
}

/** Every folder of a tree, at every level (the confirmation's count). */
export const allFolderCount = (tree: readonly FolderNode[]): number => {
  const { top, below } = countFolders(tree);
  return top + below;
};

export const CREATE_FAILED_PREFIX = "create_failed:";

/** The error dialog's message for a failed creation. */
export function creationErrorMessage(error: string, folderName: string, halfMade: boolean, t: TranslateFn): string {
  if (error === "exists") return t("folderExists", { name: folderName });
  if (error === "invalid_name") return t("folderInvalidName");
  const detail = error.startsWith(CREATE_FAILED_PREFIX) ? error.slice(CREATE_FAILED_PREFIX.length) : error;
  const message = t("folderCreateFailed", { error: detail });
  return halfMade ? `${message}\n\n${t("createHalfMade", { name: folderName })}` : message;
}

export const PROGRESS_STEP_MS = 80;
export const PROGRESS_STEP = 10;
export const PROGRESS_CEILING = 90;

export interface CreationRun {
  /** The native creation; rejects with the command's error text. */
  create: () => Promise<unknown>;
  onProgress: (percent: number) => void;
}

/**
 * Runs the creation beside a progress timer (10 % every 80 ms up to 90 %), so even an instant
 * answer shows at least 720 ms of progress. A failure drops the progress to 0 at once.
 */
export function runWithProgress(run: CreationRun, ended?: AbortSignal): Promise<void> {
  let progress = 0;
  let timer: ReturnType<typeof setInterval> | undefined;
  const ticking = new Promise<void>((resolve) => {
    // A page left mid-creation stops the bar at once; the creation itself still finishes.
    if (ended?.aborted) return resolve();
    ended?.addEventListener(
      "abort",
      () => {
        clearInterval(timer);
        resolve();
      },
      { once: true },
    );
    timer = setInterval(() => {
      progress = Math.min(PROGRESS_CEILING, progress + PROGRESS_STEP);
      run.onProgress(progress);
      if (progress >= PROGRESS_CEILING) {
        clearInterval(timer);
        resolve();
      }
    }, PROGRESS_STEP_MS);
  });
  const creating = run.create().catch((error: unknown) => {
    clearInterval(timer);
    run.onProgress(0);
    throw error;
  });
  return Promise.all([ticking, creating]).then(() => undefined);
}

export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
