// The rows of the tidy history: what ran, when, and its undo button.
import { FolderOpen, Undo2 } from "lucide-react";
import { Button, type Language, type TranslateFn } from "../../appShell";
import { commands } from "../../appShell/commands";
import { parentPath } from "../../appShell/paths";
import { moveCauseText } from "../../appShell/moveCauses";
import { TOAST_AVOID } from "../kit/toastPlace";
import { HistoryPanel } from "./HistoryPanel";
import type { TidyHistoryEntry } from "./types";

export const HISTORY_ROWS_SHOWN = 20;

export function historyLabel(entry: Pick<TidyHistoryEntry, "categoryName" | "presetName">): string {
  const name = entry.categoryName.startsWith("IA - ") ? "Vantry AI" : entry.categoryName;
  return `${name} — ${entry.presetName}`;
}

/** The time, preceded by the day and short month on another day than today; nothing for a bad date. */
export function historyTime(date: Date, language: Language, today: Date = new Date()): string {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) return "";
  const locale = language === "fr" ? "fr-FR" : "en-US";
  const time = date.toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit" });
  if (date.toDateString() === today.toDateString()) return time;
  return `${date.toLocaleDateString(locale, { day: "numeric", month: "short" })} ${time}`;
}

export interface HistoryRowsProps {
  entries: readonly TidyHistoryEntry[];
  busy: boolean;
  language: Language;
  t: TranslateFn;
  onUndo: (entry: TidyHistoryEntry) => void;
}

export function HistoryRows({ entries, busy, language, t, onUndo }: HistoryRowsProps) {
  if (entries.length === 0) return <p className="px-2 py-1.5 text-xs text-muted-foreground">{t("historyEmpty")}</p>;
  const open = (entry: TidyHistoryEntry) => {
    if (busy || entry.files.length === 0) return;
    const folder = parentPath(entry.files[0].destination);
    if (folder) commands.open_in_explorer(folder).catch((error) => console.error("Erreur ouverture explorateur:", error));
  };
  return (
    <ul className="flex flex-col">
      {entries.map((entry) => {
        const when = historyTime(entry.timestamp, language);
        return (
          <li key={entry.id} className="flex items-center gap-3 rounded-lg px-2 py-1.5 hover:bg-secondary">
            <button type="button" className="flex min-w-0 flex-1 items-center gap-2.5 text-left" onClick={() => open(entry)} disabled={busy}>
              <FolderOpen size={15} className="shrink-0 text-muted-foreground" aria-hidden="true" />
              <span className="min-w-0">
                <span className="block truncate text-sm text-foreground">{historyLabel(entry)}</span>
                <span className="block text-2xs text-muted-foreground">
                  {t("rgFilesCount", { n: entry.filesCount })}
                  {when ? ` • ${when}` : ""}
                  {entry.inProgress ? ` • ${t("rgHistoryRunning")}` : ""}
                  {entry.interrupted ? ` • ${t("rgHistoryInterrupted")}` : ""}
                  {entry.failed
                    ? ` • ${t(entry.failed.count === 1 ? "rgHistoryFailedOne" : "rgHistoryFailedMany", { n: entry.failed.count, cause: moveCauseText(t, entry.failed.error) })}`
                    : ""}
                </span>
              </span>
            </button>
            {entry.canUndo && entry.files.length > 0 ? (
              <Button {...TOAST_AVOID} variant="outline" size="xs" title={t("rgUndoTitle")} disabled={busy} onClick={() => onUndo(entry)}>
                <Undo2 size={13} aria-hidden="true" />
                {t("rgUndoBtn")}
              </Button>
            ) : (
              <span className="shrink-0 text-2xs text-muted-foreground">{t("rgNotUndoable")}</span>
            )}
          </li>
        );
      })}
    </ul>
  );
}

/** The history box of the Tidy screens: the latest entries, its header counting the rows shown. */
export function TidyHistory({ entries, ...rows }: HistoryRowsProps) {
  const shown = entries.slice(0, HISTORY_ROWS_SHOWN);
  return (
    <HistoryPanel count={shown.length}>
      <HistoryRows entries={shown} {...rows} />
    </HistoryPanel>
  );
}
