// The Create working state the root holds, and every operation of the Create page, its
// sidebar and its dialogs. The root passes in what it owns (routes, settings, dialogs).
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Language, TranslateFn } from "../../appShell/i18n";
import { commands } from "../../appShell/commands";
import { open as openDialog } from "../../appShell/services/dialog";
import { exists } from "../../appShell/services/fs";
import type { ToastAction } from "../kit/Toast";
import { pickRememberedTemplate, rememberLastTemplate } from "../shared/remembered";
import { shortenHomePath } from "../shared/paths";
import { usageStore } from "../shared/usage";
import { sanitizeFolderTree } from "../tidy-engine/folderNameCleaner";
import { templateDisplayName } from "./catalogue";
import type { FolderNode } from "../shared/folderNode";
import { translateFolderTree } from "./folderNames";
import { getCreateHistory } from "./history";
import type { CreateCategory, CreateTemplate } from "./model";
import {
  allFolderCount,
  creationErrorMessage,
  CREATE_FAILED_PREFIX,
  errorText,
  projectBasePath,
  projectFolderNameOf,
  runWithProgress,
} from "./project";
import { saveSidebarOrder, sidebarOrderStored } from "./sidebarStore";
import * as store from "./store";
import * as tree from "./treeOps";
import type { ConfirmAsk } from "../kit/ConfirmDialog";

export type CreateTab = "presets" | "custom" | "ai";

export type { ConfirmAsk };

export interface CreateHost {
  t: TranslateFn;
  language: Language;
  loaded: boolean;
  activeCategory: string | null;
  setActiveCategory: (id: string | null) => void;
  createTab: CreateTab;
  setCreateTab: (tab: CreateTab) => void;
  setPageMode: (mode: "normal") => void;
  navigateTo: (route: string) => void;
  confirmationsOn: boolean;
  /** Switches every confirmation off (the don't-ask-again box of a deletion). */
  stopConfirmations: () => void;
  confirmThenRun: (id: string, request: Omit<ConfirmAsk, "showDontAskAgain" | "onConfirm" | "message">, action: () => void) => void;
  askConfirm: (request: ConfirmAsk) => void;
  closeConfirm: () => void;
  showToast: (message: string, actions?: readonly ToastAction[]) => void;
  showError: (title: string, message: string) => void;
}

export interface CategoryDialogRequest {
  isOpen: boolean;
  mode: "create" | "edit";
  categoryId: string | null;
}
export interface NameDialogRequest {
  isOpen: boolean;
  mode: "create" | "rename";
  initialName: string;
}

const categoryRoute = (id: string, tab: CreateTab) => `#/category/${id}?tab=${tab}`;
const EMPTY_LIST: store.CreateList = { categories: [], sidebarOrder: [] };

