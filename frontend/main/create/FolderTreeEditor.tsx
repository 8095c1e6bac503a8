// Builds a folder tree by hand or from a folder dropped on the window.
import { useEffect, useRef, useState, type DragEvent } from "react";
import { FolderInput, FolderPlus, Pencil, Plus, RotateCcw, Save } from "lucide-react";
import { Button, mergeClassNames, type TranslateFn } from "../../appShell";
import { getCurrentWindow } from "../../appShell/services/window";
import { FolderTree } from "../kit/FolderTree";
import type { FolderNode } from "../shared/folderNode";

export interface FolderTreeEditorProps {
  folders: readonly FolderNode[];
  selectedFolderId: string | null;
  editingPresetName: string;
  t: TranslateFn;
  onAddRoot: () => void;
  onAddSubfolder: () => void;
  onSelectFolder: (id: string) => void;
  onRenameFolder: (id: string, name: string) => void;
  onDeleteFolder: (id: string) => void;
  onReset: () => void;
  onSave: () => void;
  onRenamePreset?: () => void;
  /** Imports the folder at that path; given only when import is offered. */
  onImportPath?: (path: string) => void;
  /** A line under the tree (the capped-import notice). */
  notice?: string;
}

export function FolderTreeEditor(props: FolderTreeEditorProps) {
  const { folders, selectedFolderId, editingPresetName, t, onImportPath } = props;
  const [over, setOver] = useState(false);
  // A folder added with "Root" or "Subfolder" opens in rename mode, so what the user types names it.
  const idsBeforeAdd = useRef<Set<string> | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  useEffect(() => {
    const before = idsBeforeAdd.current;
    if (!before) return;
    idsBeforeAdd.current = null;
    const added = folderIds(folders).find((id) => !before.has(id));
    if (added) setEditId(added);
  }, [folders]);
  const adding = (add: () => void) => () => {
    idsBeforeAdd.current = new Set(folderIds(folders));
    add();
  };
  const depth = useRef(0);
  const importPath = useRef(onImportPath);
  importPath.current = onImportPath;
  const canImport = !!onImportPath;

  // The window's own drag events carry the dropped paths; a drop anywhere in the window counts.
  useEffect(() => {
    if (!canImport) return;
    let stop: (() => void) | null = null;
    let gone = false;
    getCurrentWindow()
      .onDragDropEvent((event) => {
        if (event.type === "enter" || event.type === "over") setOver(true);
        else if (event.type === "leave") setOver(false);
        else {
          setOver(false);
          if (event.paths.length > 0) importPath.current?.(event.paths[0]);
        }
      })
      .then((unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      })
      .catch((error) => console.warn("Glisser-déposer indisponible :", error));
    return () => {
      gone = true;
      stop?.();
    };
  }, [canImport]);

  const boxEvents = canImport
    ? {
        onDragEnter: (e: DragEvent) => {
          e.preventDefault();
          depth.current += 1;
          setOver(true);
        },
        onDragLeave: () => {
          depth.current -= 1;
          if (depth.current <= 0) {
            depth.current = 0;
            setOver(false);
          }
        },
        onDragOver: (e: DragEvent) => {
          e.preventDefault();
          e.dataTransfer.dropEffect = "copy";
        },
        onDrop: (e: DragEvent) => {
          e.preventDefault();
          depth.current = 0;
          setOver(false);
          // Only items that carry a path can be imported; this web view's files carry none.
          const file = e.dataTransfer.files?.[0] as (File & { path?: string }) | undefined;
          if (file?.path) importPath.current?.(file.path);
        },
      }
    : {};

  const empty = folders.length === 0;
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex flex-wrap items-center gap-1.5">
          <Button variant="secondary" size="sm" onClick={adding(props.onAddRoot)}>
            <Plus size={14} aria-hidden="true" />
            {t("rootFolder")}
          </Button>
          <Button variant="secondary" size="sm" disabled={!selectedFolderId} onClick={adding(props.onAddSubfolder)}>
            <FolderPlus size={14} aria-hidden="true" />
            {t("subfolder")}
          </Button>
        </div>
        <div className="flex flex-wrap items-center gap-1.5">
          {editingPresetName && props.onRenamePreset ? (
            <Button variant="outline" size="sm" onClick={props.onRenamePreset}>
              <Pencil size={14} aria-hidden="true" />
              {t("renameTemplate")}
            </Button>
          ) : null}
          <Button variant="outline" size="sm" disabled={empty} onClick={props.onReset}>
            <RotateCcw size={14} aria-hidden="true" />
            {t("reset")}
          </Button>
          <Button variant="secondary" size="sm" disabled={empty} onClick={props.onSave}>
            <Save size={14} aria-hidden="true" />
            {t("save")}
          </Button>
        </div>
      </div>
      <div
        data-testid="structure-box"
        data-dragging={over && canImport ? "true" : "false"}
        {...boxEvents}
        className={mergeClassNames(
          "relative min-h-[160px] flex-1 overflow-y-auto rounded-xl border p-2",
          over && canImport ? "border-primary bg-primary/5" : "border-border",
        )}
      >
        {over && canImport && !empty ? (
          <span className="sticky top-0 z-10 mx-auto mb-1 block w-fit rounded-full bg-primary px-3 py-0.5 text-2xs font-medium text-primary-foreground">
            {t("dragRelease")}
          </span>
        ) : null}
        {empty ? (
          <div className="flex h-full min-h-[140px] flex-col items-center justify-center gap-3 px-4 text-center">
            <p className="max-w-sm text-sm text-muted-foreground">{t("createCustomInstructions")}</p>
            {canImport ? (
              <p className={mergeClassNames("flex items-center gap-2 text-xs", over ? "font-medium text-primary" : "text-subtle")}>
                <FolderInput size={16} aria-hidden="true" />
                {t(over ? "dragRelease" : "dragHint")}
              </p>
            ) : null}
          </div>
        ) : (
          <FolderTree
            folders={folders}
            selectedId={selectedFolderId}
            onSelect={props.onSelectFolder}
            onDelete={props.onDeleteFolder}
            onRename={props.onRenameFolder}
            editId={editId}
            onEditStarted={() => setEditId(null)}
          />
        )}
      </div>
      {props.notice ? <p className="text-2xs text-muted-foreground">{props.notice}</p> : null}
    </div>
  );
}

function folderIds(nodes: readonly FolderNode[], into: string[] = []): string[] {
  for (const node of nodes) {
    into.push(node.id);
    if (node.children) folderIds(node.children, into);
  }
  return into;
}
