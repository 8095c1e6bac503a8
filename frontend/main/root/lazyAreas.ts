// The areas the first screen may not show, each loaded on its first display as a chunk of its
// own, so less script runs before the window is shown. The start screen's area is loaded before
// the first render (`loadStartArea`), so the window never shows it as a blank.
import { createElement, lazy, Suspense, type ComponentType } from "react";
import type { DocumentPlacement } from "../autosort/runtime";
import { needsOnboarding } from "../onboarding/firstStart";
import { defaultRoute, DEFAULT_CATEGORY_ID, resolveRoute } from "./routes";

type Area<P> = ComponentType<P> & { load: () => Promise<unknown> };

// Each area suspends within its own boundary, which shows nothing, so the rest of the window stays
// as it is while the area arrives. The tree keeps one shape whether or not the area was loaded
// beforehand: a change of shape would mount the page again and lose its state.
export function area<P extends object>(load: () => Promise<ComponentType<P>>): Area<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const fetch = () => (loading ??= load().then((component) => (loaded = component)));
  // Once loaded, the component is handed over at once (React.lazy takes a thenable that answers
  // synchronously without suspending), so a preloaded start screen renders in the first pass.
  const Lazy = lazy((() => {
    const component = loaded;
    return component
      ? { then: (take: (module: { default: ComponentType<P> }) => void) => take({ default: component }) }
      : fetch().then((c) => ({ default: c }));
  }) as () => Promise<{ default: ComponentType<P> }>) as unknown as ComponentType<P>;
  const Shown = (props: P) => createElement(Suspense, { fallback: null }, createElement(Lazy, props));
  return Object.assign(Shown, { load: fetch });
}

export const RangerPage = area(() => import("./RangerPage").then((m) => m.RangerPage));
export const AICreatePage = area(() => import("../ai-create/AICreatePage").then((m) => m.AICreatePage));
export const SettingsDialog = area(() => import("./SettingsDialog").then((m) => m.SettingsDialog));
export const OnboardingQuestionnaire = area(() =>
  import("../onboarding/OnboardingQuestionnaire").then((m) => m.OnboardingQuestionnaire),
);
export const GuidedTour = area(() => import("../onboarding/GuidedTour").then((m) => m.GuidedTour));
export const Spotlight = area(() => import("../onboarding/Spotlight").then((m) => m.Spotlight));

/** Auto-sort's placement of documents, with the document analysis, loaded at its first use. */
export const placeDocuments: DocumentPlacement = async (...args) => (await import("../autosort/placement")).placeDocuments(...args);

/** Loads what the start screen shows: the questionnaire on a first start, else what the address leads to. */
export function loadStartArea(): Promise<unknown> {
  if (needsOnboarding()) return OnboardingQuestionnaire.load();
  const start = { appMode: "structurer", pageMode: "normal", activeCategory: DEFAULT_CATEGORY_ID, createTab: "presets" } as const;
  const outcome = resolveRoute(window.location.hash || defaultRoute(), start, []);
  if (outcome.kind === "settings") return SettingsDialog.load();
  if (outcome.state.appMode === "ranger") return RangerPage.load();
  return outcome.state.pageMode === "normal" ? Promise.resolve() : AICreatePage.load();
}
