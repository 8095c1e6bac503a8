// The Create records and their storage: every read is tolerant (an absent key, text that is
// not JSON or a value of the wrong kind reads as empty) and every write goes through
// writeStorage, whose answer the callers pass on.
import { writeStorage } from "../../appShell/storage";
import type { FolderNode } from "../shared/folderNode";

/** A date as read back; a stored value that is not a valid date is kept as it was. */
export type StoredDate = Date | string | number | null | undefined | object;

export interface CreateTemplate {
  id: string;
  name: string;
  folders: FolderNode[];
  categoryId: string;
  createdAt: StoredDate;
}

export interface CreateCategory {
  id: string;
  name: string;
  icon: string;
  color?: string;
  description?: string;
  presets: CreateTemplate[];
  isCustom: boolean;
  isDeletable: boolean;
  createdAt?: number;
  isIA?: boolean;
}

export interface TemplateOverride {
  name?: string;
  folders?: FolderNode[];
  deleted?: boolean;
}

export const KEYS = {
  userCategories: "vantry_custom_categories",
  categoryOrder: "vantry_category_order",
  overrides: "vantry_default_preset_overrides",
  deletedBuiltins: "vantry_deleted_default_categories",
  sidebarOrder: "vantry_sidebar_order",
  legacyGroups: "vantry_category_groups",
  templates: (categoryId: string) => `vantry_presets_${categoryId}`,
  templateOrder: (categoryId: string) => `vantry_preset_order_${categoryId}`,
} as const;

// Deeper trees cannot be made on disk anyway (paths stop at 4096 bytes); the cap keeps a
// damaged store from exhausting the stack.
const MAX_TREE_DEPTH = 256;

