// The stored history as a kill at this moment would leave it to the next start: the list with
// the slices of every run joined to their entries.
import { readHistoryEntry } from "../history";
import { joinJournals } from "../runJournal";
import { TIDY_KEYS } from "../stores";
import type { TidyHistoryEntry } from "../types";

export function historyAsAKillLeavesIt(): TidyHistoryEntry[] {
  const raw: unknown = JSON.parse(localStorage.getItem(TIDY_KEYS.history) ?? "[]");
  const list = (Array.isArray(raw) ? raw : []).map(readHistoryEntry).filter((e): e is TidyHistoryEntry => e !== null);
  return joinJournals(list, new Set()).entries;
}
