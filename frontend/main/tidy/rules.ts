// Rules of a template: names, folder paths, ordering, normalising stored rules, and the rule a
// whole folder follows.
import { makeId } from "../../appShell/makeId";
import { localizedText, translate, type Language, type LocalizedText } from "../../appShell/i18n";
import { sanitizeFolderName } from "../tidy-engine/folderNameCleaner";
import {
  DOCUMENT_EXTENSIONS,
  FAMILY_LABELS,
  INSTALLER_EXTENSIONS,
  isFamilyId,
  LEGACY_DOCUMENT_EXTENSIONS,
  MEDIA_EXTENSIONS,
} from "./families";
import type { DateMode, TidyRule, TidyTemplate } from "./types";

type RuleName = Pick<TidyRule, "folderName" | "isOthers">;

/** The folder name in that language (French as fallback), trimmed. */
export function ruleFolderName(rule: Pick<TidyRule, "folderName">, language: Language): string {
  return localizedText(rule.folderName as LocalizedText, language).trim();
}

export function isOthersRule(rule: RuleName, language: Language): boolean {
  if (rule.isOthers) return true;
  const name = ruleFolderName(rule, language).toLowerCase();
  return name === "autres" || name === "others";
}

export function othersFolderName(language: Language): string {
  return language === "en" ? "Others" : "Autres";
}

/** Typed folder text split on "/" and "\" into cleaned segments (nesting). */
export function splitFolderPath(text: string | null | undefined): string[] {
  if (!text) return [];
  return String(text)
    .split(/[/\\]+/)
    .map(sanitizeFolderName)
    .filter((s) => s !== "");
}

export function ruleFolderPath(rule: Pick<TidyRule, "folderName">, _rules: readonly unknown[], language: Language): string[] {
  return splitFolderPath(ruleFolderName(rule, language));
}

/** Deepest folder path first; catch-alls count as 0; equal depths keep their order. */
export function rulesDeepestFirst<R extends RuleName>(rules: readonly R[], language: Language): R[] {
  const depth = (r: R) => (isOthersRule(r, language) ? 0 : splitFolderPath(ruleFolderName(r, language)).length);
  return rules
    .map((rule, index) => ({ rule, index, depth: depth(rule) }))
    .sort((a, b) => b.depth - a.depth || a.index - b.index)
    .map((x) => x.rule);
}

function cleanExtension(value: unknown): string {
  return String(value).replace(/^\./, "").toLowerCase().trim();
}

/** Extensions as text, one leading dot removed, lower case, trimmed, empties dropped. */
export function cleanExtensions(list: readonly unknown[]): string[] {
  return list.map(cleanExtension).filter((e) => e !== "");
}

export function ruleExtensionSet(rule: Pick<TidyRule, "extensions">): Set<string> {
  return new Set(cleanExtensions(Array.isArray(rule.extensions) ? rule.extensions : []));
}

export function sameExtensionSet(a: readonly unknown[], b: readonly unknown[]): boolean {
  const sa = new Set(cleanExtensions(a));
  const sb = new Set(cleanExtensions(b));
  return sa.size === sb.size && [...sa].every((e) => sb.has(e));
}

const DATE_MODES: readonly DateMode[] = ["", "year", "month", "year-month"];

function storedName(value: unknown): LocalizedText {
  if (typeof value === "string") return value;
  if (value && typeof value === "object" && !Array.isArray(value)) {
    const o = value as Record<string, unknown>;
    if (typeof o.fr === "string" || typeof o.en === "string") {
      return { fr: typeof o.fr === "string" ? o.fr : "", en: typeof o.en === "string" ? o.en : "" };
    }
  }
  if (typeof value === "number") return String(value);
  return "";
}

/**
 * A stored rule in its current shape: legacy `fileType` read, extensions cleaned, only the six
 * fields kept; `upgradeDocuments` widens an empty or legacy documents list to all 87.
 */
