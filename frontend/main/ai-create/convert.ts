// A finished proposal as Create records. Folder names pass the folder-name cleaner here, so
// nothing the model wrote reaches the store or the disk without it.
import type { FolderNode } from "../shared/folderNode";
import type { CreateCategory, CreateTemplate } from "../create";
import { sanitizeFolderTree } from "../tidy-engine/folderNameCleaner";
import { AI_CATEGORY_COLORS, makeShortId, type AIStructure } from "./model";

function freshTree(tree: readonly FolderNode[]): FolderNode[] {
  return tree.map((f) => {
    const children = f.children ? freshTree(f.children) : [];
    return children.length > 0 ? { id: makeShortId(), name: f.name, children } : { id: makeShortId(), name: f.name };
  });
}

export function toCreateCategories(structure: AIStructure, usedIds: Iterable<string>): CreateCategory[] {
  const used = new Set(usedIds);
  const now = new Date();
  return structure.categories.map((c, i) => {
    let id = c.id;
    while (used.has(id)) id = makeShortId();
    used.add(id);
    const presets: CreateTemplate[] = c.templates.map((t) => ({
      id: makeShortId(),
      name: t.name,
      folders: freshTree(sanitizeFolderTree(t.folders)),
      categoryId: id,
      createdAt: new Date(now),
    }));
    const category: CreateCategory = {
      id,
      name: c.name,
      icon: c.icon,
      color: AI_CATEGORY_COLORS[i % AI_CATEGORY_COLORS.length],
      presets,
      isCustom: true,
      isDeletable: true,
      isIA: true,
      createdAt: now.getTime(),
    };
    if (c.description) category.description = c.description;
    return category;
  });
}
