// The address hash drives the mode, page, Create category and tab; the mode and the Create
// category are remembered for the next start.
import { useEffect, useRef } from "react";
import type { CreateCategory } from "../create/model";
import { saveLastCreateCategory, saveLastMode } from "../shared/remembered";
import { defaultRoute, resolveRoute, type AppMode, type CreateTab, type PageMode, type RouteState } from "./routes";

interface RoutingInput extends RouteState {
  categories: readonly CreateCategory[];
  loaded: boolean;
  setAppMode: (mode: AppMode) => void;
  setPageMode: (mode: PageMode) => void;
  setActiveCategory: (id: string | null) => void;
  setCreateTab: (tab: CreateTab) => void;
  setSettingsSection: (section: string) => void;
}

export function useRouting(input: RoutingInput) {
  const { appMode, pageMode, activeCategory, createTab, categories, loaded } = input;
  const lastRoute = useRef("");
  // Routing reads the state as it is when a hash arrives, not as it was when the listener was set.
  const routeState = useRef<RouteState>({ appMode, pageMode, activeCategory, createTab });
  routeState.current = { appMode, pageMode, activeCategory, createTab };
  const setters = useRef(input);
  setters.current = input;

  // Set up again whenever the active category or the category list changes, so the category
  // and tab follow the address.
  useEffect(() => {
    const apply = (hash: string): void => {
      const outcome = resolveRoute(hash, routeState.current, categories);
      const s = setters.current;
      if (outcome.kind === "settings") {
        s.setSettingsSection(outcome.section);
        const back = lastRoute.current || defaultRoute();
        window.history.replaceState(window.history.state, "", back);
        apply(back);
        return;
      }
      lastRoute.current = outcome.remember;
      const next = outcome.state;
      s.setAppMode(next.appMode);
      s.setPageMode(next.pageMode);
      s.setActiveCategory(next.activeCategory);
      s.setCreateTab(next.createTab);
    };
    if (!window.location.hash) window.history.replaceState(window.history.state, "", defaultRoute());
    apply(window.location.hash);
    const onHashChange = () => apply(window.location.hash);
    window.addEventListener("hashchange", onHashChange);
    return () => window.removeEventListener("hashchange", onHashChange);
  }, [activeCategory, categories]);

  useEffect(() => {
    if (loaded) saveLastMode(appMode);
  }, [loaded, appMode]);
  useEffect(() => {
    if (!loaded || appMode !== "structurer" || pageMode !== "normal" || !activeCategory) return;
    if (categories.some((c) => c.id === activeCategory)) saveLastCreateCategory(activeCategory);
  }, [loaded, appMode, pageMode, activeCategory, categories]);
}
