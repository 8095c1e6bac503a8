// Reading the model's answers. Everything here is untrusted text: wrong types count as
// absent, wrong items are skipped, limits hold while building, and nothing throws.
import type { FolderNode } from "../shared/folderNode";
import {
  AI_CREATE_LIMITS as L,
  DESCRIPTION_LENGTH,
  MAX_CONTENT_BYTES,
  isCategoryIconName,
  makeShortId,
  type AIOperation,
  type AIStructureCategory,
  type AIStructureTemplate,
  type CategoryIconName,
} from "./model";

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => v !== null && typeof v === "object" && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === "string" ? v : "");

function tooLong(content: string): boolean {
  if (content.length > MAX_CONTENT_BYTES) return true;
  // Only a text that could pass the cap in UTF-8 is measured.
  return content.length * 3 > MAX_CONTENT_BYTES && new TextEncoder().encode(content).length > MAX_CONTENT_BYTES;
}

function tryParse(s: string): unknown {
  try {
    return JSON.parse(s);
  } catch {
    // Any failure, the engine's own stack limit on deep nesting included, means no answer.
    return undefined;
  }
}

/** The answer's JSON object, also when wrapped in prose; undefined when there is none. */
export function parseLooseJSON(content: unknown): Obj | undefined {
  if (typeof content !== "string" || tooLong(content)) return undefined;
  const whole = tryParse(content);
  if (isObj(whole)) return whole;
  const first = content.indexOf("{");
  const last = content.lastIndexOf("}");
  if (first < 0 || last <= first) return undefined;
  const inner = tryParse(content.slice(first, last + 1));
  return isObj(inner) ? inner : undefined;
}

const cutPoints = (s: string, n: number): string => (s.length <= n ? s : Array.from(s).slice(0, n).join(""));

