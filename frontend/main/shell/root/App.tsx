// The main window's root: routes the address hash to the working modes, guards the mode switch
// and quitting while the Tidy page moves files, holds the settings and the Create state, and
// hosts the shared dialogs.
import { useCallback, useEffect, useRef, useState } from "react";
import { getLanguage, translate, useLocale } from "../../../appShell/i18n";
import { onStorageError } from "../../../appShell/storage";
import { getRangerBusyHandle } from "../../tidy/busy";
import { ConfirmAskDialog, type ConfirmAsk } from "../kit/ConfirmDialog";
import { DEFAULT_CATEGORY_COLOR, DEFAULT_CATEGORY_ICON } from "../kit/constants";
import { ErrorDialog } from "../kit/ErrorDialog";
import { PageFrame } from "../kit/layout";
import { createTidyQuitGuard, quitWhenIdle, setQuitGuard } from "../window/quit";
import { CreatePage } from "../../create/CreatePage";
import { NameDialog } from "../../create/NameDialog";
import { useCreateController } from "../../create/useCreateController";
import type { CreateCategory } from "../../create/model";
import type { InjectMode } from "../../create/store";
import { CategoryDialog } from "../sidebar/CategoryDialog";
import { shouldConfirm, skipConfirmation } from "../kit/confirmStore";
import { loadLastCreateCategory, saveLastCreateCategory, saveLastMode } from "./remembered";
import {
  categoryForCreateSwitch,
  categoryRoute,
  decideModeChange,
  defaultRoute,
  resolveRoute,
  tabFor,
  type AppMode,
  type CreateTab,
  type PageMode,
  type RouteState,
} from "./routes";
import { DEFAULT_SETTINGS, loadSettings, storeSettings, type AppSettings } from "./settings";
import { Sidebar } from "../sidebar/Sidebar";
import { useTheme } from "../kit/theme";
import { LocalAIInstallDialog } from "../../ai/LocalAIInstallDialog";
import { callAI } from "../../ai/aiClient";
import { buildConfigurationText, readConfigurationFile, storeConfiguration, type Configuration } from "./configFile";
import { CONFIG_FILE_FILTER, exportFileName } from "./settingsText";
import { save as saveDialog } from "../../../appShell/services/dialog";
import { readTextFile, writeTextFile } from "../../../appShell/services/fs";
import { routeForCreateFromSettings } from "./routes";
import { TitleBar } from "../window/TitleBar";
import { Toast, type ToastAction } from "../kit/Toast";
import { UpdatePrompt } from "../window/UpdatePrompt";
import { revealMainWindowAtStart, showMainWindow } from "../window/windowHelpers";
import { TOUR_STEPS } from "../../onboarding/tourSteps";
import { WelcomeDialog } from "../../onboarding/WelcomeDialog";
import { useGuides } from "./useGuides";
import { AICreatePage, GuidedTour, OnboardingQuestionnaire, placeDocuments, RangerPage, SettingsDialog, Spotlight } from "./lazyAreas";
import { setDocumentPlacement, startAutoSortRuntime } from "../../autosort/runtime";
import { ReviewDialog } from "../../autosort/ReviewDialog";

// The confirmation the root shows: a request of any screen, open or not.
export interface ConfirmRequest extends ConfirmAsk {
  isOpen: boolean;
  message: string;
}

interface ErrorRequest {
  isOpen: boolean;
  title: string;
  message: string;
}

interface ToastRequest {
  isVisible: boolean;
  message: string;
  actions?: readonly ToastAction[];
}

