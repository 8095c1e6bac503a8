// Changes the page makes to a proposal, each giving a new proposal: the generation's events,
// the user's hand edits, and where the selection goes after them.
import type { FolderNode } from "../shared/folderNode";
import type { AIStructure, AIStructureCategory, AIStructureTemplate } from "./model";

/** The template shown on the right. */
export interface Selection {
  categoryId: string;
  templateId: string;
}

const mapCategory = (s: AIStructure, id: string, change: (c: AIStructureCategory) => AIStructureCategory): AIStructure => ({
  categories: s.categories.map((c) => (c.id === id ? change(c) : c)),
});

const mapTemplate = (
  s: AIStructure,
  categoryId: string,
  templateId: string,
  change: (t: AIStructureTemplate) => AIStructureTemplate,
): AIStructure => mapCategory(s, categoryId, (c) => ({ ...c, templates: c.templates.map((t) => (t.id === templateId ? change(t) : t)) }));

/** Only templates with folders, and only categories that keep a template. */
export function keepFilled(s: AIStructure): AIStructure {
  return {
    categories: s.categories
      .map((c) => ({ ...c, templates: c.templates.filter((t) => t.folders.length > 0) }))
      .filter((c) => c.templates.length > 0),
  };
}

export function firstSelection(s: AIStructure | null): Selection | null {
  const c = s?.categories.find((x) => x.templates.length > 0);
  return c ? { categoryId: c.id, templateId: c.templates[0].id } : null;
}

export function findTemplate(s: AIStructure | null, sel: Selection | null): { category: AIStructureCategory; template: AIStructureTemplate } | null {
  if (!s || !sel) return null;
  const category = s.categories.find((c) => c.id === sel.categoryId);
  const template = category?.templates.find((t) => t.id === sel.templateId);
  return category && template ? { category, template } : null;
}

export const setTemplateFolders = (s: AIStructure, categoryId: string, templateId: string, folders: FolderNode[]): AIStructure =>
  mapTemplate(s, categoryId, templateId, (t) => ({ ...t, folders }));

export const changeTemplateTree = (
  s: AIStructure,
  sel: Selection,
  change: (tree: readonly FolderNode[]) => FolderNode[],
): AIStructure => mapTemplate(s, sel.categoryId, sel.templateId, (t) => ({ ...t, folders: change(t.folders) }));

export const renameCategory = (s: AIStructure, id: string, name: string): AIStructure => mapCategory(s, id, (c) => ({ ...c, name }));

export const renameTemplate = (s: AIStructure, categoryId: string, templateId: string, name: string): AIStructure =>
  mapTemplate(s, categoryId, templateId, (t) => ({ ...t, name }));

/** Without that template; its category goes too when it is left empty. */
export function withoutTemplate(s: AIStructure, categoryId: string, templateId: string): AIStructure {
  return {
    categories: s.categories
      .map((c) => (c.id === categoryId ? { ...c, templates: c.templates.filter((t) => t.id !== templateId) } : c))
      .filter((c) => c.id !== categoryId || c.templates.length > 0),
  };
}

export function deleteCategory(s: AIStructure, id: string, sel: Selection | null): { structure: AIStructure; selection: Selection | null } {
  const structure = { categories: s.categories.filter((c) => c.id !== id) };
  return { structure, selection: sel && sel.categoryId === id ? firstSelection(structure) : sel };
}

export function deleteTemplate(
  s: AIStructure,
  categoryId: string,
  templateId: string,
  sel: Selection | null,
): { structure: AIStructure; selection: Selection | null } {
  const structure = withoutTemplate(s, categoryId, templateId);
  if (!sel || sel.templateId !== templateId || sel.categoryId !== categoryId) return { structure, selection: sel };
  const own = structure.categories.find((c) => c.id === categoryId);
  const selection = own ? { categoryId, templateId: own.templates[0].id } : firstSelection(structure);
  return { structure, selection };
}

/** After a refine: the category and template of the same names (case aside), else the first ones. */
export function selectionAfterRefine(before: AIStructure | null, sel: Selection | null, after: AIStructure): Selection | null {
  const old = findTemplate(before, sel);
  const lower = (x: string) => x.toLowerCase();
  const category = (old && after.categories.find((c) => lower(c.name) === lower(old.category.name))) ?? after.categories[0];
  if (!category || category.templates.length === 0) return firstSelection(after);
  const template = (old && category.templates.find((t) => lower(t.name) === lower(old.template.name))) ?? category.templates[0];
  return { categoryId: category.id, templateId: template.id };
}
