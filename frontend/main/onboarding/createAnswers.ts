// The create path's answers turned into a Create category with two templates. A replay of the
// same kind replaces the earlier first-start category and keeps the templates the user added to it.
import type { Language } from "../../appShell/i18n";
import { makeId } from "../../appShell/makeId";
import type { FolderNode } from "../shared/folderNode";
import type { CreateCategory, CreateTemplate, StoredDate } from "../create";
import { PROJECT_KINDS, type CreateAnswers, type Organisation, type ProjectKindKey } from "./kinds";
import { FIRST_START_PREFIX } from "./sortAnswers";

export type TemplateNaming = (org: Organisation, byYear: boolean) => string;

/** "01 - Brief": the position from 1, two digits, then the name. */
export function numberedFolderName(position: number, name: string): string {
  return `${String(position).padStart(2, "0")} - ${name}`;
}

let nodeCounter = 0;
function nodeId(): string {
  nodeCounter += 1;
  return `${FIRST_START_PREFIX}${Date.now().toString(36)}-${nodeCounter}`;
}

export function buildProjectKindFolders(
  kind: ProjectKindKey,
  items: readonly number[],
  org: Organisation,
  byYear: boolean,
  language: Language,
  year: number,
): FolderNode[] {
  const k = PROJECT_KINDS[kind];
  const positions = items.length > 0 ? [...items] : Array.from({ length: k.preset }, (_, i) => i);
  const names = positions
    .filter((p) => p >= 0 && p < k.items.length)
    .sort((a, b) => a - b)
    .map((p) => k.items[p][language]);
  const nodes: FolderNode[] = names.map((name, i) => ({ id: nodeId(), name: org === "numbered" ? numberedFolderName(i + 1, name) : name }));
  return byYear ? [{ id: nodeId(), name: String(year), children: nodes }] : nodes;
}

const otherOrg = (org: Organisation): Organisation => (org === "simple" ? "numbered" : "simple");

/** The two templates: the chosen organisation, then the same without year (or the other organisation). */
export function buildProjectKindTemplates(
  kind: ProjectKindKey,
  items: readonly number[],
  org: Organisation,
  byYear: boolean,
  language: Language,
  year: number,
  naming: TemplateNaming,
): { name: string; folders: FolderNode[] }[] {
  const variants: [Organisation, boolean][] = [[org, byYear], byYear ? [org, false] : [otherOrg(org), false]];
  return variants.map(([o, y]) => ({ name: naming(o, y), folders: buildProjectKindFolders(kind, items, o, y, language, year) }));
}

function timeOf(value: StoredDate): number | null {
  if (value instanceof Date) return value.getTime();
  if (typeof value === "number") return value;
  if (typeof value === "string") {
    const ms = Date.parse(value);
    return Number.isNaN(ms) ? null : ms;
  }
  return null;
}

export interface FirstStartCategory {
  category: CreateCategory;
  /** Earlier first-start categories of the same name, which the new one replaces. */
  replaceIds: string[];
}

/**
 * The category of the create path. Earlier first-start categories with the same name go; the
 * templates the user added to them (made at another instant than the category) move into the new
 * one, after its two templates.
 */
export function buildFirstStartCategory(
  answers: CreateAnswers,
  language: Language,
  now: Date,
  existing: readonly CreateCategory[],
  naming: TemplateNaming,
): FirstStartCategory {
  const kind = PROJECT_KINDS[answers.kind];
  const id = `${FIRST_START_PREFIX}${makeId()}`;
  const name = kind.label[language];
  const made: CreateTemplate[] = buildProjectKindTemplates(answers.kind, answers.items, answers.org, answers.byYear, language, now.getFullYear(), naming).map(
    (t) => ({ id: makeId(), name: t.name, folders: t.folders, categoryId: id, createdAt: now }),
  );
  const replaced = existing.filter((c) => c.id.startsWith(FIRST_START_PREFIX) && c.name === name);
  const carried = replaced.flatMap((c) =>
    c.presets.filter((t) => timeOf(t.createdAt) !== (c.createdAt ?? null)).map((t) => ({ ...t, categoryId: id })),
  );
  return {
    category: {
      id,
      name,
      icon: kind.icon,
      presets: [...made, ...carried],
      isCustom: true,
      isDeletable: true,
      createdAt: now.getTime(),
    },
    replaceIds: replaced.map((c) => c.id),
  };
}
