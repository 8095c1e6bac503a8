// The templates of the shown category and the structure editor: removal and order, saving the
// working tree as a template (or into the one being edited), renaming, and the folder import.
import { useCallback, useState } from "react";
import { templateDisplayName } from "./catalogue";
import { goToCategory, toastIfSaved, type HostHandle, type ListHandle, type NameDialogRequest, type WorkingStructure } from "./createHost";
import type { CreateTemplate } from "./model";
import * as store from "./store";
import * as tree from "./treeOps";

export function useTemplateActions(
  { host, hostRef }: HostHandle,
  { listRef, setList }: ListHandle,
  work: WorkingStructure,
  currentTemplate: CreateTemplate | null,
  backToTemplates: () => void,
) {
  const { t, activeCategory, language } = host;
  const { workingTree, setWorkingTree, selectedFolderId, setSelectedFolderId, selectedTemplateId, setSelectedTemplateId } = work;
  const { editingTemplateName, setEditingTemplateName, setImportNotice } = work;
  const [nameDialog, setNameDialog] = useState<NameDialogRequest>({ isOpen: false, mode: "create", initialName: "" });

  const removeTemplate = (template: CreateTemplate) => {
    const categoryId = activeCategory;
    if (!categoryId) return;
    const run = () => {
      const outcome = store.removeCreateTemplate(listRef.current, categoryId, template);
      setList(outcome.list);
      setSelectedTemplateId("");
      const left = outcome.list.categories.find((c) => c.id === categoryId)?.presets.length ?? 0;
      if (left === 0) {
        hostRef.current.setCreateTab("custom");
        goToCategory(hostRef.current, categoryId, "custom");
      }
    };
    if (!host.confirmationsOn) return run();
    host.askConfirm({
      title: t("deletePreset"),
      message: t(store.isBuiltinTemplate(template) ? "deleteDefaultPresetMessage" : "deletePresetMessage", {
        name: templateDisplayName(template.name, t),
      }),
      showDontAskAgain: true,
      onConfirm: (dontAsk) => {
        if (dontAsk) hostRef.current.stopConfirmations();
        hostRef.current.closeConfirm();
        run();
      },
    });
  };

  const reorderTemplates = (ids: string[]) => {
    if (activeCategory) setList(store.reorderCreateTemplates(listRef.current, activeCategory, ids).list);
  };

  const saveStructure = () => {
    try {
      const active = hostRef.current.activeCategory;
      if (workingTree.length === 0 || !active) return;
      if (editingTemplateName && selectedTemplateId) {
        const outcome = store.saveTemplateStructure(listRef.current, active, selectedTemplateId, workingTree);
        if (!outcome) return;
        setList(outcome.list);
        toastIfSaved(hostRef.current, outcome.ok, "structureSaved");
        const keep = selectedTemplateId;
        backToTemplates();
        setSelectedTemplateId(keep);
        return;
      }
      if (listRef.current.categories.some((c) => c.id === active)) setNameDialog({ isOpen: true, mode: "create", initialName: "" });
    } catch (error) {
      console.error("❌ Erreur:", error);
    }
  };

  const confirmName = (name: string) => {
    const active = hostRef.current.activeCategory;
    if (nameDialog.mode === "rename") {
      if (active && selectedTemplateId) {
        const outcome = store.renameCreateTemplate(listRef.current, active, selectedTemplateId, name);
        if (outcome) {
          setList(outcome.list);
          setEditingTemplateName(name);
        }
      }
      setNameDialog((d) => ({ ...d, isOpen: false }));
      return;
    }
    if (!active) return;
    const outcome = store.addCreateTemplate(listRef.current, active, name, workingTree);
    setList(outcome.list);
    toastIfSaved(hostRef.current, outcome.ok, "structureSaved");
    backToTemplates();
    setSelectedTemplateId(outcome.template.id);
    setNameDialog((d) => ({ ...d, isOpen: false }));
  };

  const importPath = useCallback(
    async (path: string) => {
      try {
        const { buildFolderTreeFromPath } = await import("./folderImport");
        const result = await buildFolderTreeFromPath(path);
        if (result.folders.length === 0) return;
        setWorkingTree(result.folders);
        setSelectedFolderId(null);
        setEditingTemplateName("");
        setImportNotice(result.capped ? hostRef.current.t("createImportCapped") : "");
      } catch (error) {
        console.error("Erreur import structure:", error);
      }
    },
    [hostRef, setWorkingTree, setSelectedFolderId, setEditingTemplateName, setImportNotice],
  );

  const editorRenameOffered =
    !!editingTemplateName && !!currentTemplate && !!activeCategory && !store.isOwnBuiltinTemplate(currentTemplate, activeCategory);

  return {
    removeTemplate,
    reorderTemplates,
    editor: {
      addRoot: () => setWorkingTree((w) => tree.addRootFolder(w, language)),
      addSubfolder: () => setWorkingTree((w) => tree.addSubfolder(w, selectedFolderId, language)),
      selectFolder: (id: string) => setSelectedFolderId(id),
      renameFolder: (id: string, name: string) => setWorkingTree((w) => tree.renameFolder(w, id, name)),
      deleteFolder: (id: string) => {
        setWorkingTree((w) => tree.deleteFolder(w, id));
        setSelectedFolderId((s) => (s === id ? null : s));
      },
      reset: () => {
        setWorkingTree([]);
        setSelectedFolderId(null);
        setEditingTemplateName("");
        setImportNotice("");
      },
      save: saveStructure,
      renamePreset: editorRenameOffered
        ? () => setNameDialog({ isOpen: true, mode: "rename", initialName: editingTemplateName })
        : undefined,
      importPath: (path: string) => void importPath(path),
    },
    nameDialog,
    confirmName,
    cancelName: () => setNameDialog((d) => ({ ...d, isOpen: false })),
  };
}
