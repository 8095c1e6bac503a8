// Extension families and name patterns by which the engine tells what a file is.
import { DOCUMENT_EXTENSIONS } from "../shared/documentExtensions";

export const TIDY_RAW_IMAGE_EXTENSIONS = [
  "dng", "cr2", "cr3", "nef", "nrw", "arw", "srf", "sr2", "raf", "orf", "rw2", "pef", "srw", "raw", "rwl", "3fr", "iiq", "x3f",
] as const;
export const TIDY_IMAGE_EXTENSIONS = [
  "jpg", "jpeg", "png", "gif", "webp", "avif", "bmp", "tiff", "tif", "heic", "heif", "svg", ...TIDY_RAW_IMAGE_EXTENSIONS,
] as const;
export const TIDY_VIDEO_EXTENSIONS = ["mp4", "mkv", "mov", "avi", "wmv", "webm", "m4v", "flv"] as const;
export const TIDY_AUDIO_EXTENSIONS = ["mp3", "wav", "flac", "aac", "ogg", "m4a", "wma"] as const;
export const TIDY_ARCHIVE_EXTENSIONS = ["zip", "rar", "7z", "tar", "gz", "bz2"] as const;
export const TIDY_EXECUTABLE_EXTENSIONS = ["exe", "msi", "bat", "cmd", "ps1", "appx", "msix"] as const;
export const GRAPHIC_ASSET_EXTENSIONS = ["psd", "ai", "eps", "svg", "sketch", "fig", "xd"] as const;

export type UsageType =
  | "ia_generated"
  | "thumbnail"
  | "audio"
  | "video"
  | "asset_graphique"
  | "document"
  | "archive"
  | "image"
  | "executable"
  | "unknown";

// First match wins, in this order: so svg, ai and psd are graphic assets.
const FAMILY_ORDER: readonly [UsageType, ReadonlySet<string>][] = [
  ["audio", new Set(TIDY_AUDIO_EXTENSIONS)],
  ["video", new Set(TIDY_VIDEO_EXTENSIONS)],
  ["asset_graphique", new Set(GRAPHIC_ASSET_EXTENSIONS)],
  ["document", new Set(DOCUMENT_EXTENSIONS)],
  ["archive", new Set(TIDY_ARCHIVE_EXTENSIONS)],
  ["image", new Set(TIDY_IMAGE_EXTENSIONS)],
  ["executable", new Set(TIDY_EXECUTABLE_EXTENSIONS)],
];

export function familyOfExtension(extension: string): UsageType {
  for (const [usage, set] of FAMILY_ORDER) if (set.has(extension)) return usage;
  return "unknown";
}

/** Names of pictures made by image generators; tested on the name without its last extension. */
export const AI_GENERATED_PATTERNS: readonly RegExp[] = [
  /^Gemini_Generated/i,
  /^ChatGPT[_ ]Image/i,
  /^(?:Image|Photo)[_ ]ChatGPT/i,
  /^DALL[·\-_]?E/i,
  /^Midjourney/i,
  /^Stable[_ ]?Diffusion/i,
  /^AI[_ ]?Generated/i,
  /^Leonardo[_ ]?AI/i,
  /^Firefly/i,
  /^Copilot[_ ]?Image/i,
];

/** Video thumbnails and previews; tested on the full name. */
export const THUMBNAIL_PATTERNS: readonly RegExp[] = [
  /^maxresdefault/i,
  /^hqdefault/i,
  /^mqdefault/i,
  /^sddefault/i,
  /^default\.jpg$/i,
  /thumbnail/i,
  /^thumb[_-]/i,
  /_thumb\./i,
  /preview/i,
];
