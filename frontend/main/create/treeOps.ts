// Edits of the structure editor's tree. Each gives a new tree; nothing is changed in place.
import { makeId } from "../../appShell/makeId";
import type { Language } from "../../appShell/i18n";
import { sanitizeFolderName } from "../tidy-engine/folderNameCleaner";
import type { FolderNode } from "../shared/folderNode";

export function addRootFolder(tree: readonly FolderNode[], language: Language): FolderNode[] {
  const n = tree.length + 1;
  return [...tree, { id: makeId(), name: language === "fr" ? `Nouveau dossier ${n}` : `New folder ${n}` }];
}

function mapNode(tree: readonly FolderNode[], id: string, change: (node: FolderNode) => FolderNode): FolderNode[] {
  return tree.map((node) => {
    if (node.id === id) return change(node);
    return node.children ? { ...node, children: mapNode(node.children, id, change) } : node;
  });
}

/** A new last child of the selected folder; nothing without a selection that still exists. */
export function addSubfolder(tree: readonly FolderNode[], selectedId: string | null, language: Language): FolderNode[] {
  if (!selectedId) return [...tree];
  return mapNode(tree, selectedId, (node) => {
    const k = (node.children?.length ?? 0) + 1;
    const child = { id: makeId(), name: language === "fr" ? `Sous-dossier ${k}` : `Subfolder ${k}` };
    return { ...node, children: [...(node.children ?? []), child] };
  });
}

/** `node` at the end of the roots (no parent) or of that folder's children. */
export function appendFolder(tree: readonly FolderNode[], parentId: string | null, node: FolderNode): FolderNode[] {
  if (!parentId) return [...tree, node];
  return mapNode(tree, parentId, (parent) => ({ ...parent, children: [...(parent.children ?? []), node] }));
}

/** The cleaned name; a name that cleans to nothing keeps the old one. */
export function renameFolder(tree: readonly FolderNode[], id: string, name: string): FolderNode[] {
  const clean = sanitizeFolderName(name);
  if (!clean) return [...tree];
  return mapNode(tree, id, (node) => ({ ...node, name: clean }));
}

export function deleteFolder(tree: readonly FolderNode[], id: string): FolderNode[] {
  return tree.flatMap((node) => {
    if (node.id === id) return [];
    if (!node.children) return [node];
    const children = deleteFolder(node.children, id);
    if (children.length > 0) return [{ ...node, children }];
    const { children: _gone, ...leaf } = node;
    return [leaf];
  });
}

export function findFolder(tree: readonly FolderNode[], id: string | null): FolderNode | null {
  if (!id) return null;
  for (const node of tree) {
    if (node.id === id) return node;
    const found = node.children ? findFolder(node.children, id) : null;
    if (found) return found;
  }
  return null;
}
