// The records of Tidy mode: rules, templates, folders and history entries.
import type { LocalizedText } from "../../appShell/i18n";

export type DateMode = "" | "year" | "month" | "year-month";

export interface TidyRule {
  id: string;
  folderName: LocalizedText;
  /** "", a family id or "custom": labels the rule; only `extensions` decides. */
  extensionPreset: string;
  extensions: string[];
  dateMode: DateMode;
  isOthers?: boolean;
  /** Inside the template editor only; never stored. */
  parentId?: string;
}

export interface TidyReading {
  enabled: true;
  subfolderBy: "group" | "type" | "none";
  rename: boolean;
  ai: boolean;
}

export interface TidyTemplate {
  id: string;
  name: LocalizedText;
  masterFolder: string | null;
  destinationRoot?: string;
  reading?: TidyReading;
  rules: TidyRule[];
  isDefault: boolean;
  isRecommended: boolean;
  categoryId?: string;
  createdAt?: number;
  starter?: boolean;
}

export interface TidyFolder {
  id: string;
  name: LocalizedText;
  path: string;
  icon: string;
  color?: string;
  isDefault: boolean;
  presets: TidyTemplate[];
  createdAt?: number;
}

export interface TidyHistoryFile {
  source: string;
  destination: string;
  fileName: string;
  isDir?: boolean;
}

export interface TidyHistoryEntry {
  id: string;
  timestamp: Date;
  categoryName: string;
  presetName: string;
  filesCount: number;
  files: TidyHistoryFile[];
  createdDirs?: string[];
  canUndo: boolean;
  inProgress?: boolean;
  interrupted?: boolean;
  /**
   * Moves sent to the core and not yet answered, written before the call: a kill leaves them to be
   * looked at on disk at the next start. Readers of the entry leave this alone.
   */
  unconfirmed?: TidyHistoryFile[];
  /** Moves of the run that failed with their item still in place: how many, and the first error. */
  failed?: { count: number; error: string };
}

export interface KnownDirs {
  downloads: string;
  desktop: string;
  documents: string;
}
