// The dialog that creates a Tidy folder or edits a custom one: name, icon, colour and location.
import { makeId, type Language, type TranslateFn } from "../../appShell";
import { CategoryDialog } from "../kit/CategoryDialog";
import * as ops from "./folderOps";
import { displayName } from "./stores";
import type { useTidyFolders } from "./useTidyFolders";

export interface FolderDialogState {
  mode: "create" | "edit";
  id?: string;
}

interface FolderDialogProps {
  open: FolderDialogState | null;
  folders: ReturnType<typeof useTidyFolders>;
  busy: boolean;
  language: Language;
  t: TranslateFn;
  pickFolder: () => Promise<string | null>;
  onClose: () => void;
}

export function FolderDialog({ open, folders, busy, language, t, pickFolder, onClose }: FolderDialogProps) {
  const { state, stateRef, apply } = folders;
  const edited = open?.mode === "edit" ? state.folders.find((f) => f.id === open.id) : undefined;
  return (
    <CategoryDialog
      isOpen={open !== null}
      title={t(open?.mode === "edit" ? "rgEditFolderDialog" : "rgNewFolderDialog")}
      subtitle={t("rgNewFolderSub")}
      confirmLabel={t(open?.mode === "edit" ? "rgSave" : "rgCreateFolder")}
      nameLabel={t("rgFolderNameLabel")}
      initialName={edited ? displayName(edited.name, language) : ""}
      initialIcon={edited?.icon}
      initialColor={edited?.color}
      folderPath={{ initial: edited?.path ?? "", required: true, onPick: pickFolder }}
      onCancel={onClose}
      onConfirm={(name, icon, color, path) => {
        const current = open;
        onClose();
        if (!current || busy) return;
        if (current.mode === "create") apply(ops.createFolder(stateRef.current, { name, icon, color, path }, makeId(), Date.now()));
        else if (current.id) apply(ops.editFolder(stateRef.current, current.id, { name, icon, color, path }));
      }}
    />
  );
}
