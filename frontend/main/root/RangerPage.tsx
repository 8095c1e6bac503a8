// The Tidy page as the root shows it: Tidy's page beside the sidebar, with the documents panel,
// auto-sort's mode menu on a folder's header and its offer after a clean run. Page and panel are
// imported here, not through their areas' entries, so they stay out of the script run at start.
import type { Language, TranslateFn } from "../../appShell";
import { AutoSortModeMenu, useAutoSortOffer, useAutoSortRuntimeStarted } from "../autosort";
import { DocumentsPanel } from "../library/DocumentsPanel";
import { TidyPage } from "../tidy/TidyPage";
import type { TidyIo } from "../tidy/tidyIo";
import type { AppSettings } from "./settings";
import { Sidebar } from "./sidebar/Sidebar";

export interface RangerPageProps {
  settings: AppSettings;
  language: Language;
  t: TranslateFn;
  onUpdateSettings: (settings: AppSettings) => unknown;
  onOpenSettings: () => void;
  sidebarActivePage: string | null;
  /** Stand-ins for the outside world in tests. */
  io?: TidyIo;
}

export function RangerPage({ settings, onUpdateSettings, ...rest }: RangerPageProps) {
  const autoSortStarted = useAutoSortRuntimeStarted();
  const offer = useAutoSortOffer();
  return (
    <>
      <TidyPage
        {...rest}
        showDeleteConfirmation={settings.showDeleteConfirmation}
        stopDeleteConfirmation={() => onUpdateSettings({ ...settings, showDeleteConfirmation: false })}
        renderSidebar={(props) => <Sidebar {...props} />}
        renderDocuments={(props) => <DocumentsPanel {...props} />}
        folderActions={autoSortStarted ? (folder) => <AutoSortModeMenu {...folder} /> : undefined}
        onCleanRun={offer.afterCleanRun}
      />
      {offer.dialog}
    </>
  );
}
