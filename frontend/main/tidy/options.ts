// The options of the AI-assisted proposals, kept under vantry_ranger_ai_options.
import { writeStorage } from "../../appShell/storage";
import { DEFAULT_TIDY_OPTIONS, type TidyOptions } from "../tidy-engine/options";

export const TIDY_OPTIONS_KEY = "vantry_ranger_ai_options";
export const OWN_COMPANY_MAX = 80;

/** The first `max` characters, counted in code points so no half character is kept. */
export function cutText(text: string, max: number): string {
  const points = Array.from(text);
  return points.length > max ? points.slice(0, max).join("") : text;
}

/** Each stored field on its own: a wrong one takes its default. */
export function loadTidyOptions(): TidyOptions {
  let stored: unknown = null;
  try {
    const text = localStorage.getItem(TIDY_OPTIONS_KEY);
    stored = text === null ? null : JSON.parse(text);
  } catch {
    stored = null;
  }
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return { ...DEFAULT_TIDY_OPTIONS };
  const o = stored as Record<string, unknown>;
  const bool = (key: "renameDocuments" | "renameImages" | "renameOthers" | "imageFormatFolders" | "organizeFolders") =>
    typeof o[key] === "boolean" ? (o[key] as boolean) : DEFAULT_TIDY_OPTIONS[key];
  return {
    renameDocuments: bool("renameDocuments"),
    renameImages: bool("renameImages"),
    renameOthers: bool("renameOthers"),
    dateFolders: o.dateFolders === "year" || o.dateFolders === "year-month" ? o.dateFolders : "none",
    imageFormatFolders: bool("imageFormatFolders"),
    organizeFolders: bool("organizeFolders"),
    profile: o.profile === "pro" ? "pro" : "personal",
    ownCompany: typeof o.ownCompany === "string" ? cutText(o.ownCompany, OWN_COMPANY_MAX) : "",
  };
}

export function saveTidyOptions(options: TidyOptions): void {
  writeStorage(TIDY_OPTIONS_KEY, JSON.stringify(options));
}

/** Identifies the options the proposals were made with ("1|0|0|none|0|1|personal|" for the defaults). */
export function tidyOptionsKey(o: TidyOptions): string {
  const b = (v: boolean) => (v ? "1" : "0");
  return [
    b(o.renameDocuments),
    b(o.renameImages),
    b(o.renameOthers),
    o.dateFolders,
    b(o.imageFormatFolders),
    b(o.organizeFolders),
    o.profile,
    o.ownCompany.trim().toLowerCase(),
  ].join("|");
}
