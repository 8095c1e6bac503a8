// The main window's root: routes the address hash to the working modes, guards the mode switch
// and quitting while the Tidy page moves files, holds the settings and the Create state, and
// hosts the shared dialogs.
import { useCallback, useRef, useState } from "react";
import { useLocale } from "../../appShell/i18n";
import { ConfirmAskDialog } from "../kit/ConfirmDialog";
import { ErrorDialog } from "../kit/ErrorDialog";
import { Toast } from "../kit/Toast";
import { useTheme } from "../kit/theme";
import { useCreateController } from "../create/useCreateController";
import type { CreateCategory } from "../create/model";
import type { InjectMode } from "../create/store";
import { LocalAIInstallDialog } from "../ai/LocalAIInstallDialog";
import { ReviewDialog } from "../autosort/ReviewDialog";
import { TOUR_STEPS } from "../onboarding/tourSteps";
import { WelcomeDialog } from "../onboarding/WelcomeDialog";
import { TitleBar } from "../window/TitleBar";
import { UpdatePrompt } from "../window/UpdatePrompt";
import { CreateDialogs, CreateMode } from "./CreateMode";
import { routeForCreateFromSettings, categoryRoute, tabFor, type AppMode, type CreateTab, type PageMode } from "./routes";
import { DEFAULT_SETTINGS, storeSettings, type AppSettings } from "./settings";
import { GuidedTour, OnboardingQuestionnaire, RangerPage, SettingsDialog, Spotlight } from "./lazyAreas";
import { useConfigurationFile } from "./useConfigurationFile";
import { useGuides } from "./useGuides";
import { useModeSwitch } from "./useModeSwitch";
import { useRootDialogs } from "./useRootDialogs";
import { useRouting } from "./useRouting";
import { useStartup } from "./useStartup";

export type { ConfirmRequest } from "./useRootDialogs";

/** A section of the settings dialog ("general", "help", ...). */
type SettingsDialogSection = string;

function navigateTo(route: string): void {
  window.location.hash = route;
}

