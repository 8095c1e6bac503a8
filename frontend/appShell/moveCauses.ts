// Why a move failed, in the user's words: the error texts of the safe move (a code, or
// "copy_failed:" and the system's message) read as one of a few causes.
import type { TranslateFn } from "./i18n";

export type MoveCause = "disk_full" | "read_only" | "denied" | "protected" | "incomplete" | "gone" | "other";

const CAUSE_KEYS: Record<Exclude<MoveCause, "other">, string> = {
  disk_full: "moveCauseDiskFull",
  read_only: "moveCauseReadOnly",
  denied: "moveCauseDenied",
  protected: "moveCauseProtected",
  incomplete: "moveCauseIncomplete",
  gone: "moveCauseGone",
};

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function moveCause(error: unknown): MoveCause {
  const text = errorText(error);
  if (/os error (28|122)\)|no space left|disk quota|^disk_full/i.test(text)) return "disk_full";
  if (/os error 30\)|read-only file system/i.test(text)) return "read_only";
  if (/os error (1|13)\)|permission denied|operation not permitted/i.test(text)) return "denied";
  if (/^(forbidden_path|outside_root|invalid_target)$/.test(text)) return "protected";
  if (text === "verify_failed") return "incomplete";
  if (text === "not_found") return "gone";
  return "other";
}

/** The cause as a short phrase to put in a sentence; an unknown one shows the error itself. */
export function moveCauseText(t: TranslateFn, error: unknown): string {
  const cause = moveCause(error);
  if (cause === "other") return t("moveCauseOther", { error: errorText(error).replace(/^copy_failed:/, "") });
  return t(CAUSE_KEYS[cause]);
}
