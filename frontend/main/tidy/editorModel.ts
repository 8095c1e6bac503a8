// The template editor's model: stored rules as a two-level tree, the rule operations, the
// checks that gate saving, and the rules written back.
import { makeId } from "../../appShell/makeId";
import { localizedText, type Language } from "../../appShell/i18n";
import { DOCUMENT_EXTENSIONS, EXTENSION_FAMILIES, type FamilyId } from "./families";
import { isOthersRule, normalizeTidyRule } from "./rules";
import type { DateMode, TidyReading, TidyRule, TidyTemplate } from "./types";

export type EditorRule = TidyRule;
type T = (key: string, params?: Record<string, string | number>) => string;

const nameIn = (rule: Pick<TidyRule, "folderName">, language: Language) => localizedText(rule.folderName, language);

function newRule(parentId?: string): EditorRule {
  const rule: EditorRule = { id: makeId(), folderName: "", extensions: [], extensionPreset: "", dateMode: "" };
  if (parentId) rule.parentId = parentId;
  return rule;
}

/** Stored rules as top-level rules each followed by its sub-folder rules ("A/B/C": parent A, sub-folder "B/C"). */
export function rulesToTree(rules: readonly TidyRule[], language: Language): EditorRule[] {
  const tops: EditorRule[] = [];
  const byName = new Map<string, EditorRule>();
  const aside: { rule: EditorRule; parent: string; own: string }[] = [];
  for (const rule of rules) {
    const segments = nameIn(rule, language)
      .split(/[/\\]/)
      .map((s) => s.trim())
      .filter((s) => s !== "");
    const catchAll = rule.isOthers || isOthersRule(rule, language);
    if (!catchAll && segments.length > 1) {
      aside.push({ rule, parent: segments[0], own: segments.slice(1).join("/") });
      continue;
    }
    const top = { ...rule };
    delete top.parentId;
    tops.push(top);
    const key = nameIn(rule, language).trim().toLowerCase();
    if (!byName.has(key)) byName.set(key, top);
  }
  const children = new Map<string, EditorRule[]>();
  for (const { rule, parent, own } of aside) {
    let top = byName.get(parent.toLowerCase());
    if (!top) {
      top = { id: makeId(), folderName: parent, extensions: [], extensionPreset: "", dateMode: "" };
      tops.push(top);
      byName.set(parent.toLowerCase(), top);
    }
    const list = children.get(top.id) ?? [];
    list.push({ ...rule, folderName: own, parentId: top.id });
    children.set(top.id, list);
  }
  return tops.flatMap((top) => [top, ...(children.get(top.id) ?? [])]);
}

export const subRulesOf = (rules: readonly EditorRule[], id: string) => rules.filter((r) => r.parentId === id);

export function isCatchAllTopRule(rule: EditorRule, language: Language): boolean {
  return rule.isOthers === true || (!rule.parentId && isOthersRule(rule, language));
}

/** A top-level rule with no type of its own that only holds sub-folders. */
export function isGroupFolder(rule: EditorRule, rules: readonly EditorRule[], language: Language): boolean {
  return !rule.parentId && !isCatchAllTopRule(rule, language) && rule.extensions.length === 0 && subRulesOf(rules, rule.id).length > 0;
}

// --- Operations (each returns a new list) ---

export function addFolder(rules: readonly EditorRule[]): { rules: EditorRule[]; id: string } {
  const rule = newRule();
  return { rules: [...rules, rule], id: rule.id };
}

export function addSubfolder(rules: readonly EditorRule[], parentId: string): { rules: EditorRule[]; id: string } {
  const rule = newRule(parentId);
  let at = rules.findIndex((r) => r.id === parentId);
  rules.forEach((r, i) => {
    if (r.parentId === parentId) at = i;
  });
  const out = [...rules];
  out.splice(at + 1, 0, rule);
  return { rules: out, id: rule.id };
}

