// The stores of Tidy folders and templates and how the page loads them. A store that is absent
// or not JSON reads as its default; one that parses with the wrong shape sends the page to the
// built-in folders only and leaves the stored user data untouched.
import { writeStorage } from "../../appShell/storage";
import type { Language, LocalizedText } from "../../appShell/i18n";
import { makeId } from "../../appShell/makeId";
import { pickRememberedTemplate } from "../shared/remembered";
import { builtinTemplatesOf, builtinTidyFolders, ensureStarterTemplates, isBuiltinFolderId, TIDY_BUILTIN_FOLDER_IDS } from "./builtins";
import { EXTENSION_FAMILIES } from "./families";
import { getKnownDirs } from "./files";
import { cleanExtensions, normalizeTidyRule } from "./rules";
import type { KnownDirs, TidyFolder, TidyTemplate } from "./types";

export const TIDY_KEYS = {
  userFolders: "vantry_ranger_custom_categories",
  templates: "vantry_ranger_custom_presets",
  deletedBuiltins: "vantry_ranger_deleted_default_categories",
  selected: "vantry_ranger_selected_category_id",
  sidebarOrder: "vantry_ranger_sidebar_order",
  legacyGroups: "vantry_ranger_category_groups",
  history: "vantry_ranger_actions",
} as const;

export type TemplateMap = Record<string, TidyTemplate[]>;

