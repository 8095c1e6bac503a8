// The Create category list: the start-up load and every operation on it. Each operation takes
// the list as the root holds it, writes what changes, and gives back the new list with `ok`
// false when a write was refused (the storage-error dialog then speaks; memory keeps the change).
import { makeId } from "../../appShell/makeId";
import { BUILTIN_CREATE_CATEGORIES, builtinTemplatesOf, type BuiltinCreateCategory } from "./catalogue";
import type { FolderNode } from "../shared/folderNode";
import {
  clearTemplateOverrides,
  KEYS,
  orderTemplates,
  patchTemplateOverride,
  readIdList,
  readJson,
  readTemplateOverrides,
  readUserCategories,
  readUserTemplates,
  removeKey,
  saveCreateCategories,
  saveTemplateOrder,
  saveUserTemplates,
  type CreateCategory,
  type CreateTemplate,
  type TemplateOverride,
} from "./model";
import { mergeLegacyCategoryGroups, readSidebarOrder, reconcileSidebarOrder } from "./sidebarStore";
import { writeStorage } from "../../appShell/storage";

export interface CreateList {
  categories: CreateCategory[];
  sidebarOrder: string[];
}

export interface Outcome {
  list: CreateList;
  /** Every write of the operation succeeded. */
  ok: boolean;
}

export const isOwnBuiltinTemplate = (template: { id: string }, categoryId: string): boolean =>
  template.id.startsWith(`${categoryId}-preset-`);
export const isBuiltinTemplate = (template: { id: string }): boolean => template.id.includes("-preset-");

function shippedTemplates(categoryId: string, now: Date, overrides?: Map<string, TemplateOverride>): CreateTemplate[] {
  const out: CreateTemplate[] = [];
  for (const t of builtinTemplatesOf(categoryId)) {
    const id = `${categoryId}-preset-${t.slot}`;
    const override = overrides?.get(id);
    if (override?.deleted) continue;
    out.push({ id, name: override?.name ?? t.name, folders: override?.folders ?? t.folders, categoryId, createdAt: now });
  }
  return out;
}

function builtinCategory(builtin: BuiltinCreateCategory, presets: CreateTemplate[]): CreateCategory {
  return {
    id: builtin.id,
    name: builtin.name,
    icon: builtin.icon,
    description: builtin.description,
    presets,
    isCustom: false,
    isDeletable: false,
  };
}

/** The start-up load: built-in categories with their overrides, then the user's, in stored order. */
export function loadCreateCategories(now = new Date()): CreateList {
  const shippedIds = new Set(BUILTIN_CREATE_CATEGORIES.map((b) => b.id));
  // A user entry carrying a shipped id would make two categories of one id.
  const user = readUserCategories().filter((c) => !shippedIds.has(c.id));
  const deleted = new Set(readIdList(KEYS.deletedBuiltins));
  const overrides = readTemplateOverrides();
  const builtins = BUILTIN_CREATE_CATEGORIES.filter((b) => !deleted.has(b.id)).map((b) =>
    builtinCategory(b, orderTemplates([...shippedTemplates(b.id, now, overrides), ...readUserTemplates(b.id)], b.id)),
  );
  let categories = [...builtins, ...user];
  const order = readJson(KEYS.categoryOrder);
  if (Array.isArray(order)) {
    const byId = new Map(categories.map((c) => [c.id, c] as const));
    const taken = new Set<string>();
    categories = [];
    for (const id of order) {
      const category = typeof id === "string" ? byId.get(id) : undefined;
      if (category && !taken.has(id)) (taken.add(id), categories.push(category));
    }
  }
  const sidebarOrder = reconcileSidebarOrder(mergeLegacyCategoryGroups(readSidebarOrder()), categories);
  return { categories, sidebarOrder };
}

const appendIds = (order: readonly string[], ids: readonly string[]): string[] => {
  const out = [...order];
  for (const id of ids) if (!out.includes(id)) out.push(id);
  return out;
};

function replaceCategory(list: CreateList, id: string, change: (c: CreateCategory) => CreateCategory): CreateList {
  return { ...list, categories: list.categories.map((c) => (c.id === id ? change(c) : c)) };
}

export function addCreateCategory(list: CreateList, loaded: boolean, name: string, icon: string, color: string, now = Date.now()) {
  const category: CreateCategory = { id: makeId(), name, icon, color, presets: [], isCustom: true, isDeletable: true, createdAt: now };
  const categories = [...list.categories, category];
  const sidebarOrder = loaded ? appendIds(list.sidebarOrder, [category.id]) : list.sidebarOrder;
  return { list: { categories, sidebarOrder }, ok: saveCreateCategories(categories), id: category.id };
}

export function updateCreateCategory(list: CreateList, id: string, name: string, icon: string, color: string): Outcome {
  const next = replaceCategory(list, id, (c) => ({ ...c, name, icon, color }));
  return { list: next, ok: saveCreateCategories(next.categories) };
}

/** Removes a category; a built-in one is remembered as deleted. Its stored templates stay. */
export function removeCreateCategory(list: CreateList, id: string): Outcome {
  const category = list.categories.find((c) => c.id === id);
  if (category && !category.isCustom) {
    const deleted = readIdList(KEYS.deletedBuiltins);
    if (!deleted.includes(id)) writeStorage(KEYS.deletedBuiltins, JSON.stringify([...deleted, id]));
  }
  const categories = list.categories.filter((c) => c.id !== id);
  return {
    list: { categories, sidebarOrder: list.sidebarOrder.filter((x) => x !== id) },
    ok: saveCreateCategories(categories),
  };
}