const update = (rules: readonly EditorRule[], id: string, change: (r: EditorRule) => EditorRule) =>
  rules.map((r) => (r.id === id ? change(r) : r));

export const renameRule = (rules: readonly EditorRule[], id: string, name: string) =>
  update(rules, id, (r) => ({ ...r, folderName: name }));

export type FileTypeChoice = "" | FamilyId | "custom" | "others";

export function setFileType(rules: readonly EditorRule[], id: string, choice: FileTypeChoice, othersLabel: string, language: Language) {
  return update(rules, id, (r) => {
    if (choice === "others") {
      const name = nameIn(r, language).trim() === "" ? othersLabel : r.folderName;
      return { ...r, isOthers: true, extensionPreset: "custom", extensions: [], dateMode: "", folderName: name };
    }
    if (choice === "custom" || choice === "") return { ...r, isOthers: false, extensionPreset: choice, extensions: [] };
    return { ...r, isOthers: false, extensionPreset: choice, extensions: [...EXTENSION_FAMILIES[choice]] };
  });
}

export function addFamily(rules: readonly EditorRule[], id: string, family: FamilyId) {
  return update(rules, id, (r) => {
    const merged = [...r.extensions];
    for (const e of EXTENSION_FAMILIES[family]) if (!merged.includes(e)) merged.push(e);
    const preset = r.extensionPreset === "" || r.extensionPreset === family ? family : "custom";
    return { ...r, extensions: merged, extensionPreset: preset, isOthers: false };
  });
}

export function addExtension(rules: readonly EditorRule[], id: string, typed: string) {
  const ext = typed.replace(/^\./, "").toLowerCase().trim();
  if (!ext) return [...rules];
  return update(rules, id, (r) => (r.extensions.includes(ext) ? r : { ...r, extensions: [...r.extensions, ext] }));
}

export const removeExtension = (rules: readonly EditorRule[], id: string, ext: string) =>
  update(rules, id, (r) => ({ ...r, extensions: r.extensions.filter((e) => e !== ext) }));

export const setDateMode = (rules: readonly EditorRule[], id: string, dateMode: DateMode) =>
  update(rules, id, (r) => ({ ...r, dateMode }));

export const deleteRule = (rules: readonly EditorRule[], id: string) => rules.filter((r) => r.id !== id && r.parentId !== id);

/** The families whose extensions are not all in the rule yet. */
export const familiesToAdd = (rule: EditorRule): FamilyId[] =>
  (Object.keys(EXTENSION_FAMILIES) as FamilyId[]).filter((f) => EXTENSION_FAMILIES[f].some((e) => !rule.extensions.includes(e)));

// --- Checks ---

function pathLabel(rule: EditorRule, rules: readonly EditorRule[], language: Language, t: T): string {
  const own = nameIn(rule, language).trim();
  if (!rule.parentId) return own || t("rgUnnamedFolder");
  const parent = rules.find((r) => r.id === rule.parentId);
  const label = `${parent ? nameIn(parent, language).trim() : ""}/${own}`;
  return label === "/" ? t("rgUnnamedFolder") : label;
}

export interface EditorCheck {
  /** The first failing check's message, or null. */
  message: string | null;
  /** Whether the message blocks saving. */
  blocking: boolean;
}

export function validateRules(rules: readonly EditorRule[], language: Language, t: T): EditorCheck {
  const typeMissing = rules.some(
    (r) =>
      !isCatchAllTopRule(r, language) && r.extensionPreset !== "custom" && r.extensions.length === 0 && !isGroupFolder(r, rules, language),
  );
  if (typeMissing) return { message: t("rgChooseType"), blocking: true };
  const nameMissing = rules.some(
    (r) => nameIn(r, language).trim() === "" && (r.parentId !== undefined || subRulesOf(rules, r.id).length > 0),
  );
  if (nameMissing) return { message: t("rgFolderNeedsName"), blocking: true };
  const claimed = new Map<string, string>();
  for (const r of rules) {
    if (isCatchAllTopRule(r, language)) continue;
    const label = pathLabel(r, rules, language, t);
    for (const ext of r.extensions) {
      const first = claimed.get(ext);
      if (first === undefined) {
        claimed.set(ext, label);
        continue;
      }
      const a = first.toLowerCase();
      const b = label.toLowerCase();
      if (a === b || b.startsWith(`${a}/`) || a.startsWith(`${b}/`)) continue;
      return { message: t("rgDuplicateExt", { ext, first, second: label }), blocking: false };
    }
  }
  return { message: null, blocking: false };
}

