// The records of a proposal, its limits and the small tables it draws from.
import type { FolderNode } from "../shared/folderNode";

export const AI_CREATE_LIMITS = {
  categories: 5,
  templates: 5,
  folders: 9,
  children: 7,
  depth: 3,
  nameLength: 50,
} as const;

export const AI_REFINE_LIMIT = 5;

/** Longest description kept for a category, in characters. */
export const DESCRIPTION_LENGTH = 120;

/** A real answer is a few kilobytes; a longer one is not read at all. */
export const MAX_CONTENT_BYTES = 256 * 1024;

export const CATEGORY_ICON_NAMES = [
  "Briefcase", "Palette", "Code", "FileText", "Folder", "Image", "Music", "Video", "Book", "Camera",
  "Coffee", "Heart", "Star", "Zap", "Package", "Layers", "Grid", "Box", "Archive", "Database",
] as const;

export type CategoryIconName = (typeof CATEGORY_ICON_NAMES)[number];

const ICON_SET: ReadonlySet<string> = new Set(CATEGORY_ICON_NAMES);

export const isCategoryIconName = (v: unknown): v is CategoryIconName => typeof v === "string" && ICON_SET.has(v);

export const AI_CATEGORY_COLORS = ["#3b82f6", "#8b5cf6", "#22c55e", "#f97316", "#ec4899", "#06b6d4", "#eab308", "#6366f1"] as const;

export type AIUsage = "personal" | "work" | "both";
export type AILanguage = "fr" | "en";

export const AI_USAGE_LINES: Record<AIUsage, Record<AILanguage, string>> = {
  personal: { fr: "Usage : personnel.", en: "Use: personal." },
  work: { fr: "Usage : professionnel.", en: "Use: work." },
  both: { fr: "Usage : personnel et professionnel.", en: "Use: personal and work." },
};

/** Proposal ids: short, and kept apart from the store's record ids on purpose. */
export function makeShortId(): string {
  return Math.random().toString(36).slice(2, 10) + Date.now().toString(36);
}

export interface AIStructureTemplate {
  id: string;
  name: string;
  folders: FolderNode[];
}

export interface AIStructureCategory {
  id: string;
  name: string;
  icon: CategoryIconName;
  description: string;
  templates: AIStructureTemplate[];
}

export interface AIStructure {
  categories: AIStructureCategory[];
}

export type PlanProgress =
  | { type: "outline"; structure: AIStructure; total: number }
  | { type: "template"; categoryId: string; templateId: string; folders: FolderNode[]; done: number; total: number }
  | { type: "template-failed"; categoryId: string; templateId: string; done: number; total: number };

export type AIOperation =
  | { op: "add_folder"; category: string; template: string; parent: string; name: string }
  | { op: "rename_folder"; category: string; template: string; path: string; name: string }
  | { op: "remove_folder"; category: string; template: string; path: string }
  | { op: "add_template"; category: string; name: string; folders: FolderNode[] }
  | { op: "rename_template"; category: string; template: string; name: string }
  | { op: "remove_template"; category: string; template: string }
  | { op: "add_category"; name: string; icon: CategoryIconName; description: string; templates: AIStructureTemplate[] }
  | { op: "rename_category"; category: string; name: string }
  | { op: "remove_category"; category: string };

export type AICreateErrorCode = "invalid_response" | "no_change" | "cancelled";

/** A generation or refine that ended without a usable result. */
export class AICreateError extends Error {
  readonly code: AICreateErrorCode;
  constructor(code: AICreateErrorCode) {
    super(code);
    this.name = "AICreateError";
    this.code = code;
  }
}

/** Counts of a proposal, folders counted at every level. */
export function countFolders(tree: readonly FolderNode[]): number {
  let n = 0;
  for (const f of tree) n += 1 + (f.children ? countFolders(f.children) : 0);
  return n;
}

export function countProposal(s: AIStructure): { categories: number; templates: number; folders: number } {
  let templates = 0;
  let folders = 0;
  for (const c of s.categories) {
    templates += c.templates.length;
    for (const t of c.templates) folders += countFolders(t.folders);
  }
  return { categories: s.categories.length, templates, folders };
}
