// Confirmations the user asked not to be asked again, kept as a JSON list of ids.
import { writeStorage } from "../../appShell";

export const CONFIRM_SKIP_KEY = "vantry_confirm_skip";

/** The stored ids; anything unreadable is the empty list and non-text entries are dropped. */
export function readSkippedConfirmations(): string[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(CONFIRM_SKIP_KEY) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

/** Ask only while confirmations are on and this one was not switched off. */
export function shouldConfirm(id: string, confirmationsOn: boolean): boolean {
  return confirmationsOn && !readSkippedConfirmations().includes(id);
}

export function skipConfirmation(id: string): void {
  const list = readSkippedConfirmations();
  if (list.includes(id)) return;
  writeStorage(CONFIRM_SKIP_KEY, JSON.stringify([...list, id]));
}

export function resetConfirmations(): void {
  writeStorage(CONFIRM_SKIP_KEY, "[]");
}