// --- Saving ---

export function templateRulesForSave(rules: readonly EditorRule[], language: Language, othersLabel: string): TidyRule[] {
  const clean = (r: EditorRule): TidyRule => {
    const { parentId: _p, ...rest } = r;
    if (r.isOthers) {
      return { ...rest, folderName: nameIn(r, language).trim() || othersLabel, extensions: [], extensionPreset: "custom", dateMode: "" };
    }
    if (r.extensionPreset === "documents" && r.extensions.length === 0) return { ...rest, extensions: [...DOCUMENT_EXTENSIONS] };
    return rest;
  };
  const out: TidyRule[] = [];
  for (const top of rules.filter((r) => !r.parentId)) {
    if (!isGroupFolder(top, rules, language)) out.push(clean(top));
    for (const sub of subRulesOf(rules, top.id)) {
      out.push({ ...clean(sub), folderName: `${nameIn(top, language).trim()}/${nameIn(sub, language).trim()}` });
    }
  }
  return out;
}

export interface EditorDraft {
  id?: string;
  name: string;
  masterOn: boolean;
  masterFolder: string;
  destinationRoot: string;
  readingOn: boolean;
  subfolderBy: TidyReading["subfolderBy"];
  rename: boolean;
  ai: boolean;
  rules: EditorRule[];
}

/** The editor's starting state for a template (or a new one). */
export function draftFromTemplate(template: TidyTemplate | null | undefined, language: Language): EditorDraft {
  const name = template ? (typeof template.name === "string" ? template.name : (template.name?.fr ?? "")) : "";
  const reading = template?.reading;
  const stored = Array.isArray(template?.rules) ? template!.rules : [];
  return {
    id: template?.id,
    name,
    masterOn: Boolean(template?.masterFolder),
    masterFolder: template?.masterFolder ?? "",
    destinationRoot: template?.destinationRoot ?? "",
    readingOn: reading?.enabled === true,
    subfolderBy: reading?.subfolderBy ?? "group",
    rename: Boolean(reading?.rename),
    ai: reading?.ai !== false,
    rules: rulesToTree(
      stored.map((r) => normalizeTidyRule(r, "empty-only")),
      language,
    ),
  };
}

export function canSave(draft: EditorDraft, check: EditorCheck): boolean {
  return draft.name.trim() !== "" && draft.rules.length > 0 && !check.blocking;
}

/** Why the save button is off, when the rules' own check has nothing to say: the first thing missing. */
export function missingForSave(draft: EditorDraft, t: T): string | null {
  if (draft.rules.length === 0) return t("rgNeedDestination");
  if (draft.name.trim() === "") return t("rgNeedTemplateName");
  return null;
}

export function templateFromDraft(draft: EditorDraft, language: Language, othersLabel: string): TidyTemplate {
  const destinationRoot = draft.destinationRoot.trim();
  const template: TidyTemplate = {
    id: draft.id ?? makeId(),
    name: draft.name.trim(),
    masterFolder: draft.masterOn ? draft.masterFolder.trim() : null,
    rules: templateRulesForSave(draft.rules, language, othersLabel),
    isDefault: false,
    isRecommended: false,
  };
  if (destinationRoot) {
    template.destinationRoot = destinationRoot;
    if (draft.readingOn) template.reading = { enabled: true, subfolderBy: draft.subfolderBy, rename: draft.rename, ai: draft.ai };
  }
  return template;
}
