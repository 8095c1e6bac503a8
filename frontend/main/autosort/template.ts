// What auto-sort reads of a Tidy template and its rules. Tidy's own records carry more; these
// shapes name only the fields the planner, the placement and the menu look at.
import type { LocalizedText } from "../../appShell";

export interface SortRule {
  folderName: LocalizedText;
  extensions: string[];
  dateMode?: "" | "year" | "month" | "year-month" | string;
  isOthers?: boolean;
  [key: string]: unknown;
}

export interface ReadingSettings {
  enabled?: boolean;
  subfolderBy?: "group" | "type" | "none";
  rename?: boolean;
  ai?: boolean;
}

export interface SortTemplate {
  name?: LocalizedText;
  masterFolder?: string | null;
  destinationRoot?: string;
  reading?: ReadingSettings;
  rules: SortRule[];
  [key: string]: unknown;
}
