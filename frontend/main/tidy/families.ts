// Extension families and the fixed extension lists of Tidy mode.
import type { LocalizedText } from "../../appShell/i18n";
import { DOCUMENT_EXTENSIONS } from "../shared/documentExtensions";

export type FamilyId = "images" | "videos" | "musique" | "documents" | "archives" | "programmes";

/** Family order, wherever families are listed or merged. */
export const FAMILY_ORDER: readonly FamilyId[] = ["images", "videos", "musique", "documents", "archives", "programmes"];

export { DOCUMENT_EXTENSIONS };

export const EXTENSION_FAMILIES: Readonly<Record<FamilyId, readonly string[]>> = {
  images: [
    "jpg", "jpeg", "png", "gif", "webp", "avif", "bmp", "tiff", "tif", "heic", "heif", "svg", "dng", "cr2", "cr3",
    "nef", "arw", "raf", "orf", "rw2",
  ],
  videos: ["mp4", "mkv", "mov", "avi", "wmv", "webm", "m4v"],
  musique: ["mp3", "wav", "flac", "aac", "ogg", "m4a"],
  documents: DOCUMENT_EXTENSIONS,
  archives: ["zip", "rar", "7z", "tar", "gz", "bz2"],
  programmes: ["exe", "msi", "bat", "cmd", "ps1", "appx", "msix"],
};

export const FAMILY_LABELS: Readonly<Record<FamilyId | "autres", { fr: string; en: string }>> = {
  images: { fr: "Images", en: "Images" },
  videos: { fr: "Vidéos", en: "Videos" },
  musique: { fr: "Audio", en: "Audio" },
  documents: { fr: "Documents", en: "Documents" },
  archives: { fr: "Archives", en: "Archives" },
  programmes: { fr: "Installateurs", en: "Installers" },
  autres: { fr: "Autres", en: "Others" },
};

export const OFFICE_EXTENSIONS: readonly string[] = [
  "pdf", "doc", "docx", "txt", "rtf", "md", "odt", "xls", "xlsx", "csv", "ods", "ppt", "pptx", "odp",
];
export const LEGACY_DOCUMENT_EXTENSIONS: readonly string[] = [
  "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "rtf", "md", "odt", "ods", "odp", "csv",
];
export const LEGACY_IMAGE_EXTENSIONS: readonly string[] = ["jpg", "jpeg", "png", "gif"];
export const INSTALLER_EXTENSIONS: readonly string[] = ["exe", "msi"];
export const MEDIA_EXTENSIONS: readonly string[] = [
  "jpg", "jpeg", "png", "gif", "heic", "webp", "mp4", "mov", "mkv", "avi", "mp3", "wav", "flac", "m4a",
];

export const IGNORED_NAMES: readonly string[] = ["desktop.ini", "thumbs.db", ".ds_store"];
export const PARTIAL_EXTENSIONS: readonly string[] = [
  "crdownload", "part", "partial", "download", "opdownload", "tmp", "temp", "crswap", "td", "aria2", "!ut", "!qb", "lock",
];
export const SHORTCUT_EXTENSIONS: readonly string[] = ["lnk", "url"];

export function isFamilyId(value: unknown): value is FamilyId {
  return typeof value === "string" && (FAMILY_ORDER as readonly string[]).includes(value);
}

/** The family an extension belongs to, or null. */
export function familyOfExtension(extension: string): FamilyId | null {
  const ext = extension.toLowerCase();
  return FAMILY_ORDER.find((f) => EXTENSION_FAMILIES[f].includes(ext)) ?? null;
}

export function familyLabel(id: FamilyId | "autres", language: "fr" | "en"): string {
  return FAMILY_LABELS[id][language];
}

export type { LocalizedText };