export function App() {
  const { t, language, changeLanguage } = useLocale();
  const { theme, changeTheme } = useTheme();

  const [appMode, setAppMode] = useState<AppMode>("structurer");
  const [pageMode, setPageMode] = useState<PageMode>("normal");
  const [activeCategory, setActiveCategory] = useState<string | null>("personnel");
  const [createTab, setCreateTab] = useState<CreateTab>("presets");
  const [settings, setSettings] = useState<AppSettings>(DEFAULT_SETTINGS);
  const [settingsSection, setSettingsSection] = useState<SettingsDialogSection | null>(null);
  const [loaded, setLoaded] = useState(false);

  // Every screen saves the settings through here: current at once, whatever the write gives.
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const saveSettings = useCallback((next: AppSettings): boolean => {
    settingsRef.current = next;
    setSettings(next);
    return storeSettings(next);
  }, []);
  const dialogs = useRootDialogs(settingsRef);
  const { showToast, closeConfirm, showError, askConfirm } = dialogs;

  const create = useCreateController({
    t,
    language,
    loaded,
    activeCategory,
    setActiveCategory,
    createTab,
    setCreateTab,
    setPageMode,
    navigateTo,
    confirmationsOn: settings.showDeleteConfirmation,
    stopConfirmations: () => saveSettings({ ...settingsRef.current, showDeleteConfirmation: false }),
    confirmThenRun: dialogs.confirmThenRun,
    askConfirm,
    closeConfirm,
    showToast,
    showError,
  });
  const categories = create.list.categories;
  const sidebarOrder = create.list.sidebarOrder;

  useStartup({ t, settingsRef, setSettings, loadCreate: create.load, setLoaded, setErrorRequest: dialogs.setErrorRequest });
  useRouting({ appMode, pageMode, activeCategory, createTab, categories, loaded, setAppMode, setPageMode, setActiveCategory, setCreateTab, setSettingsSection });
  const { switchMode, requestModeChange } = useModeSwitch({
    t,
    appMode,
    categories,
    sidebarOrder,
    navigateTo,
    setAppMode,
    setPageMode,
    setCreateTab,
    setActiveCategory,
    setConfirmRequest: dialogs.setConfirmRequest,
    closeConfirm,
    showToast,
  });

  const closeSettings = useCallback(() => setSettingsSection(null), []);

  const injectCategories = create.injectCategories;
  const injectFromAI = useCallback((given: CreateCategory[], mode: InjectMode) => void injectCategories(given, mode), [injectCategories]);
  const closeAICreate = useCallback(() => {
    setPageMode("normal");
    navigateTo("#/");
  }, []);

  /** The settings dialog's mode buttons: no busy test, the settings close first. */
  const openModeFromSettings = useCallback(
    (mode: AppMode) => {
      setSettingsSection(null);
      setAppMode(mode);
      navigateTo(mode === "ranger" ? "#/ranger" : routeForCreateFromSettings(activeCategory, sidebarOrder, categories));
    },
    [activeCategory, categories, sidebarOrder],
  );

  const guides = useGuides({ appMode, setAppMode, navigateTo, switchMode, loaded, settings, saveSettings, closeSettings, create });
  const { exportConfiguration, importConfiguration } = useConfigurationFile({
    t,
    language,
    categories,
    settingsRef,
    saveSettings,
    closeSettings,
    showError,
    askConfirm,
    closeConfirm,
  });

  const selectCategory = useCallback(
    (id: string) => navigateTo(categoryRoute(id, tabFor(id, categories))),
    [categories],
  );

  // The first start: the title bar and the questionnaire only.
  if (guides.showQuestionnaire) {
    return (
      <div className="flex h-screen w-screen flex-col overflow-hidden bg-background text-foreground">
        <TitleBar appMode={appMode} onModeChange={requestModeChange} t={t} hideModes />
        <OnboardingQuestionnaire onFinishSort={guides.finishSortAnswers} onFinishCreate={guides.finishCreateAnswers} onSkip={guides.endOnboarding} />
      </div>
    );
  }

  return (
    <div className="flex h-screen w-screen flex-col overflow-hidden bg-background text-foreground">
      <TitleBar appMode={appMode} onModeChange={requestModeChange} t={t} />
      <div className="flex min-h-0 flex-1">
        {appMode === "structurer" ? (
          <CreateMode
            create={create}
            activeCategory={activeCategory}
            createTab={createTab}
            pageMode={pageMode}
            settingsOpen={settingsSection !== null}
            language={language}
            t={t}
            navigateTo={navigateTo}
            onSelectCategory={selectCategory}
            onOpenSettings={() => setSettingsSection("general")}
            onInjectFromAI={injectFromAI}
            onCloseAICreate={closeAICreate}
          />
        ) : (
          <RangerPage
            settings={settings}
            language={language}
            t={t}
            onUpdateSettings={saveSettings}
            onOpenSettings={() => setSettingsSection("general")}
            sidebarActivePage={settingsSection ? "settings" : null}
          />
        )}
      </div>
      {/* The settings dialog (while settingsSection is set). */}
      {settingsSection ? (
        <SettingsDialog
          section={settingsSection}
          onSectionChange={setSettingsSection}
          onClose={closeSettings}
          settings={settings}
          theme={theme}
          language={language}
          t={t}
          onUpdateSettings={saveSettings}
          onChangeTheme={changeTheme}
          onChangeLanguage={changeLanguage}
          onExportConfig={() => void exportConfiguration()}
          onImportConfig={(file) => void importConfiguration(file)}
          onResetDefaults={create.confirmRestoreDefaults}
          onShowToast={(message) => showToast(message)}
          onOpenMode={openModeFromSettings}
          onReplayTour={guides.replayTour}
          onReplayWelcome={guides.replayWelcome}
        />
      ) : null}
      <CreateDialogs create={create} t={t} />
      <ConfirmAskDialog ask={dialogs.confirmRequest} isOpen={dialogs.confirmRequest.isOpen} t={t} onCancel={closeConfirm} />
      <ErrorDialog {...dialogs.errorRequest} onClose={dialogs.closeError} />
      <LocalAIInstallDialog />
      <ReviewDialog />
      <Toast isVisible={dialogs.toastRequest.isVisible} message={dialogs.toastRequest.message} actions={dialogs.toastRequest.actions} onClose={dialogs.hideToast} />
      {guides.showWelcome ? <WelcomeDialog {...guides.welcome} /> : null}
      {guides.spotlight ? <Spotlight target={guides.spotlight.target} message={guides.spotlight.message} onDone={guides.endSpotlight} /> : null}
      {guides.tourMode ? <GuidedTour key={guides.tourMode} steps={TOUR_STEPS[guides.tourMode]} onClose={guides.closeTour} /> : null}
      <UpdatePrompt />
    </div>
  );
}
