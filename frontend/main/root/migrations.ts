// Storage migrations, run once at the start of the main window before anything reads the
// stores. Each pending run is preceded by a copy of the stores, so a migration that goes wrong
// can be undone by hand from that copy.
import { writeStorage } from "../../appShell/storage";

export const SCHEMA_VERSION_KEY = "vantry_schema_version";
export const BACKUP_KEY_PREFIX = "vantry_backup_";
const BACKUP_BEFORE = "vantry_backup_before_v";
// The Tidy history (and the slices of a run in progress) can be large and is never touched by a
// migration.
const notBackedUp = (key: string) => key === "vantry_ranger_actions" || key.startsWith("vantry_ranger_actions_run_");

export interface Migration {
  version: number;
  /** Kept with the migration for whoever reads the code or the logs; never shown. */
  description: string;
  run: () => void;
}

function removeKey(key: string): void {
  localStorage.removeItem(key);
}

function readKey(key: string): string | null {
  return localStorage.getItem(key);
}

export const MIGRATIONS: readonly Migration[] = [
  {
    version: 1,
    description: "Retire le marqueur de version de l'ancienne purge automatique",
    run: () => removeKey("vantry_version"),
  },
  {
    version: 2,
    description: "Ranger : le modèle choisi est retenu par dossier (vantry_ranger_last_preset)",
    run: () => {
      const presetId = readKey("vantry_ranger_selected_preset_id");
      const folderId = readKey("vantry_ranger_selected_category_id");
      if (presetId && folderId && readKey("vantry_ranger_last_preset") === null) {
        // The legacy key goes only once its value is safely stored in the new form.
        if (!writeStorage("vantry_ranger_last_preset", JSON.stringify({ [folderId]: presetId }))) {
          throw new Error("vantry_ranger_last_preset could not be written");
        }
      }
      removeKey("vantry_ranger_selected_preset_id");
    },
  },
];

/** The last migration applied: a whole number of at least 0, else 0. */
export function readSchemaVersion(): number {
  try {
    const text = localStorage.getItem(SCHEMA_VERSION_KEY);
    if (text === null || !/^\s*\d+\s*$/.test(text)) return 0;
    return Number(text);
  } catch {
    return 0;
  }
}

/** Every vantry_ key with its stored text, except the Tidy history and earlier backups. */
export function snapshotStores(): Record<string, string> {
  const copy: Record<string, string> = {};
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (!key || !key.startsWith("vantry_") || key.startsWith(BACKUP_KEY_PREFIX) || notBackedUp(key)) continue;
    const value = localStorage.getItem(key);
    if (value !== null) copy[key] = value;
  }
  return copy;
}

export function backupKeyBefore(version: number): string {
  return `${BACKUP_BEFORE}${version}`;
}

/**
 * Runs the migrations newer than the stored version, in order, after writing the backup.
 * Never throws: a failure is logged and leaves the version at the last migration completed,
 * so the next start tries again from there. Without a backup nothing runs.
 */
export function runMigrations(migrations: readonly Migration[] = MIGRATIONS): void {
  try {
    const current = readSchemaVersion();
    const pending = migrations.filter((m) => m.version > current);
    if (pending.length === 0) return;
    const backupKey = backupKeyBefore(current + 1);
    if (!writeStorage(backupKey, JSON.stringify(snapshotStores()))) {
      throw new Error(`${backupKey} could not be written; no migration runs without its backup`);
    }
    for (const migration of pending) {
      migration.run();
      if (!writeStorage(SCHEMA_VERSION_KEY, String(migration.version))) {
        throw new Error(`${SCHEMA_VERSION_KEY} could not be written after migration ${migration.version}`);
      }
    }
  } catch (error) {
    console.error("❌ Migration des données interrompue:", error);
  }
}
