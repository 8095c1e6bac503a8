// Applying a refine's operations to a copy of the proposal. Names refer to the proposal by
// the normalized comparison; an operation that names nothing, or would break a limit or
// leave a template empty, is refused and not counted.
import type { FolderNode } from "../shared/folderNode";
import { AI_CREATE_LIMITS as L, makeShortId, type AIOperation, type AIStructure, type AIStructureCategory, type AIStructureTemplate } from "./model";
import { normalizeAIName } from "./parse";

const cloneTree = (tree: readonly FolderNode[]): FolderNode[] =>
  tree.map((f) => (f.children ? { ...f, children: cloneTree(f.children) } : { ...f }));

export function cloneStructure(s: AIStructure): AIStructure {
  return {
    categories: s.categories.map((c) => ({ ...c, templates: c.templates.map((t) => ({ ...t, folders: cloneTree(t.folders) })) })),
  };
}

const find = <T extends { name: string }>(list: readonly T[], name: string): T | undefined => {
  const key = normalizeAIName(name);
  return list.find((x) => normalizeAIName(x.name) === key);
};

const taken = (list: readonly { name: string }[], name: string, self?: object): boolean => {
  const key = normalizeAIName(name);
  return list.some((x) => x !== self && normalizeAIName(x.name) === key);
};

interface FolderHit {
  folder: FolderNode;
  list: FolderNode[];
  level: number;
}

function walk(tree: FolderNode[], path: string): FolderHit | undefined {
  const parts = path.split("/").map((p) => p.trim()).filter((p) => p !== "");
  let list = tree;
  let hit: FolderHit | undefined;
  for (let i = 0; i < parts.length; i++) {
    const folder = find(list, parts[i]);
    if (!folder) return undefined;
    hit = { folder, list, level: i + 1 };
    list = folder.children ?? [];
  }
  return hit;
}

function target(s: AIStructure, op: { category: string; template?: string }): { cat?: AIStructureCategory; tpl?: AIStructureTemplate } {
  const cat = find(s.categories, op.category);
  const tpl = cat && op.template !== undefined ? find(cat.templates, op.template) : undefined;
  return { cat, tpl };
}

function applyOne(s: AIStructure, op: AIOperation): boolean {
  switch (op.op) {
    case "add_folder": {
      const { tpl } = target(s, op);
      if (!tpl) return false;
      let list = tpl.folders;
      let level = 1;
      if (op.parent.split("/").some((p) => p.trim() !== "")) {
        const parent = walk(tpl.folders, op.parent);
        if (!parent) return false;
        level = parent.level + 1;
        list = parent.folder.children ?? [];
        if (level > L.depth || taken(list, op.name) || list.length >= L.children) return false;
        parent.folder.children = [...list, { id: makeShortId(), name: op.name }];
        return true;
      }
      if (level > L.depth || taken(list, op.name) || list.length >= L.folders) return false;
      list.push({ id: makeShortId(), name: op.name });
      return true;
    }
    case "rename_folder": {
      const { tpl } = target(s, op);
      const hit = tpl && walk(tpl.folders, op.path);
      if (!hit || taken(hit.list, op.name, hit.folder)) return false;
      hit.folder.name = op.name;
      return true;
    }
    case "remove_folder": {
      const { tpl } = target(s, op);
      const hit = tpl && walk(tpl.folders, op.path);
      if (!hit || (hit.level === 1 && hit.list.length === 1)) return false;
      hit.list.splice(hit.list.indexOf(hit.folder), 1);
      return true;
    }
    case "add_template": {
      const { cat } = target(s, op);
      if (!cat || taken(cat.templates, op.name) || cat.templates.length >= L.templates) return false;
      cat.templates.push({ id: makeShortId(), name: op.name, folders: cloneTree(op.folders) });
      return true;
    }
    case "rename_template": {
      const { cat, tpl } = target(s, op);
      if (!cat || !tpl || taken(cat.templates, op.name, tpl)) return false;
      tpl.name = op.name;
      return true;
    }
    case "remove_template": {
      const { cat, tpl } = target(s, op);
      if (!cat || !tpl || (cat.templates.length <= 1 && s.categories.length <= 1)) return false;
      cat.templates.splice(cat.templates.indexOf(tpl), 1);
      if (cat.templates.length === 0) s.categories.splice(s.categories.indexOf(cat), 1);
      return true;
    }
    case "add_category": {
      if (taken(s.categories, op.name) || s.categories.length >= L.categories || op.templates.length === 0) return false;
      const templates = op.templates.map((t) => ({ id: makeShortId(), name: t.name, folders: cloneTree(t.folders) }));
      s.categories.push({ id: makeShortId(), name: op.name, icon: op.icon, description: op.description, templates });
      return true;
    }
    case "rename_category": {
      const { cat } = target(s, op);
      if (!cat || taken(s.categories, op.name, cat)) return false;
      cat.name = op.name;
      return true;
    }
    case "remove_category": {
      const { cat } = target(s, op);
      if (!cat || s.categories.length <= 1) return false;
      s.categories.splice(s.categories.indexOf(cat), 1);
      return true;
    }
  }
}

export function applyOperations(structure: AIStructure, ops: readonly AIOperation[]): { structure: AIStructure; applied: number } {
  const s = cloneStructure(structure);
  let applied = 0;
  for (const op of ops) if (applyOne(s, op)) applied++;
  return { structure: s, applied };
}
