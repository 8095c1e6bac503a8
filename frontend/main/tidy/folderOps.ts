// The Tidy page's folder and template changes, over its state and the stores. While the stores
// could not be read (initError), changes that would write the user folders or templates are
// refused so the unreadable, still recoverable data is never replaced from memory.
import { writeStorage } from "../../appShell/storage";
import type { Language } from "../../appShell/i18n";
import { pickRememberedTemplate, rememberLastTemplate } from "../shared/remembered";
import { builtinTidyFolders, starterTemplate, TIDY_BUILTIN_FOLDER_IDS } from "./builtins";
import { displayName, emptyMap, parseJsonOr, reconcileFolderOrder, TIDY_KEYS, userFoldersForStore, type TidyFoldersState } from "./stores";
import type { KnownDirs, TidyFolder, TidyTemplate } from "./types";

export type Refused = { refused: "initError" };
export type OpResult = TidyFoldersState | Refused;
export const isRefused = (r: OpResult): r is Refused => "refused" in r;

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function storedTemplateMap(): Record<string, unknown> {
  const value = parseJsonOr(read(TIDY_KEYS.templates), {});
  const map = emptyMap<unknown>();
  if (value && typeof value === "object" && !Array.isArray(value)) Object.assign(map, value);
  return map;
}

const saveUserFolders = (folders: readonly TidyFolder[]) => writeStorage(TIDY_KEYS.userFolders, JSON.stringify(userFoldersForStore(folders)));
const saveOrder = (order: readonly string[]) => writeStorage(TIDY_KEYS.sidebarOrder, JSON.stringify(order));
const preferBuiltin = (t: TidyTemplate) => t.isDefault || t.starter === true;

/** The folder on disk: a built-in folder's known system folder once loaded, else its own path. */
export function folderPathOf(folder: TidyFolder, known: KnownDirs | null): string {
  if (folder.isDefault && known && (TIDY_BUILTIN_FOLDER_IDS as readonly string[]).includes(folder.id)) {
    return known[folder.id as keyof KnownDirs] ?? "";
  }
  return folder.path;
}

/** Selects a folder, stores it as the selection, and picks its remembered template. */
export function selectFolder(state: TidyFoldersState, id: string | null): TidyFoldersState {
  const folder = state.folders.find((f) => f.id === id);
  if (!folder) return { ...state, selectedFolderId: null, selectedTemplateId: null };
  writeStorage(TIDY_KEYS.selected, folder.id);
  const template = pickRememberedTemplate("ranger", folder.id, folder.presets, preferBuiltin);
  return { ...state, selectedFolderId: folder.id, selectedTemplateId: template?.id ?? null };
}

export function selectTemplate(state: TidyFoldersState, templateId: string): TidyFoldersState {
  if (state.selectedFolderId) rememberLastTemplate("ranger", state.selectedFolderId, templateId);
  return { ...state, selectedTemplateId: templateId };
}

export interface FolderValues {
  name: string;
  icon: string;
  color: string;
  path?: string;
}

export function createFolder(state: TidyFoldersState, values: FolderValues, id: string, now: number): OpResult {
  if (state.initError) return { refused: "initError" };
  const starter = starterTemplate(id);
  const folder: TidyFolder = { id, name: values.name, icon: values.icon, color: values.color, path: values.path ?? "", isDefault: false, presets: [starter], createdAt: now };
  const map = storedTemplateMap();
  map[id] = [starter];
  writeStorage(TIDY_KEYS.templates, JSON.stringify(map));
  const folders = [...state.folders, folder];
  saveUserFolders(folders);
  const builtins: readonly string[] = TIDY_BUILTIN_FOLDER_IDS;
  const order = [...new Set([...builtins, ...state.sidebarOrder.filter((x) => !builtins.includes(x)), id])];
  saveOrder(order);
  return selectFolder({ ...state, folders, sidebarOrder: order }, id);
}

export function editFolder(state: TidyFoldersState, id: string, values: FolderValues): OpResult {
  const folder = state.folders.find((f) => f.id === id);
  if (!folder || folder.isDefault) return state;
  if (state.initError) return { refused: "initError" };
  const folders = state.folders.map((f) =>
    f.id === id ? { ...f, name: values.name, icon: values.icon, color: values.color, path: values.path || f.path } : f,
  );
  saveUserFolders(folders);
  return selectFolder({ ...state, folders }, id);
}

export function setFolderLocation(state: TidyFoldersState, id: string, path: string): OpResult {
  const folder = state.folders.find((f) => f.id === id);
  if (!folder || folder.isDefault) return state;
  if (state.initError) return { refused: "initError" };
  const folders = state.folders.map((f) => (f.id === id ? { ...f, path } : f));
  saveUserFolders(folders);
  return selectFolder({ ...state, folders }, id);
}