/** The category shown after the active one was deleted: "personnel" if listed, else the sidebar's first. */
export function categoryAfterRemoval(list: CreateList): string | null {
  if (list.categories.some((c) => c.id === "personnel")) return "personnel";
  const known = new Set(list.categories.map((c) => c.id));
  return list.sidebarOrder.find((id) => known.has(id)) ?? list.categories[0]?.id ?? null;
}

export function addCreateTemplate(list: CreateList, categoryId: string, name: string, folders: FolderNode[], now = new Date()) {
  const template: CreateTemplate = { id: makeId(), name, folders, categoryId, createdAt: now };
  const ok = saveUserTemplates(categoryId, [...readUserTemplates(categoryId), template]);
  const next = replaceCategory(list, categoryId, (c) => ({ ...c, presets: [...c.presets, template] }));
  return { list: next, ok, template };
}

/** Writes one template's changed fields: built-in ones as an override, others in the stored list. */
function storeTemplateChange(categoryId: string, template: CreateTemplate, fields: { name?: string; folders?: FolderNode[] }): boolean {
  if (isOwnBuiltinTemplate(template, categoryId)) return patchTemplateOverride(template.id, fields);
  const stored = readUserTemplates(categoryId);
  const changed = { ...template, ...fields };
  const index = stored.findIndex((t) => t.id === template.id);
  // A stored entry that went missing is written anew, so the change survives a restart.
  if (index < 0) stored.push(changed);
  else stored[index] = { ...stored[index], ...fields };
  return saveUserTemplates(categoryId, stored);
}

function changeTemplate(list: CreateList, categoryId: string, templateId: string, fields: { name?: string; folders?: FolderNode[] }): Outcome | null {
  const template = list.categories.find((c) => c.id === categoryId)?.presets.find((t) => t.id === templateId);
  if (!template) return null;
  const ok = storeTemplateChange(categoryId, template, fields);
  const next = replaceCategory(list, categoryId, (c) => ({
    ...c,
    presets: c.presets.map((t) => (t.id === templateId ? { ...t, ...fields } : t)),
  }));
  return { list: next, ok };
}

export const saveTemplateStructure = (list: CreateList, categoryId: string, templateId: string, folders: FolderNode[]) =>
  changeTemplate(list, categoryId, templateId, { folders });

export const renameCreateTemplate = (list: CreateList, categoryId: string, templateId: string, name: string) =>
  changeTemplate(list, categoryId, templateId, { name });

export function removeCreateTemplate(list: CreateList, categoryId: string, template: CreateTemplate): Outcome {
  let ok = true;
  // Only this category's own shipped template is marked deleted: a copy carrying another
  // category's shipped id must not make that one vanish.
  if (isOwnBuiltinTemplate(template, categoryId)) ok = patchTemplateOverride(template.id, { deleted: true });
  if (readJson(KEYS.templates(categoryId)) !== undefined) {
    const stored = readUserTemplates(categoryId);
    if (stored.some((t) => t.id === template.id)) ok = saveUserTemplates(categoryId, stored.filter((t) => t.id !== template.id)) && ok;
  }
  const next = replaceCategory(list, categoryId, (c) => ({ ...c, presets: c.presets.filter((t) => t.id !== template.id) }));
  return { list: next, ok };
}

export function reorderCreateTemplates(list: CreateList, categoryId: string, ids: readonly string[]): Outcome {
  const category = list.categories.find((c) => c.id === categoryId);
  if (!category) return { list, ok: true };
  const byId = new Map(category.presets.map((t) => [t.id, t] as const));
  const named = [...new Set(ids)].flatMap((id) => byId.get(id) ?? []);
  const presets = [...named, ...category.presets.filter((t) => !named.includes(t))];
  const ok = saveTemplateOrder(categoryId, presets.map((t) => t.id));
  return { list: replaceCategory(list, categoryId, (c) => ({ ...c, presets })), ok };
}

/** Every shipped template back as shipped, every shipped category back; user templates stay. */
export function restoreDefaultTemplates(list: CreateList, loaded: boolean, now = new Date()): Outcome {
  clearTemplateOverrides();
  const deletedCleared = writeStorage(KEYS.deletedBuiltins, "[]");
  const listed = new Set(list.categories.map((c) => c.id));
  const appended = BUILTIN_CREATE_CATEGORIES.filter((b) => !listed.has(b.id));
  const categories = [
    ...list.categories.map((c) => ({
      ...c,
      presets: [...shippedTemplates(c.id, now), ...c.presets.filter((t) => !isOwnBuiltinTemplate(t, c.id))],
    })),
    ...appended.map((b) => builtinCategory(b, [...shippedTemplates(b.id, now), ...readUserTemplates(b.id)])),
  ];
  for (const c of categories) removeKey(KEYS.templateOrder(c.id));
  const sidebarOrder = loaded ? appendIds(list.sidebarOrder, appended.map((b) => b.id)) : list.sidebarOrder;
  const saved = saveCreateCategories(categories);
  return { list: { categories, sidebarOrder }, ok: saved && deletedCleared };
}

export type InjectMode = "add" | "replace";

/** Adds (or puts in place of the whole list) categories made elsewhere, with their templates. */
export function injectCategories(
  list: CreateList,
  loaded: boolean,
  given: readonly CreateCategory[],
  mode: InjectMode,
  replaceIds: readonly string[] = [],
): Outcome {
  const leaving = new Set(replaceIds);
  const categories = mode === "replace" ? [...given] : [...list.categories.filter((c) => !leaving.has(c.id)), ...given];
  let ok = saveCreateCategories(categories);
  for (const c of given) ok = saveUserTemplates(c.id, c.presets) && ok;
  const sidebarOrder = loaded ? appendIds(list.sidebarOrder, given.map((c) => c.id)) : list.sidebarOrder;
  return { list: { categories, sidebarOrder }, ok };
}