/** A map whose keys are plain data: "__proto__" or "constructor" never reach a prototype. */
export function emptyMap<T>(): Record<string, T> {
  return Object.create(null) as Record<string, T>;
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function parseJsonOr<T>(text: string | null | undefined, fallback: T): unknown {
  if (text === null || text === undefined) return fallback;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

export function parseStringList(text: string | null | undefined): string[] {
  const value = parseJsonOr(text, []);
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** Legacy folder groups, read once: a group id in the order becomes its members. */
export function mergeLegacyFolderGroups(order: readonly string[]): string[] {
  const text = read(TIDY_KEYS.legacyGroups);
  if (text === null) return [...order];
  const value = parseJsonOr(text, []);
  try {
    localStorage.removeItem(TIDY_KEYS.legacyGroups);
  } catch {
    /* nothing more to do */
  }
  if (!Array.isArray(value)) return [...order];
  const groups = new Map<string, string[]>();
  for (const g of value) {
    if (!isObject(g) || typeof g.id !== "string") continue;
    groups.set(g.id, Array.isArray(g.categoryIds) ? g.categoryIds.filter((c): c is string => typeof c === "string") : []);
  }
  const out: string[] = [];
  for (const id of order) out.push(...(groups.get(id) ?? [id]));
  for (const members of groups.values()) out.push(...members);
  return [...new Set(out)];
}

/** The order's ids that name a folder, then the folders missing from it, in folder order. */
export function reconcileFolderOrder(order: readonly string[], folders: readonly { id: string }[]): string[] {
  const ids = new Set(folders.map((f) => f.id));
  const kept = [...new Set(order.filter((id) => ids.has(id)))];
  const seen = new Set(kept);
  return [...kept, ...folders.map((f) => f.id).filter((id) => !seen.has(id))];
}

class StoreShapeError extends Error {
  constructor(what: string) {
    super(`${what} has the wrong shape`);
    this.name = "StoreShapeError";
  }
}

function storedName(value: unknown): LocalizedText {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  if (isObject(value) && (typeof value.fr === "string" || typeof value.en === "string")) {
    return { fr: typeof value.fr === "string" ? value.fr : "", en: typeof value.en === "string" ? value.en : "" };
  }
  return "";
}

/** A stored template owned by `folderId`, in its current shape; null for what is no template at all. */
export function normalizeStoredTemplate(value: unknown, folderId: string): TidyTemplate | null {
  if (!isObject(value)) return null;
  const id = typeof value.id === "string" && value.id !== "" ? value.id : typeof value.id === "number" ? String(value.id) : makeId();
  const t: TidyTemplate = {
    ...(value as object),
    id,
    name: storedName(value.name),
    masterFolder: typeof value.masterFolder === "string" ? value.masterFolder : null,
    rules: Array.isArray(value.rules) ? value.rules.map((r) => normalizeTidyRule(r)) : [],
    isDefault: false,
    isRecommended: value.isRecommended === true,
    categoryId: folderId,
  } as TidyTemplate;
  if (typeof value.destinationRoot !== "string" || value.destinationRoot.trim() === "") delete t.destinationRoot;
  if (!t.destinationRoot) delete t.reading;
  return t;
}

/** Later templates with the same id replace the earlier one in its place. */
export function mergeTemplatesById(...lists: TidyTemplate[][]): TidyTemplate[] {
  const out: TidyTemplate[] = [];
  const at = new Map<string, number>();
  for (const t of lists.flat()) {
    const i = at.get(t.id);
    if (i === undefined) {
      at.set(t.id, out.length);
      out.push(t);
    } else out[i] = t;
  }
  return out;
}

interface StoredUserFolder {
  raw: Record<string, unknown>;
  folder: TidyFolder;
}

function readDeletedIds(): string[] {
  const value = parseJsonOr(read(TIDY_KEYS.deletedBuiltins), []);
  if (!Array.isArray(value)) throw new StoreShapeError(TIDY_KEYS.deletedBuiltins);
  return value.filter((v): v is string => typeof v === "string");
}

function readUserFolders(): StoredUserFolder[] {
  const value = parseJsonOr(read(TIDY_KEYS.userFolders), []);
  if (!Array.isArray(value)) throw new StoreShapeError(TIDY_KEYS.userFolders);
  return value.map((raw) => {
    if (!isObject(raw) || (typeof raw.id !== "string" && typeof raw.id !== "number") || String(raw.id) === "") {
      throw new StoreShapeError(TIDY_KEYS.userFolders);
    }
    const folder: TidyFolder = {
      id: String(raw.id),
      name: storedName(raw.name),
      path: typeof raw.path === "string" ? raw.path : "",
      icon: typeof raw.icon === "string" ? raw.icon : "Folder",
      isDefault: false,
      presets: [],
      createdAt: typeof raw.createdAt === "number" ? raw.createdAt : undefined,
    };
    if (typeof raw.color === "string") folder.color = raw.color;
    return { raw, folder };
  });
}

function readTemplateMap(): Record<string, unknown> {
  const value = parseJsonOr(read(TIDY_KEYS.templates), {});
  const map = emptyMap<unknown>();
  if (isObject(value)) for (const key of Object.keys(value)) map[key] = value[key];
  return map;
}

/** The user folders as stored: each with its templates list emptied. */
export function userFoldersForStore(folders: readonly TidyFolder[]): object[] {
  return folders.filter((f) => !f.isDefault).map((f) => ({ ...f, presets: [] }));
}

export interface TidyFoldersState {
  folders: TidyFolder[];
  sidebarOrder: string[];
  selectedFolderId: string | null;
  selectedTemplateId: string | null;
  known: KnownDirs | null;
  /** The stores could not be read: the user folders and templates must not be written from memory. */
  initError: boolean;
}

const preferBuiltin = (t: TidyTemplate) => t.isDefault || t.starter === true;

function selection(folders: TidyFolder[]): Pick<TidyFoldersState, "selectedFolderId" | "selectedTemplateId"> {
  const stored = read(TIDY_KEYS.selected);
  const folder = folders.find((f) => f.id === stored) ?? folders[0];
  if (!folder) return { selectedFolderId: null, selectedTemplateId: null };
  const template = pickRememberedTemplate("ranger", folder.id, folder.presets, preferBuiltin);
  return { selectedFolderId: folder.id, selectedTemplateId: template?.id ?? null };
}

function safeDeletedIds(): string[] {
  try {
    return readDeletedIds();
  } catch {
    return [];
  }
}

/** Built-in folders only; the fixed order is written; nothing else is. */
export function errorState(): TidyFoldersState {
  const deleted = safeDeletedIds();
  const folders = builtinTidyFolders(null).filter((f) => !deleted.includes(f.id));
  const order = folders.map((f) => f.id);
  writeStorage(TIDY_KEYS.sidebarOrder, JSON.stringify(order));
  const first = folders[0];
  return {
    folders,
    sidebarOrder: order,
    selectedFolderId: first?.id ?? null,
    selectedTemplateId: first?.presets[0]?.id ?? null,
    known: null,
    initError: true,
  };
}

function templatesFromMap(map: Record<string, unknown>, id: string): TidyTemplate[] {
  const list = map[id];
  if (!Array.isArray(list)) return [];
  return list.map((t) => normalizeStoredTemplate(t, id)).filter((t): t is TidyTemplate => t !== null);
}

function ownTemplates(raw: Record<string, unknown>, id: string): TidyTemplate[] {
  if (!Array.isArray(raw.presets)) return [];
  return raw.presets
    .filter((t) => isObject(t) && t.isDefault !== true && (t.categoryId === undefined || t.categoryId === null || t.categoryId === id))
    .map((t) => normalizeStoredTemplate(t, id))
    .filter((t): t is TidyTemplate => t !== null);
}

/** The page's synchronous first state, before the known folders are asked. */
export function firstTidyState(): TidyFoldersState {
  try {
    const deleted = readDeletedIds();
    const users = readUserFolders();
    const map = readTemplateMap();
    const builtins = builtinTidyFolders(null)
      .filter((f) => !deleted.includes(f.id))
      .map((f) => ({ ...f, presets: [...builtinTemplatesOf(f.id), ...templatesFromMap(map, f.id)] }));
    const userFolders = users.map(({ raw, folder }) => {
      const merged = mergeTemplatesById(templatesFromMap(map, folder.id), ownTemplates(raw, folder.id));
      return { ...folder, presets: merged.length > 0 ? merged : ensureStarterTemplates([folder.id], emptyMap())[folder.id] };
    });
    const folders = [...builtins, ...userFolders];
    const sidebarOrder = reconcileFolderOrder(mergeLegacyFolderGroups(parseStringList(read(TIDY_KEYS.sidebarOrder))), folders);
    return { folders, sidebarOrder, ...selection(folders), known: null, initError: false };
  } catch (error) {
    console.error("Erreur initialisation catégories:", error);
    return errorState();
  }
}

/** Images rules stored with the old short list, or nothing, get the whole family. */
export function upgradeImageRules(map: TemplateMap): TemplateMap {
  const images = EXTENSION_FAMILIES.images;
  for (const list of Object.values(map)) {
    for (const template of list) {
      if (!Array.isArray(template.rules)) continue;
      for (const rule of template.rules) {
        const legacy = (rule as unknown as { fileType?: unknown }).fileType;
        const family = rule.extensionPreset || (typeof legacy === "string" && legacy !== "autres" ? legacy : "");
        if (family !== "images") continue;
        const current = cleanExtensions(Array.isArray(rule.extensions) ? rule.extensions : []);
        if (current.length === 0 || (current.every((e) => images.includes(e)) && !current.includes("svg"))) {
          rule.extensions = [...images];
        } else if (current.includes("heic") && current.includes("svg")) {
          const missing = images.filter((e) => !current.includes(e));
          if (missing.length > 0) rule.extensions = [...current, ...missing];
        }
      }
    }
  }
  return map;
}

/** The load of the page: known folders, normalised templates written back, order and selection. */
export async function reloadTidyFolders(): Promise<TidyFoldersState> {
  try {
    const known = await getKnownDirs();
    const deleted = readDeletedIds();
    const users = readUserFolders();
    const stored = readTemplateMap();
    const map = emptyMap<TidyTemplate[]>();
    for (const key of Object.keys(stored)) {
      if (Array.isArray(stored[key])) map[key] = templatesFromMap(stored, key);
    }
    const builtins = builtinTidyFolders(known)
      .filter((f) => !deleted.includes(f.id))
      .map((f) => ({ ...f, presets: [...builtinTemplatesOf(f.id), ...(map[f.id] ?? [])] }));
    const userFolders = users.map(({ raw, folder }) => {
      const merged = mergeTemplatesById(map[folder.id] ?? [], ownTemplates(raw, folder.id));
      const list = ensureStarterTemplates([folder.id], { [folder.id]: merged })[folder.id];
      map[folder.id] = list;
      return { ...folder, presets: list };
    });
    writeStorage(TIDY_KEYS.templates, JSON.stringify(map));
    writeStorage(TIDY_KEYS.userFolders, JSON.stringify(users.map(({ raw }) => ({ ...raw, presets: [] }))));
    try {
      const upgraded = upgradeImageRules(JSON.parse(JSON.stringify(map)) as TemplateMap);
      writeStorage(TIDY_KEYS.templates, JSON.stringify(upgraded));
    } catch {
      /* the upgrade waits for the next load */
    }
    const folders = [...builtins, ...userFolders];
    const storedOrder = mergeLegacyFolderGroups(parseStringList(read(TIDY_KEYS.sidebarOrder)));
    const existing = new Set(folders.map((f) => f.id));
    const kept = storedOrder.filter((id) => existing.has(id) && !isBuiltinFolderId(id));
    const rest = folders.map((f) => f.id).filter((id) => !isBuiltinFolderId(id) && !kept.includes(id));
    const sidebarOrder = reconcileFolderOrder([...new Set([...TIDY_BUILTIN_FOLDER_IDS, ...kept, ...rest])], folders);
    writeStorage(TIDY_KEYS.sidebarOrder, JSON.stringify(sidebarOrder));
    return { folders, sidebarOrder, ...selection(folders), known, initError: false };
  } catch (error) {
    console.error("Erreur initialisation catégories:", error);
    return errorState();
  }
}

/** The display name of a folder, template or rule name in the interface language. */
export function displayName(name: LocalizedText | null | undefined, language: Language): string {
  if (name === null || name === undefined) return "";
  if (typeof name === "string") return name;
  return name[language] || name.fr || "";
}