/** A category, template or folder name as the model gave it, made harmless. */
export function sanitizeAIName(v: unknown): string {
  if (typeof v !== "string") return "";
  let s = v.replace(/[\\/:*?"<>|\u0000-\u001f_]/g, " ").replace(/\s+/g, " ").trim();
  s = s.replace(/[. ]+$/, "");
  return cutPoints(s, L.nameLength).trim();
}

/** The form under which two names count as the same: no accents, no case, no punctuation. */
export function normalizeAIName(v: string): string {
  return v
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .trim();
}

export const sameAIName = (a: string, b: string): boolean => normalizeAIName(a) === normalizeAIName(b);

export function cleanDescription(v: unknown): string {
  return cutPoints(text(v).trim(), DESCRIPTION_LENGTH);
}

/**
 * Keeps items in order, skipping empty names and names already kept (case only), up to the
 * limit. `make` builds an item lazily so that nothing past the limit is built.
 */
function collect<S, T extends { name: string }>(source: readonly S[], limit: number, make: (s: S) => T | undefined): T[] {
  const out: T[] = [];
  const seen = new Set<string>();
  for (const s of source) {
    if (out.length >= limit) break;
    const item = make(s);
    if (!item || !item.name) continue;
    const key = item.name.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(item);
  }
  return out;
}

export function dedupeByName<T extends { name: string }>(list: readonly T[], limit: number): T[] {
  return collect(list, limit, (x) => x);
}

/** A folder tree from an answer, within the depth, width and name limits. */
export function buildAIFolderTree(list: unknown, level = 1): FolderNode[] {
  if (!Array.isArray(list) || level > L.depth) return [];
  return collect(list as unknown[], level === 1 ? L.folders : L.children, (item) => {
    const raw = typeof item === "string" ? { name: item } : isObj(item) ? item : {};
    const name = sanitizeAIName(raw.name);
    if (!name) return undefined;
    const children = buildAIFolderTree(raw.children, level + 1);
    const node: FolderNode = { id: makeShortId(), name };
    if (children.length > 0) node.children = children;
    return node;
  });
}

/** Drops a lone wrapper folder the model put around the real top level. */
export function unwrapSingleRoot(tree: FolderNode[], templateName: string): FolderNode[] {
  if (tree.length !== 1) return tree;
  const kids = tree[0].children ?? [];
  if (kids.length < 2) return tree;
  const root = normalizeAIName(tree[0].name);
  const tpl = normalizeAIName(templateName);
  const related = root === tpl || (root.length >= 4 && (root.includes(tpl) || tpl.includes(root)));
  return kids.length >= 3 || related ? kids : tree;
}

export function parseFolderAnswer(content: unknown, templateName: string): FolderNode[] {
  const answer = parseLooseJSON(content);
  return answer ? unwrapSingleRoot(buildAIFolderTree(answer.folders), templateName) : [];
}

const planTemplate = (item: unknown): AIStructureTemplate => ({
  id: makeShortId(),
  name: sanitizeAIName(isObj(item) ? item.name : item),
  folders: [],
});

const iconOf = (v: unknown): CategoryIconName => (isCategoryIconName(v) ? v : "Folder");

export function parsePlan(content: unknown): { message: string; categories: AIStructureCategory[] } | undefined {
  const answer = parseLooseJSON(content);
  if (!answer || !Array.isArray(answer.categories)) return undefined;
  const categories = collect(answer.categories as unknown[], L.categories, (item) => {
    if (!isObj(item)) return undefined;
    const list = Array.isArray(item.templates) ? item.templates : Array.isArray(item.presets) ? item.presets : [];
    const name = sanitizeAIName(item.name);
    if (!name) return undefined;
    const templates = collect(list as unknown[], L.templates, planTemplate);
    if (templates.length === 0) return undefined;
    return { id: makeShortId(), name, icon: iconOf(item.icon), description: cleanDescription(item.description), templates };
  });
  if (categories.length === 0) return undefined;
  return { message: text(answer.message).trim(), categories };
}

const REQUIRED: Record<AIOperation["op"], readonly string[]> = {
  add_folder: ["category", "template", "name"],
  rename_folder: ["category", "template", "path", "name"],
  remove_folder: ["category", "template", "path"],
  add_template: ["category", "name"],
  rename_template: ["category", "template", "name"],
  remove_template: ["category", "template"],
  add_category: ["name"],
  rename_category: ["category", "name"],
  remove_category: ["category"],
};

const isOpName = (v: unknown): v is AIOperation["op"] => typeof v === "string" && Object.prototype.hasOwnProperty.call(REQUIRED, v);

function readOperation(item: unknown): AIOperation | undefined {
  if (!isObj(item) || !isOpName(item.op)) return undefined;
  const f = {
    category: text(item.category),
    template: text(item.template),
    path: text(item.path),
    parent: text(item.parent),
    name: sanitizeAIName(item.name),
  };
  if (REQUIRED[item.op].some((k) => f[k as keyof typeof f] === "")) return undefined;
  switch (item.op) {
    case "add_folder":
      return { op: item.op, category: f.category, template: f.template, parent: f.parent, name: f.name };
    case "rename_folder":
      return { op: item.op, category: f.category, template: f.template, path: f.path, name: f.name };
    case "remove_folder":
      return { op: item.op, category: f.category, template: f.template, path: f.path };
    case "add_template":
      return { op: item.op, category: f.category, name: f.name, folders: unwrapSingleRoot(buildAIFolderTree(item.folders), f.name) };
    case "rename_template":
      return { op: item.op, category: f.category, template: f.template, name: f.name };
    case "remove_template":
      return { op: item.op, category: f.category, template: f.template };
    case "add_category": {
      const list = Array.isArray(item.templates) ? (item.templates as unknown[]) : [];
      const templates = collect(list, L.templates, (t) => {
        const name = sanitizeAIName(isObj(t) ? t.name : t);
        if (!name) return undefined;
        const folders = isObj(t) ? unwrapSingleRoot(buildAIFolderTree(t.folders), name) : [];
        return { id: makeShortId(), name, folders };
      });
      return { op: item.op, name: f.name, icon: iconOf(item.icon), description: cleanDescription(item.description), templates };
    }
    case "rename_category":
      return { op: item.op, category: f.category, name: f.name };
    case "remove_category":
      return { op: item.op, category: f.category };
  }
}

export function parseOperations(content: unknown): { message: string; ops: AIOperation[] } | undefined {
  const answer = parseLooseJSON(content);
  if (!answer || !Array.isArray(answer.operations)) return undefined;
  const ops: AIOperation[] = [];
  for (const item of answer.operations as unknown[]) {
    const op = readOperation(item);
    if (op) ops.push(op);
  }
  return { message: text(answer.message).trim(), ops };
}