export function readRaw(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** The parsed value, or undefined when absent, unreadable or not JSON. */
export function readJson(key: string): unknown {
  const text = readRaw(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function removeKey(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    /* an error here is ignored */
  }
}

export const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** The text elements of a stored list; anything else reads as empty. */
export function readIdList(key: string): string[] {
  const value = readJson(key);
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}

function nameOf(value: unknown): string | null {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return null;
}

/** Folder nodes as stored: elements without a usable name are dropped, ids made up when missing. */
export function readFolders(value: unknown, prefix = "n", depth = 0): FolderNode[] {
  if (!Array.isArray(value) || depth >= MAX_TREE_DEPTH) return [];
  const out: FolderNode[] = [];
  value.forEach((element, index) => {
    if (!isRecord(element)) return;
    const name = nameOf(element.name);
    if (name === null) return;
    const id = typeof element.id === "string" ? element.id : `${prefix}-${index}`;
    const children = readFolders(element.children, id, depth + 1);
    out.push(children.length > 0 ? { id, name, children } : { id, name });
  });
  return out;
}

/** ISO text becomes a date; anything else is kept unchanged so it is written back as it was. */
export function readDate(value: unknown): StoredDate {
  if (typeof value === "string") {
    const date = new Date(value);
    return Number.isNaN(date.getTime()) ? value : date;
  }
  return value as StoredDate;
}

export function writeDate(value: StoredDate): unknown {
  return value instanceof Date && !Number.isNaN(value.getTime()) ? value.toISOString() : value;
}

export function readUserTemplates(categoryId: string): CreateTemplate[] {
  const value = readJson(KEYS.templates(categoryId));
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const out: CreateTemplate[] = [];
  for (const element of value) {
    if (!isRecord(element) || typeof element.id !== "string" || seen.has(element.id)) continue;
    seen.add(element.id);
    out.push({
      id: element.id,
      name: nameOf(element.name) ?? "",
      folders: readFolders(element.folders, element.id),
      categoryId: typeof element.categoryId === "string" ? element.categoryId : categoryId,
      createdAt: readDate(element.createdAt),
    });
  }
  return out;
}

export function saveUserTemplates(categoryId: string, templates: readonly CreateTemplate[]): boolean {
  const stored = templates.map((t) => ({ ...t, createdAt: writeDate(t.createdAt) }));
  return writeStorage(KEYS.templates(categoryId), JSON.stringify(stored));
}

export function readTemplateOrder(categoryId: string): string[] {
  return readIdList(KEYS.templateOrder(categoryId));
}

export function saveTemplateOrder(categoryId: string, ids: readonly string[]): boolean {
  try {
    return writeStorage(KEYS.templateOrder(categoryId), JSON.stringify(ids));
  } catch (error) {
    console.error("❌ Erreur sauvegarde ordre presets:", error);
    return false;
  }
}

/** The templates the stored order names, in that order, then the others in their own order. */
export function orderTemplates<T extends { id: string }>(templates: readonly T[], categoryId: string): T[] {
  const order = readTemplateOrder(categoryId);
  const byId = new Map(templates.map((t) => [t.id, t] as const));
  const taken = new Set<string>();
  const out: T[] = [];
  for (const id of order) {
    const template = byId.get(id);
    if (template && !taken.has(id)) {
      taken.add(id);
      out.push(template);
    }
  }
  for (const template of templates) if (!taken.has(template.id)) out.push(template);
  return out;
}

export function readTemplateOverrides(): Map<string, TemplateOverride> {
  const value = readJson(KEYS.overrides);
  const out = new Map<string, TemplateOverride>();
  if (!isRecord(value)) return out;
  for (const [id, entry] of Object.entries(value)) {
    if (!isRecord(entry)) continue;
    const override: TemplateOverride = {};
    if (typeof entry.name === "string") override.name = entry.name;
    if (Array.isArray(entry.folders)) override.folders = readFolders(entry.folders, id);
    if (entry.deleted === true) override.deleted = true;
    out.set(id, override);
  }
  return out;
}

export function patchTemplateOverride(templateId: string, fields: TemplateOverride): boolean {
  const overrides = readTemplateOverrides();
  overrides.set(templateId, { ...overrides.get(templateId), ...fields });
  // Built as an own-property object so an id such as "__proto__" stays an ordinary key.
  const object: Record<string, TemplateOverride> = Object.create(null);
  for (const [id, entry] of overrides) object[id] = entry;
  return writeStorage(KEYS.overrides, JSON.stringify(object));
}

export function clearTemplateOverrides(): void {
  removeKey(KEYS.overrides);
}

// What the user or AI Create wrote about a category, kept with it; a stored text is never longer.
const DESCRIPTION_MAX = 500;

export function readUserCategories(): CreateCategory[] {
  const value = readJson(KEYS.userCategories);
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const out: CreateCategory[] = [];
  for (const element of value) {
    if (!isRecord(element) || typeof element.id !== "string" || seen.has(element.id)) continue;
    seen.add(element.id);
    const category: CreateCategory = {
      id: element.id,
      name: nameOf(element.name) ?? "",
      icon: typeof element.icon === "string" ? element.icon : "Folder",
      presets: orderTemplates(readUserTemplates(element.id), element.id),
      isCustom: element.isCustom !== false,
      isDeletable: element.isDeletable !== false,
    };
    if (typeof element.color === "string") category.color = element.color;
    if (typeof element.description === "string" && element.description.trim()) category.description = element.description.slice(0, DESCRIPTION_MAX);
    if (typeof element.createdAt === "number") category.createdAt = element.createdAt;
    out.push(category);
  }
  return out;
}

/** Writes the user's categories, then the order of all of them. */
export function saveCreateCategories(categories: readonly CreateCategory[]): boolean {
  try {
    const own = categories
      .filter((c) => c.isCustom)
      .map((c) => ({
        id: c.id,
        name: c.name,
        icon: c.icon,
        color: c.color,
        description: c.description || undefined,
        isCustom: c.isCustom,
        isDeletable: c.isDeletable,
        createdAt: c.createdAt,
      }));
    const first = writeStorage(KEYS.userCategories, JSON.stringify(own));
    const second = writeStorage(KEYS.categoryOrder, JSON.stringify(categories.map((c) => c.id)));
    return first && second;
  } catch (error) {
    console.error("❌ Erreur sauvegarde catégories:", error);
    return false;
  }
}
