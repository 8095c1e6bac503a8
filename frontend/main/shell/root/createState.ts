// The Create categories as the root holds them. Until the Create store reads the user's own
// categories and changes, the root lists the shipped categories with their shipped templates.
import { BUILTIN_CREATE_CATEGORIES, builtinTemplatesOf } from "../../create/catalogue";
import type { FolderNode } from "../../create/folderNode";

export interface RootCreateTemplate {
  id: string;
  name: string;
  folders: FolderNode[];
  categoryId: string;
  createdAt: Date;
}

export interface RootCreateCategory {
  id: string;
  name: string;
  icon: string;
  color?: string;
  description?: string;
  presets: RootCreateTemplate[];
  isCustom: boolean;
  isDeletable: boolean;
}

export interface CreateListState {
  categories: RootCreateCategory[];
  sidebarOrder: string[];
}

/** The shipped categories in shipped order, each with its offered templates in slot order. */
export function loadShippedCreateCategories(now = new Date()): CreateListState {
  const categories = BUILTIN_CREATE_CATEGORIES.map((category) => ({
    id: category.id,
    name: category.name,
    icon: category.icon,
    description: category.description,
    isCustom: category.isCustom,
    isDeletable: category.isDeletable,
    presets: builtinTemplatesOf(category.id).map((template) => ({
      id: `${category.id}-preset-${template.slot}`,
      name: template.name,
      folders: template.folders,
      categoryId: category.id,
      createdAt: now,
    })),
  }));
  return { categories, sidebarOrder: categories.map((c) => c.id) };
}
