// The settings' export and import of the whole configuration: written where the user chooses;
// read, checked and confirmed before anything is stored, then the page starts again.
import { useCallback } from "react";
import type { Language, TranslateFn } from "../../appShell";
import { save as saveDialog } from "../../appShell/services/dialog";
import { readTextFile, writeTextFile } from "../../appShell/services/fs";
import type { CreateCategory } from "../create/model";
import type { ConfirmAsk } from "../kit/ConfirmDialog";
import { useTimers } from "../kit/useTimers";
import { buildConfigurationText, readConfigurationFile, storeConfiguration, type Configuration } from "./configFile";
import type { AppSettings } from "./settings";
import { configFileFilter, exportFileName } from "./settingsText";

interface ConfigurationInput {
  t: TranslateFn;
  language: Language;
  categories: readonly CreateCategory[];
  settingsRef: { current: AppSettings };
  saveSettings: (settings: AppSettings) => boolean;
  closeSettings: () => void;
  showError: (title: string, message: string) => void;
  askConfirm: (request: ConfirmAsk) => void;
  closeConfirm: () => void;
}

// The settings close first; the next dialog opens once they are gone.
const AFTER_SETTINGS_CLOSE_MS = 100;

export function useConfigurationFile({ t, language, categories, settingsRef, saveSettings, closeSettings, showError, askConfirm, closeConfirm }: ConfigurationInput) {
  const timers = useTimers();
  const exportConfiguration = useCallback(async () => {
    try {
      const now = new Date();
      const text = buildConfigurationText(categories, settingsRef.current, now);
      const target = await saveDialog({
        title: t("configExportTitle"),
        defaultPath: exportFileName(now),
        filters: [configFileFilter(t)],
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
        closeSettings();
        timers.after(AFTER_SETTINGS_CLOSE_MS, () => showError(t("errorImport"), t("importError", { error: String(error) })));
        return;
      }
      closeSettings();
      timers.after(AFTER_SETTINGS_CLOSE_MS, () =>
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
      );
    },
    [askConfirm, closeConfirm, language, saveSettings, showError, t, timers],
  );

  return { exportConfiguration, importConfiguration };
}
