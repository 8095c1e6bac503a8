// The root's side of the guides: the first-start questionnaire and what its answers become, the
// welcome dialog, the spotlight on the prepared run button, and the guided tour, which starts
// only after the user asked for it in the settings.
import { useCallback, useEffect, useRef, useState } from "react";
import { getLanguage, translate, type Language } from "../../appShell/i18n";
import type { CreateController } from "../create/useCreateController";
import { KEYS, removeKey } from "../create/model";
import { buildFirstStartCategory, type TemplateNaming } from "../onboarding/createAnswers";
import { markOnboardingDone, needsOnboarding } from "../onboarding/firstStart";
import { PROJECT_KINDS, type CreateAnswers, type SortAnswers } from "../onboarding/kinds";
import { applySortAnswers } from "../onboarding/sortAnswers";
import { isTourDone, markTourDone, OPEN_MODAL_SELECTOR, resetTours, RUN_BUTTON_SELECTORS, type TourMode } from "../onboarding/tourSteps";
import { isBuiltinFolderId } from "../tidy/builtins";
import { getRangerBusyHandle } from "../shared/busy";
import { getKnownDirs } from "../tidy/files";
import type { AppMode } from "./routes";
import type { AppSettings } from "./settings";
import { usageStore } from "../shared/usage";

export const TOUR_WATCH_MS = 700;
const TOUR_PASSES = 2;

export interface SpotlightRequest {
  target: string;
  message: string;
}

export interface GuidesHost {
  appMode: AppMode;
  setAppMode: (mode: AppMode) => void;
  navigateTo: (route: string) => void;
  switchMode: (mode: AppMode) => void;
  loaded: boolean;
  settings: AppSettings;
  saveSettings: (settings: AppSettings) => unknown;
  closeSettings: () => void;
  create: CreateController;
}

const interfaceLanguage = (): Language => (getLanguage() === "en" ? "en" : "fr");

const namingIn =
  (lang: Language): TemplateNaming =>
  (org, byYear) =>
    translate(lang, org === "numbered" ? "onbOrgNumbered" : "onbOrgSimple") + (byYear ? ` · ${translate(lang, "onbOrgYear")}` : "");

/** Whether the mode's tour may start now: its run button shows, no dialog is open, the Tidy page is idle. */
function tourCheckPasses(mode: TourMode): boolean {
  return (
    document.querySelector(RUN_BUTTON_SELECTORS[mode]) !== null &&
    document.querySelector(OPEN_MODAL_SELECTOR) === null &&
    !getRangerBusyHandle()?.busy
  );
}

export function useGuides(host: GuidesHost) {
  const hostRef = useRef(host);
  hostRef.current = host;
  const [showQuestionnaire, setShowQuestionnaire] = useState(() => needsOnboarding());
  const [showWelcome, setShowWelcome] = useState(() => usageStore.shouldShowWelcome());
  const [spotlight, setSpotlight] = useState<SpotlightRequest | null>(null);
  const [tourMode, setTourMode] = useState<TourMode | null>(null);
  const [tourRequests, setTourRequests] = useState(0);

  // The welcome flag follows the setting once it is loaded, and every change of it afterwards.
  const welcomeSetting = host.settings.showWelcomeOnStartup;
  useEffect(() => {
    if (host.loaded && typeof welcomeSetting === "boolean") setShowWelcome(welcomeSetting);
  }, [host.loaded, welcomeSetting]);

  const endOnboarding = useCallback(() => {
    markOnboardingDone();
    setShowQuestionnaire(false);
    setShowWelcome(false);
  }, []);

  const finishSortAnswers = useCallback(
    (answers: SortAnswers) => {
      const lang = interfaceLanguage();
      const outcome = applySortAnswers(answers, lang);
      endOnboarding();
      const h = hostRef.current;
      h.setAppMode("ranger");
      h.navigateTo("#/ranger");
      // A template that was not stored, or a folder this machine does not have, is no one-click run.
      if (!outcome.stored || !outcome.folderId) return;
      const spot = { target: "ranger-run", message: translate(lang, "onbSpotSort", { folder: outcome.folderName }) };
      const id = outcome.folderId;
      if (!isBuiltinFolderId(id)) return setSpotlight(spot);
      void getKnownDirs().then((known) => {
        if (known?.[id]) setSpotlight(spot);
      });
    },
    [endOnboarding],
  );

  const finishCreateAnswers = useCallback(
    (answers: CreateAnswers) => {
      const lang = interfaceLanguage();
      const { create } = hostRef.current;
      const { category, replaceIds } = buildFirstStartCategory(answers, lang, new Date(), create.list.categories, namingIn(lang));
      endOnboarding();
      hostRef.current.setAppMode("structurer");
      const stored = create.injectCategories([category], "add", { silent: true, replaceIds });
      // The replaced lists go only once the new category (holding the user's templates) is stored.
      if (stored) for (const id of replaceIds) removeKey(KEYS.templates(id));
      create.presetFirstStart(category.presets[0]?.id ?? "", PROJECT_KINDS[answers.kind].label[lang], answers.destination);
      if (answers.destination) setSpotlight({ target: "create-run", message: translate(lang, "onbSpotCreate") });
    },
    [endOnboarding],
  );

  // The tour watch: after a replay request, the mode's tour starts once its run button has shown
  // for two checks in a row with no dialog open.
  const appMode = host.appMode;
  useEffect(() => {
    if (tourRequests === 0 || tourMode || showQuestionnaire || spotlight) return;
    const key: TourMode = appMode === "ranger" ? "ranger" : "create";
    if (isTourDone(key)) return;
    let passes = 0;
    const timer = setInterval(() => {
      passes = tourCheckPasses(key) ? passes + 1 : 0;
      if (passes < TOUR_PASSES) return;
      clearInterval(timer);
      setTourMode(key);
    }, TOUR_WATCH_MS);
    return () => clearInterval(timer);
  }, [tourMode, showQuestionnaire, spotlight, appMode, tourRequests]);

  const tourModeRef = useRef(tourMode);
  tourModeRef.current = tourMode;
  const closeTour = useCallback(() => {
    if (tourModeRef.current) markTourDone(tourModeRef.current);
    setTourMode(null);
  }, []);

  const replayTour = useCallback(() => {
    resetTours();
    hostRef.current.closeSettings();
    setTourRequests((n) => n + 1);
  }, []);

  const replayWelcome = useCallback(() => {
    hostRef.current.closeSettings();
    setShowQuestionnaire(true);
  }, []);

  const welcome = {
    onClose: () => setShowWelcome(false),
    onSelectRanger: () => {
      usageStore.markUsedRanger();
      setShowWelcome(false);
      hostRef.current.setAppMode("ranger");
      hostRef.current.navigateTo("#/ranger");
    },
    onSelectStructurer: () => {
      setShowWelcome(false);
      hostRef.current.switchMode("structurer");
    },
    onDontShowAgain: (flag: boolean) => {
      const h = hostRef.current;
      h.saveSettings({ ...h.settings, showWelcomeOnStartup: !flag });
      setShowWelcome(!flag);
    },
  };

  return {
    showQuestionnaire,
    showWelcome: showWelcome && !showQuestionnaire,
    spotlight,
    endSpotlight: () => setSpotlight(null),
    tourMode,
    closeTour,
    replayTour,
    replayWelcome,
    endOnboarding,
    finishSortAnswers,
    finishCreateAnswers,
    welcome,
  };
}
