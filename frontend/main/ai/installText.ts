// The install dialog's figures and texts: sizes, the time left, and failures explained.
import type { Language, TranslateFn } from "../../appShell/i18n";
import type { LocalAiStatus } from "../../appShell/commands";
import type { LocalAIError } from "./errors";

const GIB = 2 ** 30;
export const DEFAULT_DOWNLOAD_BYTES = 2.6 * GIB;
const SAMPLE_WINDOW_MS = 15_000;
const MIN_SAMPLE_SPAN_MS = 3_000;

export interface ProgressSample {
  at: number;
  downloaded: number;
}

/** Bytes as GiB with one decimal, "," in French. */
export function formatGiB(bytes: number, language: Language): string {
  const value = Number.isFinite(bytes) && bytes > 0 ? bytes / GIB : 0;
  const text = value.toFixed(1);
  return language === "fr" ? text.replace(".", ",") : text;
}

export function offeredBytes(status: LocalAiStatus | null): number {
  const profiles = Array.isArray(status?.profiles) ? status.profiles : [];
  const precise = profiles.find((p) => p?.id === "precise");
  const bytes = precise?.downloadBytes;
  return typeof bytes === "number" && Number.isFinite(bytes) && bytes > 0 ? bytes : DEFAULT_DOWNLOAD_BYTES;
}

/**
 * Adds a sample and returns the kept samples with the seconds left, from the bytes gained
 * since the oldest sample of the last 15 s; none until 3 s of samples show growth.
 */
export function estimateSecondsLeft(
  samples: readonly ProgressSample[],
  now: number,
  downloaded: number,
  total: number,
): { samples: ProgressSample[]; seconds: number | null } {
  const kept = samples.filter((s) => now - s.at <= SAMPLE_WINDOW_MS);
  kept.push({ at: now, downloaded });
  const oldest = kept[0];
  const span = now - oldest.at;
  const gained = downloaded - oldest.downloaded;
  if (span < MIN_SAMPLE_SPAN_MS || gained <= 0 || !(total > 0)) return { samples: kept, seconds: null };
  return { samples: kept, seconds: (Math.max(0, total - downloaded) / gained) * (span / 1000) };
}

export function etaText(seconds: number | null, t: TranslateFn): string {
  if (seconds === null || !Number.isFinite(seconds)) return "";
  if (seconds < 60) return t("localAiEtaUnderMinute");
  return t("localAiEta", { n: Math.ceil(seconds / 60) });
}

/** A whole number written without ".0". */
function plainNumber(value: unknown, fallback: number): string {
  const n = typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
  return String(Math.round(n * 10) / 10);
}

const NEEDS_MIN_CONFIG = new Set(["ram_low", "blocked", "checksum", "start_failed", "write_failed", "unknown"]);

/** The paragraphs that explain a failed installation. */
export function errorParagraphs(error: LocalAIError, status: LocalAiStatus | null, t: TranslateFn): string[] {
  const lines: string[] = [];
  switch (error.code) {
    case "disk_full": {
      const n = Number(error.detail);
      lines.push(t("localAiErrDisk", { n: error.detail.trim() !== "" && Number.isFinite(n) && n > 0 ? n.toFixed(1) : "4" }));
      break;
    }
    case "ram_low":
      lines.push(t("localAiErrRam", { ram: error.detail || "?" }));
      break;
    case "network":
      lines.push(t("localAiErrNetwork"));
      break;
    case "blocked":
      lines.push(t("localAiErrBlocked"));
      break;
    case "checksum":
      lines.push(t("localAiErrChecksum"));
      break;
    case "start_failed":
      lines.push(t("localAiErrStart"));
      break;
    case "write_failed":
      lines.push(t("localAiErrWrite"));
      break;
    case "unsupported":
      lines.push(t("localAiErrUnsupported"), t("localAiNoEngineHow"));
      break;
    case "engine_old": {
      // "version:option": the build needed and the first option the installed one lacks.
      const colon = error.detail.indexOf(":");
      const version = colon > 0 ? error.detail.slice(0, colon) : "";
      const option = colon > 0 ? error.detail.slice(colon + 1) : "";
      lines.push(t("localAiErrEngineOld", { version: version || "?", option: option || "?" }), t("localAiNoEngineHow"));
      break;
    }
    default:
      lines.push(t("localAiErrUnknown"));
  }
  if (NEEDS_MIN_CONFIG.has(error.code)) {
    lines.push(t("localAiMinConfigLinux", { ram: plainNumber(status?.minRamGb, 8), disk: plainNumber(status?.minDiskGb, 4) }));
  }
  return lines;
}