export function deleteFolder(state: TidyFoldersState, id: string): OpResult {
  const folder = state.folders.find((f) => f.id === id);
  if (!folder) return state;
  if (!folder.isDefault && state.initError) return { refused: "initError" };
  if (folder.isDefault) {
    const deleted = parseJsonOr(read(TIDY_KEYS.deletedBuiltins), []);
    // An unreadable list stays as it is: the folder is then only gone until the next start.
    if (Array.isArray(deleted) && !deleted.includes(id)) writeStorage(TIDY_KEYS.deletedBuiltins, JSON.stringify([...deleted, id]));
  }
  const order = state.sidebarOrder.filter((x) => x !== id);
  saveOrder(order);
  const folders = state.folders.filter((f) => f.id !== id);
  if (!folder.isDefault) saveUserFolders(folders);
  if (!state.initError) {
    const map = parseJsonOr(read(TIDY_KEYS.templates), null);
    if (map && typeof map === "object" && !Array.isArray(map) && Object.hasOwn(map, id)) {
      const copy: Record<string, unknown> = Object.assign(emptyMap(), map);
      delete copy[id];
      writeStorage(TIDY_KEYS.templates, JSON.stringify(copy));
    }
  }
  let next: TidyFoldersState = { ...state, folders, sidebarOrder: order };
  if (state.selectedFolderId === id) {
    const first = reconcileFolderOrder(order, folders)[0] ?? null;
    next = { ...next, selectedFolderId: first, selectedTemplateId: null };
  }
  return next;
}

export function reorderFolders(state: TidyFoldersState, ids: readonly string[]): TidyFoldersState {
  const order = reconcileFolderOrder(ids, state.folders);
  saveOrder(order);
  return { ...state, sidebarOrder: order };
}

function writeFolderTemplates(folderId: string, change: (list: TidyTemplate[]) => TidyTemplate[]): void {
  const map = storedTemplateMap();
  const current = Array.isArray(map[folderId]) ? (map[folderId] as TidyTemplate[]) : [];
  map[folderId] = change(current);
  writeStorage(TIDY_KEYS.templates, JSON.stringify(map));
}

const withTemplates = (state: TidyFoldersState, folderId: string, presets: TidyTemplate[]): TidyFoldersState => ({
  ...state,
  folders: state.folders.map((f) => (f.id === folderId ? { ...f, presets } : f)),
});

export function addTemplate(state: TidyFoldersState, template: TidyTemplate, now: number): OpResult {
  const folder = state.folders.find((f) => f.id === state.selectedFolderId);
  if (!folder) return state;
  if (state.initError) return { refused: "initError" };
  const saved: TidyTemplate = { ...template, categoryId: folder.id, isDefault: false, createdAt: now };
  writeFolderTemplates(folder.id, (list) => [...list, saved]);
  rememberLastTemplate("ranger", folder.id, saved.id);
  return { ...withTemplates(state, folder.id, [...folder.presets, saved]), selectedTemplateId: saved.id };
}

export function updateTemplate(state: TidyFoldersState, template: TidyTemplate, now: number): OpResult {
  const folder = state.folders.find((f) => f.id === state.selectedFolderId);
  if (!folder) return state;
  if (state.initError) return { refused: "initError" };
  const replaced = folder.presets.find((t) => t.id === template.id);
  const saved: TidyTemplate = { ...template, categoryId: folder.id, isDefault: false, createdAt: template.createdAt ?? replaced?.createdAt ?? now };
  writeFolderTemplates(folder.id, (list) => (list.some((t) => t.id === saved.id) ? list.map((t) => (t.id === saved.id ? saved : t)) : [...list, saved]));
  return { ...withTemplates(state, folder.id, folder.presets.map((t) => (t.id === saved.id ? saved : t))), selectedTemplateId: saved.id };
}

/** Only the folder's own user templates can be deleted; a user folder never stays without one. */
export function deleteTemplate(state: TidyFoldersState, templateId: string): OpResult {
  const folder = state.folders.find((f) => f.id === state.selectedFolderId);
  const template = folder?.presets.find((t) => t.id === templateId);
  if (!folder || !template || template.isDefault || (template.categoryId && template.categoryId !== folder.id)) return state;
  if (state.initError) return { refused: "initError" };
  let presets = folder.presets.filter((t) => t.id !== templateId);
  if (!folder.isDefault && presets.length === 0) presets = [starterTemplate(folder.id)];
  if (folder.isDefault) writeFolderTemplates(folder.id, (list) => list.filter((t) => t.id !== templateId));
  else writeFolderTemplates(folder.id, () => presets);
  const next = withTemplates(state, folder.id, presets);
  return state.selectedTemplateId === templateId ? { ...next, selectedTemplateId: presets[0]?.id ?? null } : next;
}

/** After the known folders were asked again: built-in paths refreshed, deleted ids left out. */
export function refreshKnownDirs(state: TidyFoldersState, known: KnownDirs): TidyFoldersState {
  const fresh = new Map(builtinTidyFolders(known).map((f) => [f.id, f.path]));
  return { ...state, known, folders: state.folders.map((f) => (f.isDefault && fresh.has(f.id) ? { ...f, path: fresh.get(f.id)! } : f)) };
}

export const folderDisplayName = (folder: TidyFolder | undefined, language: Language) => displayName(folder?.name, language);
