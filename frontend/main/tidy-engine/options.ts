// The options of the tidy proposals and the month names of date folders.
import type { Language } from "../../appShell/i18n";

export interface TidyOptions {
  renameDocuments: boolean;
  renameImages: boolean;
  renameOthers: boolean;
  dateFolders: "none" | "year" | "year-month";
  imageFormatFolders: boolean;
  organizeFolders: boolean;
  profile: "personal" | "pro";
  ownCompany: string;
}

export const DEFAULT_TIDY_OPTIONS: Readonly<TidyOptions> = Object.freeze({
  renameDocuments: true,
  renameImages: false,
  renameOthers: false,
  dateFolders: "none",
  imageFormatFolders: false,
  organizeFolders: true,
  profile: "personal",
  ownCompany: "",
});

export const MONTH_NAMES: Readonly<Record<Language, readonly string[]>> = {
  fr: ["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre", "Novembre", "Décembre"],
  en: ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"],
};
