// The questionnaire's answers while it is shown, and the checks of its Next button.
import type { Language } from "../../appShell/i18n";
import { FAMILY_ORDER, type FamilyId } from "../tidy";
import type { KnownDirs } from "../tidy";
import { numberedFolderName } from "./createAnswers";
import {
  PROJECT_KINDS,
  presetItems,
  type CreateAnswers,
  type DateStyle,
  type Organisation,
  type ProjectKindKey,
  type SortAnswers,
  type SortFolderChoice,
  type SortStyle,
} from "./kinds";

export type QuestionPath = "sort" | "create";
export type DestinationChoice = "desktop" | "documents" | "picked" | "later";

export interface QuestionnaireState {
  languageStep: boolean;
  path: QuestionPath | null;
  step: number;
  error: string;
  sortFolders: SortFolderChoice[];
  otherPath: string;
  contents: FamilyId[];
  style: SortStyle;
  dateMode: DateStyle;
  grouped: boolean;
  kind: ProjectKindKey;
  items: number[];
  org: Organisation;
  byYear: boolean;
  destChoice: DestinationChoice;
  pickedDest: string;
}

export const STEP_COUNT: Readonly<Record<QuestionPath, number>> = { sort: 3, create: 4 };

export function initialQuestionnaire(): QuestionnaireState {
  return {
    languageStep: true,
    path: null,
    step: 0,
    error: "",
    sortFolders: [],
    otherPath: "",
    contents: [...FAMILY_ORDER],
    style: "type",
    dateMode: "year-month",
    grouped: false,
    kind: "photos",
    items: presetItems("photos"),
    org: PROJECT_KINDS.photos.org,
    byYear: PROJECT_KINDS.photos.byYear,
    destChoice: "desktop",
    pickedDest: "",
  };
}

/** Toggled out, or ticked again at the end. */
export function toggleInOrder<T>(list: readonly T[], value: T): T[] {
  return list.includes(value) ? list.filter((v) => v !== value) : [...list, value];
}

export function toggleAscending(list: readonly number[], value: number): number[] {
  return (list.includes(value) ? list.filter((v) => v !== value) : [...list, value]).sort((a, b) => a - b);
}

/** A new kind brings its own ticked items, organisation and year setting. */
export function chooseKind(state: QuestionnaireState, kind: ProjectKindKey): QuestionnaireState {
  const k = PROJECT_KINDS[kind];
  return { ...state, kind, items: presetItems(kind), org: k.org, byYear: k.byYear, error: "" };
}

export type NextOutcome =
  | { kind: "error"; key: "onbNeedOne" | "onbNeedPick" }
  | { kind: "step" }
  | { kind: "sort"; answers: SortAnswers }
  | { kind: "create"; answers: CreateAnswers };

export function nextOutcome(s: QuestionnaireState, known: KnownDirs | null): NextOutcome {
  if (s.path === "sort") {
    if (s.step === 0) {
      if (s.sortFolders.length === 0) return { kind: "error", key: "onbNeedOne" };
      if (s.sortFolders.includes("other") && !s.otherPath) return { kind: "error", key: "onbNeedPick" };
    }
    if (s.step === 1 && s.contents.length === 0) return { kind: "error", key: "onbNeedOne" };
    if (s.step === 2) {
      return { kind: "sort", answers: { folders: [...s.sortFolders], otherPath: s.otherPath, contents: [...s.contents], style: s.style, grouped: s.grouped } };
    }
    return { kind: "step" };
  }
  if (s.path === "create") {
    if (s.step === 1 && s.items.length === 0) return { kind: "error", key: "onbNeedOne" };
    if (s.step === 3) {
      if (s.destChoice === "picked" && !s.pickedDest) return { kind: "error", key: "onbNeedPick" };
      const destination =
        s.destChoice === "later" ? null : s.destChoice === "picked" ? s.pickedDest : (known?.[s.destChoice] ?? "") || null;
      return { kind: "create", answers: { kind: s.kind, items: [...s.items], org: s.org, byYear: s.byYear, destination } };
    }
  }
  return { kind: "step" };
}

/** "Brief, Devis et factures, Échanges…", numbered or not, with the year in front when asked. */
export function organisationPreview(kind: ProjectKindKey, items: readonly number[], org: Organisation, year: number | null, language: Language): string {
  const names = items.slice(0, 3).map((p, i) => {
    const name = PROJECT_KINDS[kind].items[p]?.[language] ?? "";
    return org === "numbered" ? numberedFolderName(i + 1, name) : name;
  });
  const text = `${names.join(", ")}…`;
  return year === null ? text : `${year} › ${text}`;
}
