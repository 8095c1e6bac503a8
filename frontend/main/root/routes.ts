// The main window's address-hash routes, the default route and the choices behind a mode switch.
// Pure functions: the root applies what they decide.
import type { RangerBusyHandle } from "../shared/busy";
import { loadLastCreateCategory, loadLastMode, type AppMode } from "../shared/remembered";

export type { AppMode } from "../shared/remembered";
export type PageMode = "normal" | "ai-chat" | "ai-structures";
export type CreateTab = "presets" | "custom" | "ai";
export type SettingsRouteSection = "general" | "help";

export const DEFAULT_CATEGORY_ID = "personnel";

/** What the routes read of a Create category. */
export interface RoutableCategory {
  id: string;
  presets: readonly unknown[];
}

export interface RouteState {
  appMode: AppMode;
  pageMode: PageMode;
  activeCategory: string | null;
  createTab: CreateTab;
}

export type RouteOutcome =
  /** The view follows `state`; `remember` is the route to come back to after a settings route. */
  | { kind: "view"; state: RouteState; remember: string }
  /** Opens the settings dialog; the address then goes back to the last route. */
  | { kind: "settings"; section: SettingsRouteSection };

const CATEGORY_ROUTE = /^\/category\/([^?]+)(?:\?tab=(presets|custom|ai))?/;

/** The path of a hash: without its "#", "/" when empty. */
export function routePath(hash: string): string {
  const path = hash.startsWith("#") ? hash.slice(1) : hash;
  return path === "" ? "/" : path;
}

/** "presets" when a loaded category of that id has a template, else "custom". */
export function tabFor(categoryId: string, categories: readonly RoutableCategory[]): CreateTab {
  const category = categories.find((c) => c.id === categoryId);
  return category && category.presets.length > 0 ? "presets" : "custom";
}

/** What a hash does to the root's view. A path that matches no route leaves the view as it is. */
export function resolveRoute(hash: string, state: RouteState, categories: readonly RoutableCategory[]): RouteOutcome {
  const path = routePath(hash);
  const remember = `#${path}`;
  const view = (next: Partial<RouteState>): RouteOutcome => ({ kind: "view", state: { ...state, ...next }, remember });
  const currentOrDefault = state.activeCategory ?? DEFAULT_CATEGORY_ID;

  if (path.startsWith("/ranger")) {
    return view({ appMode: "ranger", pageMode: "normal", activeCategory: currentOrDefault });
  }
  if (path === "/" || path.startsWith("/category")) {
    const appMode: AppMode = path.startsWith("/category") ? "structurer" : state.appMode;
    const match = CATEGORY_ROUTE.exec(path);
    if (!match) return view({ appMode, pageMode: "normal", activeCategory: currentOrDefault });
    const id = match[1];
    const tab = (match[2] as CreateTab | undefined) ?? tabFor(id, categories);
    return view({ appMode, pageMode: "normal", activeCategory: id, createTab: tab });
  }
  if (path.startsWith("/ai")) {
    return view({ pageMode: path.startsWith("/ai/structures") ? "ai-structures" : "ai-chat", activeCategory: null });
  }
  if (path.startsWith("/help")) return { kind: "settings", section: "help" };
  if (path.startsWith("/settings")) return { kind: "settings", section: "general" };
  return view({});
}

/** "#/ranger" after Tidy, else the last Create category's presets (default "personnel"). */
export function defaultRoute(): string {
  if (loadLastMode() === "ranger") return "#/ranger";
  return `#/category/${loadLastCreateCategory() ?? DEFAULT_CATEGORY_ID}?tab=presets`;
}

export function categoryRoute(id: string, tab: CreateTab): string {
  return `#/category/${id}?tab=${tab}`;
}

export type ModeChangeDecision =
  | { kind: "switch" }
  /** A task that cannot be stopped runs: tell the user to wait. */
  | { kind: "wait" }
  /** A task that can be stopped runs: ask, then cancel it and switch. */
  | { kind: "confirm-cancel" };

/** Leaving Tidy mode is held back while the Tidy page is busy. */
export function decideModeChange(current: AppMode, requested: AppMode, handle: RangerBusyHandle | null): ModeChangeDecision {
  if (current !== "ranger" || requested === "ranger" || !handle?.busy) return { kind: "switch" };
  return handle.cancellable ? { kind: "confirm-cancel" } : { kind: "wait" };
}

function exists(id: string | null | undefined, categories: readonly RoutableCategory[]): id is string {
  return !!id && categories.some((c) => c.id === id);
}

/** The category a switch to Create mode opens: the last one, the sidebar's first, the list's first. */
export function categoryForCreateSwitch(
  lastCategory: string | null,
  sidebarOrder: readonly string[],
  categories: readonly RoutableCategory[],
): string | null {
  if (exists(lastCategory, categories)) return lastCategory;
  const fromSidebar = sidebarOrder.find((id) => exists(id, categories));
  return fromSidebar ?? categories[0]?.id ?? null;
}

/** Where the settings dialog's Create button leads: the active category, else the first known one. */
export function routeForCreateFromSettings(
  activeCategory: string | null,
  sidebarOrder: readonly string[],
  categories: readonly RoutableCategory[],
): string {
  const id = activeCategory ?? sidebarOrder[0] ?? categories[0]?.id ?? null;
  return id ? categoryRoute(id, "presets") : "#/";
}
