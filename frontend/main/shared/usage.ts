// Usage flags and the last three actions, read by the welcome dialog.
import { writeStorage } from "../../appShell/storage";

export interface LastAction {
  type: "structurer" | "ranger";
  /** The project name, or "Rangement" for a tidy. */
  name: string;
  /** The project's folder; empty for a tidy. */
  path: string;
  /** ISO 8601 time of the action. */
  date: string;
}

const USED_STRUCTURER_KEY = "vantry_used_structurer";
const USED_RANGER_KEY = "vantry_used_ranger";
const LAST_ACTIONS_KEY = "vantry_last_actions";
const SHOW_WELCOME_KEY = "vantry_show_welcome";
const MAX_ACTIONS = 3;

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export class UsageStore {
  /** True unless `vantry_show_welcome` says "false"; only read here, never written. */
  shouldShowWelcome(): boolean {
    return read(SHOW_WELCOME_KEY) !== "false";
  }

  markUsedStructurer(name: string, path: string): void {
    writeStorage(USED_STRUCTURER_KEY, "true");
    this._pushAction({ type: "structurer", name, path, date: new Date().toISOString() });
  }

  markUsedRanger(): void {
    writeStorage(USED_RANGER_KEY, "true");
    this._pushAction({ type: "ranger", name: "Rangement", path: "", date: new Date().toISOString() });
  }

  getLastActions(): LastAction[] {
    const text = read(LAST_ACTIONS_KEY);
    if (text === null) return [];
    try {
      const value: unknown = JSON.parse(text);
      return Array.isArray(value) ? (value as LastAction[]) : [];
    } catch {
      return [];
    }
  }

  _pushAction(action: LastAction): void {
    writeStorage(LAST_ACTIONS_KEY, JSON.stringify([action, ...this.getLastActions()].slice(0, MAX_ACTIONS)));
  }
}

export const usageStore = new UsageStore();
