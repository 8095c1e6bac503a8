// The three built-in Tidy folders with their built-in templates, and the starter template
// every user folder falls back to.
import { DOCUMENT_EXTENSIONS, EXTENSION_FAMILIES, OFFICE_EXTENSIONS, type FamilyId } from "./families";
import type { KnownDirs, TidyFolder, TidyRule, TidyTemplate } from "./types";

export const TIDY_BUILTIN_FOLDER_IDS = ["downloads", "desktop", "documents"] as const;
export type BuiltinFolderId = (typeof TIDY_BUILTIN_FOLDER_IDS)[number];

export function isBuiltinFolderId(id: string): id is BuiltinFolderId {
  return (TIDY_BUILTIN_FOLDER_IDS as readonly string[]).includes(id);
}

const familyRule = (id: string, fr: string, en: string, family: FamilyId): TidyRule =>
  Object.freeze({ id, folderName: { fr, en }, extensionPreset: family, extensions: [...EXTENSION_FAMILIES[family]], dateMode: "" as const });
const listRule = (id: string, fr: string, en: string, extensions: readonly string[]): TidyRule =>
  Object.freeze({ id, folderName: { fr, en }, extensionPreset: "documents", extensions: [...extensions], dateMode: "" as const });
const othersRule = (id: string): TidyRule =>
  Object.freeze({ id, folderName: { fr: "Autres", en: "Others" }, extensionPreset: "custom", extensions: [], dateMode: "" as const, isOthers: true });

function builtinTemplate(id: string, name: { fr: string; en: string }, masterFolder: string | null, rules: TidyRule[]): TidyTemplate {
  return Object.freeze({ id, name, masterFolder, rules: Object.freeze(rules) as TidyRule[], isDefault: true, isRecommended: false });
}

export const DOWNLOADS_TEMPLATES: readonly TidyTemplate[] = [
  builtinTemplate("dl-classique", { fr: "Classique", en: "Classic" }, null, [
    familyRule("r1", "Images", "Images", "images"),
    familyRule("r2", "Vidéos", "Videos", "videos"),
    familyRule("r3", "Audio", "Audio", "musique"),
    familyRule("r4", "Documents", "Documents", "documents"),
    familyRule("r5", "Archives", "Archives", "archives"),
    familyRule("r6", "Installateurs", "Installers", "programmes"),
    othersRule("r7"),
  ]),
];

export const DESKTOP_TEMPLATES: readonly TidyTemplate[] = [
  builtinTemplate("bureau-simple", { fr: "Rangement simple", en: "Simple organization" }, "Rangement", [
    familyRule("r1", "Images", "Images", "images"),
    familyRule("r2", "Documents", "Documents", "documents"),
    familyRule("r3", "Archives", "Archives", "archives"),
    othersRule("r4"),
  ]),
];

export const DOCUMENTS_TEMPLATES: readonly TidyTemplate[] = [
  builtinTemplate("doc-classique", { fr: "Classique", en: "Classic" }, "Rangement", [
    listRule("r1", "PDF", "PDF", ["pdf"]),
    listRule("r2", "Textes", "Text", ["doc", "docx", "txt", "rtf", "md", "odt"]),
    listRule("r3", "Tableaux", "Spreadsheets", ["xls", "xlsx", "csv", "ods"]),
    listRule("r4", "Présentations", "Presentations", ["ppt", "pptx", "odp"]),
    listRule("r5", "Projets", "Projects", DOCUMENT_EXTENSIONS.filter((e) => !OFFICE_EXTENSIONS.includes(e))),
    othersRule("r6"),
  ]),
];

const BUILTIN_TEMPLATES: Readonly<Record<BuiltinFolderId, readonly TidyTemplate[]>> = {
  downloads: DOWNLOADS_TEMPLATES,
  desktop: DESKTOP_TEMPLATES,
  documents: DOCUMENTS_TEMPLATES,
};

const BUILTIN_FOLDERS: ReadonlyArray<Omit<TidyFolder, "path" | "presets"> & { id: BuiltinFolderId }> = [
  { id: "downloads", name: { fr: "Téléchargements", en: "Downloads" }, icon: "Archive", isDefault: true },
  { id: "desktop", name: { fr: "Bureau", en: "Desktop" }, icon: "Grid", isDefault: true },
  { id: "documents", name: { fr: "Documents", en: "Documents" }, icon: "FileText", isDefault: true },
];

/** Icon names the Tidy page header shows an icon for. */
export const TIDY_FOLDER_ICONS = ["Archive", "Grid", "FileText", "Folder", "Code"] as const;

export function builtinTemplatesOf(id: string): readonly TidyTemplate[] {
  return isBuiltinFolderId(id) ? BUILTIN_TEMPLATES[id] : [];
}

/** The three built-in folders, each with a fresh templates list holding its built-in templates. */
export function builtinTidyFolders(known?: KnownDirs | null): TidyFolder[] {
  return BUILTIN_FOLDERS.map((f) => ({ ...f, path: known?.[f.id] ?? "", presets: [...BUILTIN_TEMPLATES[f.id]] }));
}

/** A copy of the Downloads "Classique" template owned by the folder. */
export function starterTemplate(folderId: string): TidyTemplate {
  const base = DOWNLOADS_TEMPLATES[0];
  return {
    ...base,
    id: `${folderId}-classique`,
    rules: base.rules.map((r) => ({ ...r, extensions: [...r.extensions] })),
    isDefault: false,
    isRecommended: false,
    categoryId: folderId,
    createdAt: 0,
    starter: true,
  };
}

/** Every listed id whose list is missing, not a list or empty gets its starter template. */
export function ensureStarterTemplates(
  folderIds: readonly string[],
  map: Readonly<Record<string, unknown>>,
): Record<string, TidyTemplate[]> {
  const out = Object.assign(Object.create(null) as Record<string, TidyTemplate[]>, map);
  for (const id of folderIds) {
    const list = out[id];
    if (!Array.isArray(list) || list.length === 0) out[id] = [starterTemplate(id)];
  }
  return out;
}
