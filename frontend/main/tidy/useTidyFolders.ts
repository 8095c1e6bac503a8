// The Tidy folders behind the page: their state with the history, loaded at mount, and the
// folder and template actions the page offers (each refused while the page is busy).
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { Language, TranslateFn } from "../../appShell";
import * as dialog from "../../appShell/services/dialog";
import * as ops from "./folderOps";
import { HISTORY_EVENT } from "./history";
import { createHistoryHolder } from "./historyHolder";
import type { ConfirmState } from "./pageHooks";
import type { ShowStatus } from "./PageNotices";
import { displayName, firstTidyState, reloadTidyFolders, type TidyFoldersState } from "./stores";
import type { TidyTemplate } from "./types";

export function useTidyFolders(t: TranslateFn, showStatus: ShowStatus) {
  const [state, setState] = useState<TidyFoldersState>(firstTidyState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const history = useMemo(createHistoryHolder, []);
  const historyList = useSyncExternalStore(history.subscribe, history.get, history.get);
  const selectFolderById = useCallback((id: string | null) => setState((s) => ops.selectFolder(s, id)), []);

  // Mount: the stores with the known folders, the history (entries left running become
  // interrupted), and the history written by auto-sort.
  useEffect(() => {
    let alive = true;
    void reloadTidyFolders().then((loaded) => {
      if (!alive) return;
      setState(loaded);
      if (loaded.initError) showStatus(t("rangerInitError"), "error");
    });
    history.load(true);
    const onChanged = () => history.load(false);
    window.addEventListener(HISTORY_EVENT, onChanged);
    return () => {
      alive = false;
      window.removeEventListener(HISTORY_EVENT, onChanged);
    };
  }, []);

  const apply = (r: ops.OpResult) => {
    if (ops.isRefused(r)) showStatus(t("rangerInitError"), "error");
    else setState(r);
  };
  return { state, setState, stateRef, history, historyList, selectFolderById, apply };
}

interface FolderActionsInput {
  folders: ReturnType<typeof useTidyFolders>;
  busy: boolean;
  language: Language;
  t: TranslateFn;
  showStatus: ShowStatus;
  setConfirm: (ask: ConfirmState | null) => void;
  showDeleteConfirmation: boolean;
  stopDeleteConfirmation: () => unknown;
}

export function folderActions({ folders, busy, language, t, showStatus, setConfirm, showDeleteConfirmation, stopDeleteConfirmation }: FolderActionsInput) {
  const { state, stateRef, apply } = folders;
  const folder = state.folders.find((f) => f.id === state.selectedFolderId);

  const pickFolder = async (): Promise<string | null> => {
    try {
      const picked = await dialog.open({ directory: true, multiple: false, title: t("rgPickOrganizeTitle") });
      return typeof picked === "string" ? picked : null;
    } catch {
      showStatus(t("rangerLocationError"), "error");
      return null;
    }
  };

  const chooseFolderLocation = async () => {
    if (!folder || folder.isDefault || busy) return;
    try {
      const picked = await dialog.open({ directory: true, multiple: false, title: t("rgPickOrganizeTitle") });
      if (typeof picked !== "string" || !picked) return;
      const r = ops.setFolderLocation(stateRef.current, folder.id, picked);
      apply(r);
      if (!ops.isRefused(r)) showStatus(t("rangerLocationSaved"));
    } catch (error) {
      console.error("Erreur sélection emplacement:", error);
      showStatus(t("rangerLocationError"), "error");
    }
  };

  // Asks before a removal unless the settings say not to; "don't ask again" turns that off.
  const askRemoval = (title: string, message: string, showDontAskAgain: boolean, remove: () => void) =>
    setConfirm({
      title,
      message,
      tone: "danger",
      showDontAskAgain,
      onConfirm: async (dontAsk) => {
        if (dontAsk) await stopDeleteConfirmation();
        remove();
        setConfirm(null);
      },
    });

  const deleteFolder = (id: string) => {
    if (busy) return;
    const target = state.folders.find((f) => f.id === id);
    if (!target) return;
    const remove = () => apply(ops.deleteFolder(stateRef.current, id));
    if (!showDeleteConfirmation && !target.isDefault) return remove();
    askRemoval(t("rgDeleteFolderTitle"), t("rgDeleteFolderText", { name: displayName(target.name, language) }), !target.isDefault, remove);
  };

  const deleteTemplate = (template: TidyTemplate) => {
    if (busy) return;
    const remove = () => apply(ops.deleteTemplate(stateRef.current, template.id));
    if (!showDeleteConfirmation) return remove();
    askRemoval(t("deletePreset"), t("deletePresetMessage", { name: displayName(template.name, language) }), true, remove);
  };

  return { pickFolder, chooseFolderLocation, deleteFolder, deleteTemplate };
}
