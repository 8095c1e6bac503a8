// The application settings, one JSON object under `vantry_settings`.
import { writeStorage } from "../../appShell/storage";

export interface AppSettings {
  /** Ask before runs, undos and deletions. */
  showDeleteConfirmation: boolean;
  /** Open the welcome dialog when the window starts. */
  showWelcomeOnStartup: boolean;
}

export const SETTINGS_KEY = "vantry_settings";

export const DEFAULT_SETTINGS: Readonly<AppSettings> = Object.freeze({
  showDeleteConfirmation: true,
  showWelcomeOnStartup: true,
});

/**
 * The stored settings. Each field that is missing or not a boolean takes its default, so a
 * stored "{}" (or a configuration file with `settings: {}`) never switches confirmations off.
 */
export function loadSettings(): AppSettings {
  let stored: unknown;
  try {
    const text = localStorage.getItem(SETTINGS_KEY);
    stored = text === null ? null : JSON.parse(text);
  } catch {
    stored = null;
  }
  return settingsFrom(stored);
}

/** The two settings of any value: each missing or non-boolean field takes its default, others are dropped. */
export function settingsFrom(stored: unknown): AppSettings {
  const fields = stored !== null && typeof stored === "object" && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const pick = (name: keyof AppSettings): boolean =>
    typeof fields[name] === "boolean" ? (fields[name] as boolean) : DEFAULT_SETTINGS[name];
  return {
    showDeleteConfirmation: pick("showDeleteConfirmation"),
    showWelcomeOnStartup: pick("showWelcomeOnStartup"),
  };
}

/** Writes the whole object; the caller keeps using it in memory whatever the write gives. */
export function storeSettings(settings: AppSettings): boolean {
  return writeStorage(SETTINGS_KEY, JSON.stringify(settings));
}
