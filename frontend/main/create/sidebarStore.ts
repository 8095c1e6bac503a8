// The Create sidebar's own order, kept apart from the list order.
import { writeStorage } from "../../appShell/storage";
import { isRecord, KEYS, readJson, readRaw, removeKey } from "./model";

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);

/** The stored sidebar order when present (a non-list gives an empty order), else the list order. */
export function readSidebarOrder(): string[] {
  if (readRaw(KEYS.sidebarOrder) !== null) return texts(readJson(KEYS.sidebarOrder));
  if (readRaw(KEYS.categoryOrder) !== null) return texts(readJson(KEYS.categoryOrder));
  return [];
}

/** Folds the earlier grouped form into the order once, then removes it. */
export function mergeLegacyCategoryGroups(order: readonly string[]): string[] {
  const text = readRaw(KEYS.legacyGroups);
  if (text === null) return [...order];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    removeKey(KEYS.legacyGroups);
    return [...order];
  }
  if (!Array.isArray(value)) return [...order];
  const groups = value
    .filter((g): g is Record<string, unknown> => isRecord(g) && typeof g.id === "string")
    .map((g) => ({ id: g.id as string, members: texts(g.categoryIds) }));
  const byId = new Map(groups.map((g) => [g.id, g.members] as const));
  const merged: string[] = [];
  for (const id of order) merged.push(...(byId.get(id) ?? [id]));
  for (const group of groups) for (const id of group.members) if (!merged.includes(id)) merged.push(id);
  removeKey(KEYS.legacyGroups);
  return [...new Set(merged)];
}

/** The order's ids that name a category, then the categories it misses, in list order. */
export function reconcileSidebarOrder(order: readonly string[], categories: readonly { id: string }[]): string[] {
  const known = new Set(categories.map((c) => c.id));
  const kept = [...new Set(order.filter((id) => known.has(id)))];
  const taken = new Set(kept);
  for (const c of categories) if (!taken.has(c.id)) (taken.add(c.id), kept.push(c.id));
  return kept;
}

export function saveSidebarOrder(ids: readonly string[]): boolean {
  try {
    return writeStorage(KEYS.sidebarOrder, JSON.stringify(ids));
  } catch (error) {
    console.error("❌ Erreur sauvegarde ordre sidebar:", error);
    return false;
  }
}

export function sidebarOrderStored(): boolean {
  return readRaw(KEYS.sidebarOrder) !== null;
}
