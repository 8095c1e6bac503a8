// What the main window remembers between starts: the working mode, the Create category and,
// per Tidy folder or Create category, the template last used.
import { writeStorage } from "../../appShell/storage";

export type AppMode = "structurer" | "ranger";
export type TemplateMode = "ranger" | "create";

export const LAST_MODE_KEY = "vantry_last_mode";
export const LAST_CREATE_CATEGORY_KEY = "vantry_create_last_category";
const TEMPLATE_KEYS: Record<TemplateMode, string> = {
  ranger: "vantry_ranger_last_preset",
  create: "vantry_create_last_preset",
};

// A read that throws counts as absent.
function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function loadLastMode(): AppMode | null {
  const text = read(LAST_MODE_KEY);
  return text === "ranger" || text === "structurer" ? text : null;
}

export function saveLastMode(mode: AppMode): void {
  if (read(LAST_MODE_KEY) !== mode) writeStorage(LAST_MODE_KEY, mode);
}

export function loadLastCreateCategory(): string | null {
  return read(LAST_CREATE_CATEGORY_KEY);
}

export function saveLastCreateCategory(id: string): void {
  if (read(LAST_CREATE_CATEGORY_KEY) !== id) writeStorage(LAST_CREATE_CATEGORY_KEY, id);
}

/** Folder or category id → template id; anything but a stored plain object reads as empty. */
export function loadRememberedTemplates(mode: TemplateMode): Record<string, string> {
  const text = read(TEMPLATE_KEYS[mode]);
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (value === null || typeof value !== "object" || Array.isArray(value)) return {};
    return value as Record<string, string>;
  } catch {
    return {};
  }
}

export function rememberLastTemplate(mode: TemplateMode, categoryId: string, templateId: string): void {
  const remembered = loadRememberedTemplates(mode);
  if (remembered[categoryId] === templateId) return;
  remembered[categoryId] = templateId;
  writeStorage(TEMPLATE_KEYS[mode], JSON.stringify(remembered));
}

/** The remembered template of that category, else the first that `prefer` accepts, else the first. */
export function pickRememberedTemplate<T extends { id: string }>(
  mode: TemplateMode,
  categoryId: string,
  templates: readonly T[],
  prefer?: (template: T) => boolean,
): T | null {
  const remembered = loadRememberedTemplates(mode);
  const rememberedId = Object.hasOwn(remembered, categoryId) ? remembered[categoryId] : undefined;
  return (
    templates.find((t) => t.id === rememberedId) ??
    (prefer ? templates.find(prefer) : undefined) ??
    templates[0] ??
    null
  );
}