export function useCreateController(host: CreateHost) {
  const { t, language, activeCategory } = host;
  const hostRef = useRef(host);
  hostRef.current = host;

  const [list, setListState] = useState<store.CreateList>(EMPTY_LIST);
  const listRef = useRef(list);
  const setList = useCallback((next: store.CreateList) => {
    listRef.current = next;
    setListState(next);
  }, []);

  const [workingTree, setWorkingTree] = useState<FolderNode[]>([]);
  const [selectedFolderId, setSelectedFolderId] = useState<string | null>(null);
  const [selectedTemplateId, setSelectedTemplateId] = useState("");
  const [editingTemplateName, setEditingTemplateName] = useState("");
  const [projectName, setProjectName] = useState("");
  const [destination, setDestination] = useState("");
  const [creating, setCreating] = useState(false);
  const [creationProgress, setCreationProgress] = useState(0);
  const [importNotice, setImportNotice] = useState("");
  const [categoryDialog, setCategoryDialog] = useState<CategoryDialogRequest>({ isOpen: false, mode: "create", categoryId: null });
  const [nameDialog, setNameDialog] = useState<NameDialogRequest>({ isOpen: false, mode: "create", initialName: "" });
  const creatingRef = useRef(false);

  const category = list.categories.find((c) => c.id === activeCategory) ?? null;
  const currentTemplate = category?.presets.find((p) => p.id === selectedTemplateId) ?? null;
  const treeInUse = host.createTab === "custom" ? workingTree : (currentTemplate?.folders ?? []);
  const projectFolderName = projectFolderNameOf(projectName);

  // The load, once, by the root after its settings.
  const load = useCallback(() => setList(store.loadCreateCategories()), [setList]);

  // The sidebar order is stored after every change once loaded (at the start only when absent).
  const sidebarSeen = useRef(false);
  useEffect(() => {
    if (!host.loaded) return;
    if (!sidebarSeen.current) {
      sidebarSeen.current = true;
      if (sidebarOrderStored()) return;
    }
    saveSidebarOrder(list.sidebarOrder);
  }, [host.loaded, list.sidebarOrder]);

  // Keeping a template selected, and remembering it for the next start.
  useEffect(() => {
    if (!category || category.presets.length === 0) return;
    if (category.presets.some((p) => p.id === selectedTemplateId)) {
      rememberLastTemplate("create", category.id, selectedTemplateId);
    } else if (!editingTemplateName) {
      const pick = pickRememberedTemplate("create", category.id, category.presets, (p) => p.id === `${category.id}-preset-0`);
      setSelectedTemplateId(pick?.id ?? "");
    }
  }, [category, selectedTemplateId, editingTemplateName]);

  // Another category empties the editor unless a template is being edited.
  const shownCategory = useRef(activeCategory);
  useEffect(() => {
    if (shownCategory.current === activeCategory) return;
    shownCategory.current = activeCategory;
    if (!editingTemplateName) {
      setWorkingTree([]);
      setSelectedFolderId(null);
    }
  }, [activeCategory, editingTemplateName]);

  const go = (id: string | null, tab: CreateTab) => {
    if (id) hostRef.current.navigateTo(categoryRoute(id, tab));
  };

  const backToTemplates = useCallback(() => {
    setWorkingTree([]);
    setSelectedFolderId(null);
    setEditingTemplateName("");
    hostRef.current.setCreateTab("presets");
    go(hostRef.current.activeCategory, "presets");
  }, []);

  const startNewStructure = useCallback(() => {
    const active = hostRef.current.activeCategory;
    if (!active) return;
    setWorkingTree([]);
    setSelectedFolderId(null);
    setEditingTemplateName("");
    setImportNotice("");
    hostRef.current.setCreateTab("custom");
    go(active, "custom");
  }, []);

  const useTemplate = (template: CreateTemplate) => {
    setWorkingTree(translateFolderTree(template.folders, language));
    setSelectedFolderId(null);
  };

  const editTemplate = (template: CreateTemplate) => {
    setWorkingTree(translateFolderTree(template.folders, language));
    setSelectedFolderId(null);
    setImportNotice("");
    host.setCreateTab("custom");
    setSelectedTemplateId(template.id);
    setEditingTemplateName(template.name);
    go(activeCategory, "custom");
  };

  const savedToast = (ok: boolean, key: string) => {
    if (ok) hostRef.current.showToast(hostRef.current.t(key));
  };

  // ---- templates ----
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
        go(categoryId, "custom");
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
        savedToast(outcome.ok, "structureSaved");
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
    savedToast(outcome.ok, "structureSaved");
    backToTemplates();
    setSelectedTemplateId(outcome.template.id);
    setNameDialog((d) => ({ ...d, isOpen: false }));
  };

  // ---- import ----
  const importPath = useCallback(async (path: string) => {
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
  }, []);

  // ---- creation ----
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
      await runWithProgress({ create: () => commands.create_folder_structure(basePath, folders), onProgress: setCreationProgress });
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
      setTimeout(() => setCreationProgress(0), 1000);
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

  // ---- categories ----
  const confirmCategory = (name: string, icon: string, color: string) => {
    const h = hostRef.current;
    if (categoryDialog.mode === "edit" && categoryDialog.categoryId) {
      setList(store.updateCreateCategory(listRef.current, categoryDialog.categoryId, name, icon, color).list);
    } else {
      const outcome = store.addCreateCategory(listRef.current, h.loaded, name, icon, color);
      setList(outcome.list);
      h.setActiveCategory(outcome.id);
      h.setCreateTab("custom");
      go(outcome.id, "custom");
    }
    setCategoryDialog((d) => ({ ...d, isOpen: false }));
  };

  const deleteCategory = (id: string) => {
    const target = listRef.current.categories.find((c) => c.id === id);
    if (!target) return;
    const run = () => {
      const outcome = store.removeCreateCategory(listRef.current, id);
      setList(outcome.list);
      if (hostRef.current.activeCategory === id) {
        const next = store.categoryAfterRemoval(outcome.list);
        hostRef.current.setActiveCategory(next);
        if (next) go(next, outcome.list.categories.find((c) => c.id === next)?.presets.length ? "presets" : "custom");
        else hostRef.current.navigateTo("#/");
      }
    };
    const builtin = !target.isCustom;
    if (!builtin && !host.confirmationsOn) return run();
    host.askConfirm({
      title: t("deleteCategory"),
      message: t(builtin ? "deletePredefinedCategoryMessage" : "deleteCategoryMessage", { name: target.name }),
      showDontAskAgain: !builtin,
      onConfirm: (dontAsk) => {
        if (dontAsk && !builtin) hostRef.current.stopConfirmations();
        hostRef.current.closeConfirm();
        run();
      },
    });
  };

  const confirmRestoreDefaults = () => {
    host.askConfirm({
      title: t("resetDefaultsTitle"),
      message: t("resetDefaultsConfirm"),
      showDontAskAgain: false,
      onConfirm: () => {
        hostRef.current.closeConfirm();
        const outcome = store.restoreDefaultTemplates(listRef.current, hostRef.current.loaded);
        setList(outcome.list);
        savedToast(outcome.ok, "defaultsRestored");
      },
    });
  };

  const injectCategories = useCallback(
    (given: CreateCategory[], mode: store.InjectMode, options: { silent?: boolean; replaceIds?: string[] } = {}) => {
      const h = hostRef.current;
      const outcome = store.injectCategories(listRef.current, h.loaded, given, mode, options.replaceIds);
      setList(outcome.list);
      const first = given[0]?.id ?? null;
      if (first) {
        h.setActiveCategory(first);
        h.setCreateTab("presets");
      }
      h.setPageMode("normal");
      h.navigateTo(first ? categoryRoute(first, "presets") : "#/");
      if (!options.silent && outcome.ok && given.length > 0) {
        h.showToast(h.t(given.length > 1 ? "aiInjectedMany" : "aiInjectedOne", { n: given.length }));
      }
      return outcome.ok;
    },
    [setList],
  );

  const editorRenameOffered =
    !!editingTemplateName && !!currentTemplate && !!activeCategory && !store.isOwnBuiltinTemplate(currentTemplate, activeCategory);

  return {
    list,
    setList,
    load,
    category,
    currentTemplate,
    treeInUse,
    projectFolderName,
    state: { workingTree, selectedFolderId, selectedTemplateId, editingTemplateName, projectName, destination, creating, creationProgress, importNotice },
    setProjectName,
    setDestination,
    setSelectedTemplateId,
    chooseDestination,
    requestProjectCreation,
    backToTemplates,
    startNewStructure,
    useTemplate,
    editTemplate,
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
    categoryDialog,
    nameDialog,
    confirmCategory,
    cancelCategory: () => setCategoryDialog((d) => ({ ...d, isOpen: false })),
    confirmName,
    cancelName: () => setNameDialog((d) => ({ ...d, isOpen: false })),
    sidebar: {
      onCreateCategory: () => setCategoryDialog({ isOpen: true, mode: "create", categoryId: null }),
      onEditCategory: (id: string) => setCategoryDialog({ isOpen: true, mode: "edit", categoryId: id }),
      onDeleteCategory: deleteCategory,
      onReorderSidebarOrder: (ids: string[]) => setList({ ...listRef.current, sidebarOrder: ids }),
    },
    confirmRestoreDefaults,
    injectCategories,
    presetFirstStart: useMemo(
      () => (templateId: string, name: string, dest: string | null) => {
        setSelectedTemplateId(templateId);
        setProjectName(name);
        if (dest) setDestination(dest);
      },
      [],
    ),
  };
}

export type CreateController = ReturnType<typeof useCreateController>;