export function normalizeTidyRule(stored: unknown, upgradeDocuments: "always" | "empty-only" = "always"): TidyRule {
  const o = (stored && typeof stored === "object" && !Array.isArray(stored) ? stored : {}) as Record<string, unknown>;
  const legacyOthers = o.fileType === "autres";
  const legacyFamily = typeof o.fileType === "string" && o.fileType !== "" && !legacyOthers ? o.fileType : "";
  const extensionPreset =
    typeof o.extensionPreset === "string" ? o.extensionPreset : legacyFamily || (legacyOthers ? "custom" : "");
  const dateMode = DATE_MODES.includes(o.dateMode as DateMode) ? (o.dateMode as DateMode) : "";
  const isOthers = o.isOthers !== undefined ? Boolean(o.isOthers) : legacyOthers;
  let extensions = Array.isArray(o.extensions) ? cleanExtensions(o.extensions) : [];
  const id = o.id !== undefined && o.id !== null && String(o.id) !== "" ? String(o.id) : makeId();
  if (
    extensionPreset === "documents" &&
    (extensions.length === 0 || (upgradeDocuments === "always" && sameExtensionSet(extensions, LEGACY_DOCUMENT_EXTENSIONS)))
  ) {
    extensions = [...DOCUMENT_EXTENSIONS];
  }
  return { id, folderName: storedName(o.folderName), extensionPreset, extensions, dateMode, isOthers };
}

/** "Images · Vidéos · Audio · +3", or "2 dossiers • 1 extension" in the language's own plurals. */
export function templateSummary(template: Pick<TidyTemplate, "rules">, language: Language = "fr"): string {
  const rules = Array.isArray(template.rules) ? template.rules : [];
  const families: string[] = [];
  for (const r of rules) {
    if (r.isOthers) continue;
    const p = r.extensionPreset;
    if (!p || p === "custom" || families.includes(p)) continue;
    families.push(p);
  }
  const labels = families.map((f) => (isFamilyId(f) ? FAMILY_LABELS[f][language] : f === "autres" ? FAMILY_LABELS.autres[language] : f));
  if (labels.length > 0) {
    const head = labels.slice(0, 3).join(" · ");
    return labels.length > 3 ? `${head} · +${labels.length - 3}` : head;
  }
  const extensionCount = rules.reduce((n, r) => n + (Array.isArray(r.extensions) ? r.extensions.length : 0), 0);
  // French counts 0 and 1 as one; English only 1.
  const one = (n: number) => (language === "fr" ? n <= 1 : n === 1);
  const count = (n: number, key: string) => translate(language, one(n) ? `${key}One` : `${key}Many`, { n });
  return `${count(rules.length, "rgSummaryFolders")} • ${count(extensionCount, "rgSummaryExtensions")}`;
}

export interface FolderRuleChoice<R> {
  rule: R | null;
  total: number;
}

/** The rule a whole folder follows, from its extension counts (see the 60 % and installer rules). */
export function chooseFolderRule<R extends TidyRule>(
  counts: Readonly<Record<string, unknown>>,
  rules: readonly R[],
  language: Language,
): FolderRuleChoice<R> {
  const candidates = rulesDeepestFirst(rules, language)
    .filter((r) => !isOthersRule(r, language))
    .map((rule) => ({ rule, set: ruleExtensionSet(rule), credit: 0, order: -1 }))
    .filter((c) => c.set.size > 0);
  let total = 0;
  let installer = false;
  let creditOrder = 0;
  for (const [rawExt, rawCount] of Object.entries(counts)) {
    const count = typeof rawCount === "number" ? rawCount : Number(rawCount);
    if (!Number.isFinite(count) || count <= 0) continue;
    const ext = rawExt.replace(/^\./, "").toLowerCase();
    total += count;
    if (INSTALLER_EXTENSIONS.includes(ext)) installer = true;
    const c = candidates.find((x) => x.set.has(ext));
    if (c) {
      if (c.order < 0) c.order = creditOrder++;
      c.credit += count;
    }
  }
  if (total === 0) return { rule: null, total: 0 };
  let best: (typeof candidates)[number] | null = null;
  for (const c of [...candidates].filter((x) => x.order >= 0).sort((a, b) => a.order - b.order)) {
    if (!best || c.credit > best.credit) best = c;
  }
  const share = best ? best.credit / total : 0;
  if (installer) {
    const mediaBest = best !== null && MEDIA_EXTENSIONS.some((e) => best!.set.has(e)) && share >= 0.6;
    if (!mediaBest) {
      const inst = candidates.find((c) => INSTALLER_EXTENSIONS.some((e) => c.set.has(e)));
      if (inst) return { rule: inst.rule, total };
    }
  }
  return { rule: best && share >= 0.6 ? best.rule : null, total };
}
