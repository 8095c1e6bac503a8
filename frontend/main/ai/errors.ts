// Typed errors of the local AI runtime (native side) and of the model server (HTTP side).

export const LOCAL_AI_ERROR_CODES = [
  "unsupported",
  "ram_low",
  "disk_full",
  "network",
  "blocked",
  "checksum",
  "cancelled",
  "start_failed",
  "engine_old",
  "write_failed",
  "not_installed",
] as const;

export type LocalAIErrorCode = (typeof LOCAL_AI_ERROR_CODES)[number] | "unknown";

export class LocalAIError extends Error {
  readonly code: LocalAIErrorCode;
  readonly detail: string;
  constructor(code: LocalAIErrorCode, detail = "") {
    super(`Local AI: ${code}${detail ? ` (${detail})` : ""}`);
    this.name = "LocalAIError";
    this.code = code;
    this.detail = detail;
  }
}

/** An HTTP error answer of the local model server. */
export class AIError extends Error {
  readonly status: number;
  readonly body: string;
  constructor(status: number, body: string) {
    super(`AI engine error ${status}: ${body}`);
    this.name = "AIError";
    this.status = status;
    this.body = body;
  }
}

function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.message;
  try {
    return String(value);
  } catch {
    return "";
  }
}

/** Native error texts are "code:detail"; anything else is "unknown" with the whole text. */
export function toLocalAIError(value: unknown): LocalAIError {
  if (value instanceof LocalAIError) return value;
  const text = textOf(value);
  const colon = text.indexOf(":");
  const head = (colon >= 0 ? text.slice(0, colon) : text).trim();
  if ((LOCAL_AI_ERROR_CODES as readonly string[]).includes(head)) {
    return new LocalAIError(head as LocalAIErrorCode, colon >= 0 ? text.slice(colon + 1).trim() : "");
  }
  return new LocalAIError("unknown", text);
}
