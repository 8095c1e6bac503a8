// The options of a tidy analysis, their defaults, and the month names of date folders.

export type DateFolders = "none" | "year" | "year-month";
export type TidyProfile = "personal" | "pro";

export interface TidyOptions {
  renameDocuments: boolean;
  renameImages: boolean;
  renameOthers: boolean;
  dateFolders: DateFolders;
  imageFormatFolders: boolean;
  organizeFolders: boolean;
  profile: TidyProfile;
  /** The user's company name, at most 80 characters. */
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

/** Index 0 is January. */
export const MONTH_NAMES: Readonly<Record<"fr" | "en", readonly string[]>> = Object.freeze({
  fr: Object.freeze(["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre", "Octobre", "Novembre", "Décembre"]),
  en: Object.freeze(["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"]),
});

/** A complete option record: every field that is missing or of an unknown value takes its default. */
export function resolveTidyOptions(options?: Partial<TidyOptions> | null): TidyOptions {
  const o = (options && typeof options === "object" ? options : {}) as Record<string, unknown>;
  const flag = (key: keyof TidyOptions) => (typeof o[key] === "boolean" ? (o[key] as boolean) : (DEFAULT_TIDY_OPTIONS[key] as boolean));
  const dateFolders = o.dateFolders === "year" || o.dateFolders === "year-month" ? o.dateFolders : "none";
  return {
    renameDocuments: flag("renameDocuments"),
    renameImages: flag("renameImages"),
    renameOthers: flag("renameOthers"),
    dateFolders,
    imageFormatFolders: flag("imageFormatFolders"),
    organizeFolders: flag("organizeFolders"),
    profile: o.profile === "pro" ? "pro" : "personal",
    ownCompany: typeof o.ownCompany === "string" ? Array.from(o.ownCompany).slice(0, 80).join("") : "",
  };
}
