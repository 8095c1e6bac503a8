// The pages' door to the local AI runtime: every native failure becomes a LocalAIError,
// and callers that need the model while it is missing share one install request.
import { commands, LOCAL_AI_PROGRESS_EVENT, type LocalAiProgress, type LocalAiStatus } from "../../appShell/commands";
import { isDesktopShell, listen } from "../../appShell/ipc";
import { LocalAIError, toLocalAIError } from "./errors";

export const LOCAL_AI_CHANGED_EVENT = "vantry:local-ai-changed";
export const LOCAL_AI_INSTALL_EVENT = "vantry:local-ai-install";
/** Raised with the `LocalAIError` as detail when the installed engine cannot start. */
export const LOCAL_AI_FAILED_EVENT = "vantry:local-ai-failed";

// Start failures the user must read: the callers end their task without a word of their own.
const EXPLAINED_START_FAILURES = new Set(["engine_old", "start_failed", "blocked"]);

function raise(name: string): void {
  window.dispatchEvent(new Event(name));
}

function requireShell(): void {
  if (!isDesktopShell()) throw new LocalAIError("unsupported");
}

export function isLocalAIReady(status: Pick<LocalAiStatus, "engineReady" | "modelReady"> | null | undefined): boolean {
  return status?.engineReady === true && status?.modelReady === true;
}

export async function getLocalAIStatus(): Promise<LocalAiStatus> {
  requireShell();
  try {
    return await commands.local_ai_status();
  } catch (e) {
    throw toLocalAIError(e);
  }
}

export async function installLocalAI(profile: string, onProgress: (p: LocalAiProgress) => void): Promise<void> {
  requireShell();
  let unlisten: (() => void) | null = null;
  try {
    unlisten = await listen<LocalAiProgress>(LOCAL_AI_PROGRESS_EVENT, (e) => onProgress(e.payload));
    await commands.local_ai_install(profile);
    raise(LOCAL_AI_CHANGED_EVENT);
  } catch (e) {
    throw toLocalAIError(e);
  } finally {
    unlisten?.();
  }
}

export async function cancelLocalAI(): Promise<void> {
  try {
    await commands.local_ai_cancel();
  } catch {
    /* nothing to cancel */
  }
}

export async function uninstallLocalAI(): Promise<void> {
  try {
    await commands.local_ai_uninstall();
  } catch (e) {
    throw toLocalAIError(e);
  }
  raise(LOCAL_AI_CHANGED_EVENT);
}

/** The running server's port, started when needed. */
export async function startLocalAI(): Promise<number> {
  let port: unknown;
  try {
    port = await commands.local_ai_start();
  } catch (e) {
    const failure = toLocalAIError(e);
    if (EXPLAINED_START_FAILURES.has(failure.code)) window.dispatchEvent(new CustomEvent(LOCAL_AI_FAILED_EVENT, { detail: failure }));
    throw failure;
  }
  // The address is built from this number alone: anything but a port is refused.
  if (typeof port !== "number" || !Number.isInteger(port) || port < 1 || port > 65535) {
    throw new LocalAIError("unknown", `port ${String(port)}`);
  }
  return port;
}

/** What the model is wanted for: reading documents (which can also go on without it) or anything else. */
export type InstallPurpose = "reading" | "other";

interface PendingInstall {
  promise: Promise<void>;
  resolve: () => void;
  reject: (error: unknown) => void;
  purpose: InstallPurpose;
}

let pending: PendingInstall | null = null;

export function isLocalAIInstallPending(): boolean {
  return pending !== null;
}

/** What the pending install request is for; null without one (the settings' own install). */
export function pendingInstallPurpose(): InstallPurpose | null {
  return pending?.purpose ?? null;
}

export function settleLocalAIInstall(error?: unknown): void {
  const request = pending;
  if (!request) return;
  pending = null;
  if (error === undefined) request.resolve();
  else request.reject(error);
}

/** One shared request however many callers need the model at once; the first one says what for. */
export function requestLocalAIInstall(purpose: InstallPurpose = "other"): Promise<void> {
  if (pending) return pending.promise;
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  pending = { promise, resolve, reject, purpose };
  raise(LOCAL_AI_INSTALL_EVENT);
  return promise;
}

/**
 * Before a long task that will need the model: when it is missing and no engine can run here,
 * the install dialog says so at once instead of after the task's first part. Resolves when
 * the dialog ends well (or there is nothing to say); a status that cannot be read says nothing.
 */
export async function askEarlyWithoutEngine(purpose: InstallPurpose): Promise<void> {
  let status: LocalAiStatus;
  try {
    status = await getLocalAIStatus();
  } catch {
    return;
  }
  if (!isLocalAIReady(status) && status.engineAvailable === false) await requestLocalAIInstall(purpose);
}

/** Makes sure the model is installed and its server runs; resolves with the port. */
export async function ensureLocalAI(purpose: InstallPurpose = "other"): Promise<number> {
  const status = await getLocalAIStatus();
  if (!isLocalAIReady(status)) await requestLocalAIInstall(purpose);
  return startLocalAI();
}
