// Creating a project's folders: its name and destination, the confirmation, the run with its
// progress, the history entry and the undo offered in the toast.
import { useRef, useState } from "react";
import { commands } from "../../appShell/commands";
import { open as openDialog } from "../../appShell/services/dialog";
import { exists } from "../../appShell/services/fs";
import { shortenHomePath } from "../shared/paths";
import { usageStore } from "../shared/usage";
import { sanitizeFolderTree } from "../tidy-engine/folderNameCleaner";
import { useTimers } from "../kit/useTimers";
import type { HostHandle } from "./createHost";
import type { FolderNode } from "../shared/folderNode";
import { getCreateHistory } from "./history";
import {
  allFolderCount,
  creationErrorMessage,
  CREATE_FAILED_PREFIX,
  errorText,
  projectBasePath,
  projectFolderNameOf,
  runWithProgress,
} from "./project";

// The full bar stays this long after a creation.
const PROGRESS_RESET_MS = 1000;

export function useProjectCreation({ host, hostRef }: HostHandle, treeInUse: FolderNode[]) {
  const { t } = host;
  const [projectName, setProjectName] = useState("");
  const [destination, setDestination] = useState("");
  const [creating, setCreating] = useState(false);
  const [creationProgress, setCreationProgress] = useState(0);
  const creatingRef = useRef(false);
  const timers = useTimers();
  const projectFolderName = projectFolderNameOf(projectName);

  const chooseDestination = async () => {
    try {
      const chosen = await openDialog({ directory: true, multiple: false, title: t("selectDestination") });
      if (typeof chosen === "string" && chosen) setDestination(chosen);
    } catch (error) {
      console.warn("Choix du dossier impossible :", error);
    }
  };

  const undoProjectCreation = (basePath: string, name: string) => {
    const h = hostRef.current;
    h.confirmThenRun(
      "create-undo",
      {
        title: h.t("cfCreateUndoTitle"),
        details: [h.t("cfCreateUndoTrash", { name }), h.t("cfCreateUndoRestore")],
        confirmText: h.t("cfCreateUndoOk"),
        cancelText: h.t("cfKeep"),
        tone: "danger",
      },
      () => {
        void (async () => {
          try {
            await commands.move_to_trash(basePath);
            const history = getCreateHistory();
            const entry = history.getActions().find((a) => a.itemPath === basePath);
            if (entry) history.deleteAction(entry.id);
          } catch (error) {
            const text = errorText(error);
            console.error("Annulation impossible :", text);
            hostRef.current.showError(hostRef.current.t("errorCreation"), hostRef.current.t("trashFailed", { error: text }));
          }
        })();
      },
    );
  };

  const createProject = async (folderName: string, dest: string, folders: FolderNode[]) => {
    if (creatingRef.current || !folderName || !dest || folders.length === 0) return;
    creatingRef.current = true;
    setCreating(true);
    setCreationProgress(0);
    const basePath = projectBasePath(dest, folderName);
    const h = () => hostRef.current;
    try {
      await runWithProgress({ create: () => commands.create_folder_structure(basePath, folders), onProgress: setCreationProgress }, timers.signal);
      setCreationProgress(100);
      getCreateHistory().addAction("create", folderName, basePath);
      usageStore.markUsedStructurer(folderName, basePath);
      try {
        await commands.open_in_explorer(basePath);
      } catch (error) {
        console.warn("Ouverture de l'Explorateur impossible :", error);
      }
      h().showToast(h().t("structureCreated", { name: folderName }), [
        { label: h().t("cancel"), variant: "secondary", onClick: () => undoProjectCreation(basePath, folderName) },
      ]);
      timers.after(PROGRESS_RESET_MS, () => setCreationProgress(0));
    } catch (error) {
      const text = errorText(error);
      console.error("Création impossible :", text);
      // The base folder is made exclusively: if it is there now, this creation made it.
      const halfMade = text.startsWith(CREATE_FAILED_PREFIX) && (await exists(basePath).catch(() => false));
      if (halfMade) getCreateHistory().addAction("create", folderName, basePath);
      h().showError(h().t("errorCreation"), creationErrorMessage(text, folderName, halfMade, h().t));
    } finally {
      creatingRef.current = false;
      setCreating(false);
    }
  };

  const requestProjectCreation = () => {
    if (creatingRef.current || !projectFolderName || !destination) return;
    const folders = sanitizeFolderTree(treeInUse);
    if (folders.length === 0) return;
    const name = projectFolderName;
    const dest = destination;
    host.confirmThenRun(
      "create-run",
      {
        title: t("cfCreateTitle", { name }),
        details: [t("cfCreateFolders", { n: allFolderCount(folders), dest: shortenHomePath(dest) }), t("cfCreateUndoable")],
        confirmText: t("cfCreateOk"),
      },
      () => void createProject(name, dest, folders),
    );
  };

  return {
    projectName,
    setProjectName,
    projectFolderName,
    destination,
    setDestination,
    creating,
    creationProgress,
    chooseDestination,
    requestProjectCreation,
  };
}
