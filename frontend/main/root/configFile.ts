// The exported configuration file: the Create categories with their templates and the two
// settings. Reading it is strict about its shape and tolerant about its entries; nothing is
// written before the user confirms.
import type { Language } from "../../appShell/i18n";
import { builtinTemplatesOf } from "../create/catalogue";
import {
  clearTemplateOverrides,
  isRecord,
  KEYS,
  patchTemplateOverride,
  readDate,
  readFolders,
  saveCreateCategories,
  saveTemplateOrder,
  saveUserTemplates,
  writeDate,
  type CreateCategory,
  type CreateTemplate,
} from "../create/model";
import { isOwnBuiltinTemplate } from "../create/store";
import { writeStorage } from "../../appShell/storage";
import { settingsFrom, type AppSettings } from "./settings";

export const CONFIG_VERSION = "2.6.0";
/** What local storage can hold anyway; a larger file is refused before it is read whole. */
export const CONFIG_MAX_BYTES = 5 * 1024 * 1024;

export class InvalidConfiguration extends Error {
  constructor(message: string) {
    super(message);
    this.name = "Error";
  }
}

export interface Configuration {
  categories: CreateCategory[];
  settings: AppSettings;
}

export function buildConfigurationText(categories: readonly CreateCategory[], settings: AppSettings, now: Date): string {
  const file = {
    version: CONFIG_VERSION,
    categories: categories.map(({ isIA: _ai, ...c }) => ({
      ...c,
      presets: c.presets.map((t) => ({ ...t, createdAt: writeDate(t.createdAt) })),
    })),
    settings,
    exportDate: now.toISOString(),
  };
  return JSON.stringify(file, null, 2);
}

/** A name as text, or one of a {fr, en} pair; null when it is neither. */
function nameOf(value: unknown, language: Language): string | null {
  if (typeof value === "string") return value;
  if (isRecord(value) && typeof value.fr === "string" && typeof value.en === "string") return value[language] as string;
  return null;
}

function readTemplates(value: unknown, categoryId: string, language: Language): CreateTemplate[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const out: CreateTemplate[] = [];
  for (const entry of value) {
    const name = isRecord(entry) ? nameOf(entry.name, language) : null;
    if (!isRecord(entry) || typeof entry.id !== "string" || seen.has(entry.id) || name === null) {
      console.warn("Modèle ignoré à l'import :", entry);
      continue;
    }
    seen.add(entry.id);
    out.push({ id: entry.id, name, folders: readFolders(entry.folders, entry.id), categoryId, createdAt: readDate(entry.createdAt) });
  }
  return out;
}

/** The configuration in a file's text; throws InvalidConfiguration for a file of the wrong shape. */
export function parseConfiguration(text: string, language: Language, invalidText: string): Configuration {
  let value: unknown;
  try {
    value = JSON.parse(text.replace(/^\ufeff/, ""));
  } catch {
    throw new InvalidConfiguration(invalidText);
  }
  if (!isRecord(value) || !Array.isArray(value.categories) || !isRecord(value.settings)) throw new InvalidConfiguration(invalidText);
  const seen = new Set<string>();
  const categories: CreateCategory[] = [];
  for (const entry of value.categories) {
    const name = isRecord(entry) ? nameOf(entry.name, language) : null;
    if (!isRecord(entry) || typeof entry.id !== "string" || seen.has(entry.id) || name === null) {
      console.warn("Catégorie ignorée à l'import :", entry);
      continue;
    }
    seen.add(entry.id);
    const category: CreateCategory = {
      id: entry.id,
      name,
      icon: typeof entry.icon === "string" ? entry.icon : "Folder",
      presets: readTemplates(entry.presets, entry.id, language),
      isCustom: entry.isCustom !== false,
      isDeletable: entry.isDeletable !== false,
    };
    if (typeof entry.color === "string") category.color = entry.color;
    if (typeof entry.description === "string") category.description = entry.description;
    if (typeof entry.createdAt === "number") category.createdAt = entry.createdAt;
    categories.push(category);
  }
  return { categories, settings: settingsFrom(value.settings) };
}

/** Reads a chosen file: refused when larger than storage can hold or not a configuration. */
export async function readConfigurationFile(file: Blob, language: Language, invalidText: string): Promise<Configuration> {
  if (file.size > CONFIG_MAX_BYTES) throw new InvalidConfiguration(invalidText);
  return parseConfiguration(await file.text(), language, invalidText);
}

const sameTree = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/**
 * Writes an imported configuration through the Create store's own writers, so what comes back
 * after the reload is what the file held: the user's templates per category, changes to shipped
 * templates as overrides, shipped templates the file lacks as deleted, and each category's order.
 */
export function storeConfiguration(config: Configuration, saveSettings: (s: AppSettings) => boolean): boolean {
  let ok = saveCreateCategories(config.categories);
  clearTemplateOverrides();
  ok = writeStorage(KEYS.deletedBuiltins, "[]") && ok;
  for (const category of config.categories) {
    const own = category.presets.filter((t) => !isOwnBuiltinTemplate(t, category.id));
    ok = saveUserTemplates(category.id, own) && ok;
    for (const shipped of builtinTemplatesOf(category.id)) {
      const id = `${category.id}-preset-${shipped.slot}`;
      const kept = category.presets.find((t) => t.id === id);
      if (!kept) ok = patchTemplateOverride(id, { deleted: true }) && ok;
      else {
        const change: { name?: string; folders?: CreateTemplate["folders"] } = {};
        if (kept.name !== shipped.name) change.name = kept.name;
        if (!sameTree(kept.folders, shipped.folders)) change.folders = kept.folders;
        if (change.name !== undefined || change.folders !== undefined) ok = patchTemplateOverride(id, change) && ok;
      }
    }
    ok = saveTemplateOrder(category.id, category.presets.map((t) => t.id)) && ok;
  }
  return saveSettings(config.settings) && ok;
}
