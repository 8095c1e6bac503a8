// Look-ups over the built-in Create content: which templates a built-in category offers and
// how built-in categories and templates are named in the interface language.
import type { TranslateFn } from "../../appShell/i18n";
import {
  BUILTIN_CATEGORY_DESC_KEYS,
  BUILTIN_CATEGORY_NAME_KEYS,
  BUILTIN_TEMPLATE_LISTS,
  BUILTIN_TEMPLATE_NAME_KEYS,
  SHOWN_TEMPLATE_SLOTS,
} from "./builtinCatalogue";
import type { FolderNode } from "../shared/folderNode";

export * from "./builtinCatalogue";

export interface OfferedBuiltinTemplate {
  name: string;
  folders: FolderNode[];
  slot: number;
}

function copyTree(nodes: readonly FolderNode[]): FolderNode[] {
  return nodes.map((n) => (n.children ? { ...n, children: copyTree(n.children) } : { ...n }));
}

/** The templates a built-in category offers, each with its slot; empty for any other id. */
export function builtinTemplatesOf(categoryId: string): OfferedBuiltinTemplate[] {
  if (!Object.hasOwn(SHOWN_TEMPLATE_SLOTS, categoryId)) return [];
  const list = BUILTIN_TEMPLATE_LISTS[categoryId] ?? [];
  const offered: OfferedBuiltinTemplate[] = [];
  for (const slot of SHOWN_TEMPLATE_SLOTS[categoryId]) {
    const entry = list[slot];
    if (!entry?.name) continue;
    // Copies, so a caller editing its template can never change the shipped trees.
    offered.push({ name: entry.name, folders: copyTree(entry.folders), slot });
  }
  return offered;
}

/** A category's name as shown: built-in ones through the dictionary, others as stored. */
export function categoryDisplayName(category: { id: string; name: string }, t: TranslateFn): string {
  return Object.hasOwn(BUILTIN_CATEGORY_NAME_KEYS, category.id) ? t(BUILTIN_CATEGORY_NAME_KEYS[category.id]) : category.name;
}

/** A category's description as shown: built-in ones through the dictionary, others as stored. */
export function categoryDisplayDescription(category: { id: string; description?: string }, t: TranslateFn): string {
  return Object.hasOwn(BUILTIN_CATEGORY_DESC_KEYS, category.id)
    ? t(BUILTIN_CATEGORY_DESC_KEYS[category.id])
    : (category.description ?? "");
}

/** A template's name as shown: any template named like a built-in one goes through the dictionary. */
export function templateDisplayName(name: string, t: TranslateFn): string {
  return Object.hasOwn(BUILTIN_TEMPLATE_NAME_KEYS, name) ? t(BUILTIN_TEMPLATE_NAME_KEYS[name]) : name;
}
