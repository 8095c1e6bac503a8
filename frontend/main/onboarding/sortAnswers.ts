// The sort path's answers turned into Tidy templates, stored in the Tidy stores beside what the
// user already has.
import type { Language } from "../../appShell/i18n";
import { makeId } from "../../appShell/makeId";
import { writeStorage } from "../../appShell/storage";
import { rememberLastTemplate } from "../shared/remembered";
import { EXTENSION_FAMILIES, FAMILY_LABELS, FAMILY_ORDER, type FamilyId } from "../tidy";
import { baseName, samePath } from "../tidy";
import { emptyMap, parseJsonOr, TIDY_KEYS } from "../tidy";
import type { TidyRule, TidyTemplate } from "../tidy";
import type { SortAnswers, SortFolderChoice, SortStyle } from "./kinds";

/** Ids of the templates the questionnaire writes; a replay replaces them. */
export const FIRST_START_PREFIX = "onb-";
const GROUP_FOLDER = "Rangement";

const BUILTIN_NAMES: Readonly<Record<Exclude<SortFolderChoice, "other">, { fr: string; en: string }>> = {
  desktop: { fr: "Bureau", en: "Desktop" },
  downloads: { fr: "Téléchargements", en: "Downloads" },
  documents: { fr: "Documents", en: "Documents" },
};
const FOLDER_ORDER: readonly SortFolderChoice[] = ["desktop", "downloads", "documents", "other"];

export function buildSortTemplate(families: readonly FamilyId[], style: SortStyle, id: string, createdAt: number, grouped: boolean): TidyTemplate {
  const picked = FAMILY_ORDER.filter((f) => families.includes(f));
  const chosen = picked.length > 0 ? picked : FAMILY_ORDER;
  const dateMode = style === "type" ? "" : style;
  const rules: TidyRule[] = chosen.map((family, i) => ({
    id: `r${i + 1}`,
    folderName: { ...FAMILY_LABELS[family] },
    extensionPreset: family,
    extensions: [...EXTENSION_FAMILIES[family]],
    dateMode,
  }));
  rules.push({
    id: `r${chosen.length + 1}`,
    folderName: { ...FAMILY_LABELS.autres },
    extensionPreset: "custom",
    extensions: [],
    dateMode: "",
    isOthers: true,
  });
  return {
    id,
    name: { fr: "Mon rangement", en: "My organization" },
    masterFolder: grouped ? GROUP_FOLDER : null,
    rules,
    isDefault: false,
    isRecommended: false,
    createdAt,
  };
}

export interface SortOutcome {
  /** Display name of the first folder prepared; empty when none. */
  folderName: string;
  /** Its id; null when none. */
  folderId: string | null;
  /** Every write succeeded: the prepared templates are really stored. */
  stored: boolean;
}

const isPlainObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores a template for each chosen folder, replacing earlier first-start ones there. */
export function applySortAnswers(answers: SortAnswers, language: Language, now = Date.now()): SortOutcome {
  const storedMap = parseJsonOr(readKey(TIDY_KEYS.templates), {});
  const map = emptyMap<unknown>();
  if (isPlainObject(storedMap)) for (const key of Object.keys(storedMap)) map[key] = storedMap[key];
  const storedFolders = parseJsonOr(readKey(TIDY_KEYS.userFolders), []);
  const userFolders: unknown[] = Array.isArray(storedFolders) ? [...storedFolders] : [];
  let foldersChanged = false;
  let first: { id: string; name: string } | null = null;

  for (const choice of FOLDER_ORDER) {
    if (!answers.folders.includes(choice)) continue;
    let folderId: string;
    let name: string;
    if (choice === "other") {
      const path = answers.otherPath;
      if (!path) continue;
      // The same folder chosen again is the same sidebar folder.
      const existing = userFolders.find((f) => isPlainObject(f) && typeof f.path === "string" && samePath(f.path, path));
      if (isPlainObject(existing) && (typeof existing.id === "string" || typeof existing.id === "number") && String(existing.id) !== "") {
        folderId = String(existing.id);
        name = typeof existing.name === "string" ? existing.name : baseName(path);
      } else {
        folderId = `ranger-${makeId()}`;
        name = baseName(path);
        userFolders.push({ id: folderId, name, path, icon: "Folder", isDefault: false, presets: [], createdAt: now });
        foldersChanged = true;
      }
    } else {
      folderId = choice;
      name = BUILTIN_NAMES[choice][language];
    }
    const template = { ...buildSortTemplate(answers.contents, answers.style, `${FIRST_START_PREFIX}${makeId()}`, now, answers.grouped), categoryId: folderId };
    const former = map[folderId];
    const kept = Array.isArray(former) ? former.filter((t) => !(isPlainObject(t) && typeof t.id === "string" && t.id.startsWith(FIRST_START_PREFIX))) : [];
    map[folderId] = [...kept, template];
    rememberLastTemplate("ranger", folderId, template.id);
    first ??= { id: folderId, name };
  }

  let stored = writeStorage(TIDY_KEYS.templates, JSON.stringify(map));
  if (foldersChanged) stored = writeStorage(TIDY_KEYS.userFolders, JSON.stringify(userFolders)) && stored;
  if (first) stored = writeStorage(TIDY_KEYS.selected, first.id) && stored;
  return { folderName: first?.name ?? "", folderId: first?.id ?? null, stored };
}