const CLOSED_CONFIRM: ConfirmRequest = { isOpen: false, title: "", message: "", showDontAskAgain: true, onConfirm: () => undefined };
const CLOSED_ERROR: ErrorRequest = { isOpen: false, title: "", message: "" };
const HIDDEN_TOAST: ToastRequest = { isVisible: false, message: "" };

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
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest>(CLOSED_CONFIRM);
  const [errorRequest, setErrorRequest] = useState<ErrorRequest>(CLOSED_ERROR);
  const [toastRequest, setToastRequest] = useState<ToastRequest>(HIDDEN_TOAST);
  const [loaded, setLoaded] = useState(false);
  const [quitWaiting, setQuitWaiting] = useState(false);
  const lastRoute = useRef("");

  // Routing reads the state as it is when a hash arrives, not as it was when the listener was set.
  const routeState = useRef<RouteState>({ appMode, pageMode, activeCategory, createTab });
  routeState.current = { appMode, pageMode, activeCategory, createTab };

  // Stable, so that a render of the root does not restart the toast's countdown.
  const hideToast = useCallback(() => setToastRequest(HIDDEN_TOAST), []);
  const showToast = useCallback((message: string, actions?: readonly ToastAction[]) => {
    setToastRequest({ isVisible: true, message, actions });
  }, []);
  const closeConfirm = useCallback(() => setConfirmRequest((r) => ({ ...r, isOpen: false })), []);
  const showError = useCallback((title: string, message: string) => setErrorRequest({ isOpen: true, title, message }), []);
  const askConfirm = useCallback((request: ConfirmAsk) => setConfirmRequest({ isOpen: true, message: "", ...request }), []);

  // Every screen saves the settings through here: current at once, whatever the write gives.
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const saveSettings = useCallback((next: AppSettings): boolean => {
    settingsRef.current = next;
    setSettings(next);
    return storeSettings(next);
  }, []);

  /** Runs `action` at once when this confirmation is off, else after the user confirmed. */
  const confirmThenRun = useCallback(
    (id: string, request: Omit<ConfirmAsk, "showDontAskAgain" | "onConfirm" | "message">, action: () => void) => {
      if (!shouldConfirm(id, settingsRef.current.showDeleteConfirmation)) return action();
      setConfirmRequest({
        isOpen: true,
        message: "",
        tone: "neutral",
        ...request,
        showDontAskAgain: true,
        onConfirm: (dontAskAgain) => {
          if (dontAskAgain) skipConfirmation(id);
          setConfirmRequest((r) => ({ ...r, isOpen: false }));
          action();
        },
      });
    },
    [],
  );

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
    confirmThenRun,
    askConfirm,
    closeConfirm,
    showToast,
    showError,
  });
  const categories = create.list.categories;
  const sidebarOrder = create.list.sidebarOrder;
  const loadCreate = create.load;

  // Shown after the first display, unless the program was started at log-on.
  useEffect(() => void revealMainWindowAtStart(), []);
  // Starts once; later calls only give the tray its texts in the new language.
  useEffect(() => {
    setDocumentPlacement(placeDocuments);
    startAutoSortRuntime({ t });
  }, [t]);

  // Start-up load: the settings, then the Create categories and their sidebar order.
  useEffect(() => {
    try {
      const stored = loadSettings();
      settingsRef.current = stored;
      setSettings(stored);
      loadCreate();
      setLoaded(true);
    } catch (error) {
      console.error("❌ Chargement initial impossible:", error);
    }
  }, [loadCreate]);

  // A failed write of any store (reported at most every 10 s): the change stays in memory.
  useEffect(
    () =>
      onStorageError(() => {
        const language = getLanguage();
        setErrorRequest({
          isOpen: true,
          title: translate(language, "storageFullTitle"),
          message: translate(language, "storageFullText"),
        });
      }),
    [],
  );

  // Routing: set up again whenever the active category or the category list changes, so the
  // category and tab follow the address.
  useEffect(() => {
    const apply = (hash: string): void => {
      const outcome = resolveRoute(hash, routeState.current, categories);
      if (outcome.kind === "settings") {
        setSettingsSection(outcome.section);
        const back = lastRoute.current || defaultRoute();
        window.history.replaceState(window.history.state, "", back);
        apply(back);
        return;
      }
      lastRoute.current = outcome.remember;
      const next = outcome.state;
      setAppMode(next.appMode);
      setPageMode(next.pageMode);
      setActiveCategory(next.activeCategory);
      setCreateTab(next.createTab);
    };
    if (!window.location.hash) window.history.replaceState(window.history.state, "", defaultRoute());
    apply(window.location.hash);
    const onHashChange = () => apply(window.location.hash);
    window.addEventListener("hashchange", onHashChange);
    return () => window.removeEventListener("hashchange", onHashChange);
  }, [activeCategory, categories]);

  // Remembering the mode and the Create category for the next start.
  useEffect(() => {
    if (loaded) saveLastMode(appMode);
  }, [loaded, appMode]);
  useEffect(() => {
    if (!loaded || appMode !== "structurer" || pageMode !== "normal" || !activeCategory) return;
    if (categories.some((c) => c.id === activeCategory)) saveLastCreateCategory(activeCategory);
  }, [loaded, appMode, pageMode, activeCategory, categories]);

  const switchMode = useCallback(
    (mode: AppMode) => {
      setAppMode(mode);
      if (mode === "ranger") {
        navigateTo("#/ranger");
        return;
      }
      const id = categoryForCreateSwitch(loadLastCreateCategory(), sidebarOrder, categories);
      if (!id) return;
      setPageMode("normal");
      setCreateTab("presets");
      setActiveCategory(id);
      navigateTo(categoryRoute(id, "presets"));
    },
    [categories, sidebarOrder],
  );

  const requestModeChange = useCallback(
    (mode: AppMode) => {
      const decision = decideModeChange(appMode, mode, getRangerBusyHandle());
      if (decision.kind === "switch") return switchMode(mode);
      if (decision.kind === "wait") return showToast(t("rgWaitBusy"));
      setConfirmRequest({
        isOpen: true,
        title: t("rgLeaveAITitle"),
        message: t("rgLeaveAIText"),
        showDontAskAgain: false,
        onConfirm: () => {
          getRangerBusyHandle()?.cancel();
          closeConfirm();
          switchMode(mode);
        },
      });
    },
    [appMode, closeConfirm, showToast, switchMode, t],
  );

  // The one quit guard: registered again with each language so its texts follow.
  useEffect(() => {
    setQuitGuard(
      createTidyQuitGuard(() => {
        void showMainWindow();
        const undoOnly = !getRangerBusyHandle()?.moving;
        setConfirmRequest({
          isOpen: true,
          title: t("quitBusyTitle"),
          message: t(undoOnly ? "quitBusyUndoText" : "quitBusyText"),
          confirmText: t(undoOnly ? "quitBusyUndoConfirm" : "quitBusyConfirm"),
          cancelText: t("quitBusyStay"),
          tone: "neutral",
          showDontAskAgain: false,
          onConfirm: () => {
            closeConfirm();
            setQuitWaiting(true);
            showToast(t("quitBusyWaiting"));
          },
        });
      }),
    );
    return () => setQuitGuard(null);
  }, [closeConfirm, showToast, t]);

  // Once asked, quit as soon as the Tidy page has put everything back.
  useEffect(() => (quitWaiting ? quitWhenIdle() : undefined), [quitWaiting]);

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

  const exportConfiguration = useCallback(async () => {
    try {
      const now = new Date();
      const text = buildConfigurationText(categories, settingsRef.current, now);
      const target = await saveDialog({
        defaultPath: exportFileName(now),
        filters: [CONFIG_FILE_FILTER],
      });
      if (!target) return;
      await writeTextFile(target, text);
    } catch (error) {
      console.error("Erreur lors de l'export:", error);
      showError(t("errorExport"), t("exportError", { error: String(error) }));
    }
  }, [categories, showError, t]);

  const importConfiguration = useCallback(
    async (file: Blob | string) => {
      let config: Configuration;
      try {
        // The desktop chooser gives a path, the page's own chooser a file.
        const blob = typeof file === "string" ? new Blob([await readTextFile(file)]) : file;
        config = await readConfigurationFile(blob, language, t("importInvalid"));
      } catch (error) {
        setSettingsSection(null);
        setTimeout(() => showError(t("errorImport"), t("importError", { error: String(error) })), 100);
        return;
      }
      setSettingsSection(null);
      setTimeout(
        () =>
          askConfirm({
            title: t("importConfirmTitle"),
            message: t("importConfirmText"),
            showDontAskAgain: false,
            onConfirm: () => {
              // Nothing is written before this point.
              storeConfiguration(config, saveSettings);
              closeConfirm();
              window.location.reload();
            },
          }),
        100,
      );
    },
    [askConfirm, closeConfirm, language, saveSettings, showError, t],
  );

  const selectCategory = useCallback(
    (id: string) => navigateTo(categoryRoute(id, tabFor(id, categories))),
    [categories],
  );

  const edited = create.categoryDialog.mode === "edit" ? categories.find((c) => c.id === create.categoryDialog.categoryId) : undefined;
  const editedCategoryFields = edited
    ? { initialName: edited.name, initialIcon: edited.icon, initialColor: edited.color ?? DEFAULT_CATEGORY_COLOR }
    : { initialName: "", initialIcon: DEFAULT_CATEGORY_ICON, initialColor: DEFAULT_CATEGORY_COLOR };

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
          <>
            <Sidebar
              categories={categories}
              sidebarOrder={sidebarOrder}
              activeCategory={activeCategory}
              variant="structurer"
              activePage={settingsSection ? "settings" : null}
              t={t}
              onSelectCategory={selectCategory}
              onEditCategory={create.sidebar.onEditCategory}
              onDeleteCategory={create.sidebar.onDeleteCategory}
              onCreateCategory={create.sidebar.onCreateCategory}
              onReorderSidebarOrder={create.sidebar.onReorderSidebarOrder}
              onStartAIMode={() => navigateTo("#/ai")}
              onOpenSettings={() => setSettingsSection("general")}
            />
            {/* The AI Create page takes the frame while pageMode is not "normal". */}
            <PageFrame>
              {pageMode === "normal" ? (
                <CreatePage create={create} createTab={createTab} language={language} t={t} />
              ) : (
                <AICreatePage callAI={callAI} existingCategories={categories} onInject={injectFromAI} onClose={closeAICreate} />
              )}
            </PageFrame>
          </>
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
      <CategoryDialog
        isOpen={create.categoryDialog.isOpen}
        title={t(create.categoryDialog.mode === "edit" ? "editCategory" : "newCategory")}
        {...editedCategoryFields}
        onConfirm={create.confirmCategory}
        onCancel={create.cancelCategory}
      />
      <NameDialog
        isOpen={create.nameDialog.isOpen}
        title={t(create.nameDialog.mode === "rename" ? "renameTemplate" : "presetName")}
        confirmLabel={t(create.nameDialog.mode === "rename" ? "rename" : "create")}
        cancelLabel={t("cancel")}
        initialName={create.nameDialog.initialName}
        onConfirm={create.confirmName}
        onCancel={create.cancelName}
      />
      <ConfirmAskDialog ask={confirmRequest} isOpen={confirmRequest.isOpen} t={t} onCancel={closeConfirm} />
      <ErrorDialog {...errorRequest} onClose={() => setErrorRequest(CLOSED_ERROR)} />
      <LocalAIInstallDialog />
      <ReviewDialog />
      <Toast
        isVisible={toastRequest.isVisible}
        message={toastRequest.message}
        actions={toastRequest.actions}
        onClose={hideToast}
      />
      {guides.showWelcome ? <WelcomeDialog {...guides.welcome} /> : null}
      {guides.spotlight ? <Spotlight target={guides.spotlight.target} message={guides.spotlight.message} onDone={guides.endSpotlight} /> : null}
      {guides.tourMode ? <GuidedTour key={guides.tourMode} steps={TOUR_STEPS[guides.tourMode]} onClose={guides.closeTour} /> : null}
      <UpdatePrompt />
    </div>
  );
}
