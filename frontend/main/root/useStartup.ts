// What the root does once shown: reveal the window, start auto-sort, load the settings and the
// Create state, and report a failed write of any store.
import { useEffect, type MutableRefObject } from "react";
import type { TranslateFn } from "../../appShell";
import { getLanguage, translate } from "../../appShell/i18n";
import { onStorageError } from "../../appShell/storage";
import { placeDocuments } from "./lazyAreas";
import { setDocumentPlacement, startAutoSortRuntime } from "../autosort/runtime";
import { revealMainWindowAtStart } from "../window/windowHelpers";
import { loadSettings, type AppSettings } from "./settings";
import type { ErrorRequest } from "./useRootDialogs";

interface StartupInput {
  t: TranslateFn;
  settingsRef: MutableRefObject<AppSettings>;
  setSettings: (settings: AppSettings) => void;
  loadCreate: () => void;
  setLoaded: (loaded: boolean) => void;
  setErrorRequest: (request: ErrorRequest) => void;
}

export function useStartup({ t, settingsRef, setSettings, loadCreate, setLoaded, setErrorRequest }: StartupInput) {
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
}
