// The Create working state the root holds, and every operation of the Create page, its
// sidebar and its dialogs. The root passes in what it owns (routes, settings, dialogs).
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { pickRememberedTemplate, rememberLastTemplate } from "../shared/remembered";
import { goToCategory, type CreateHost, type HostHandle, type ListHandle, type WorkingStructure } from "./createHost";
import type { FolderNode } from "../shared/folderNode";
import { translateFolderTree } from "./folderNames";
import type { CreateTemplate } from "./model";
import { saveSidebarOrder, sidebarOrderStored } from "./sidebarStore";
import * as store from "./store";
import { useCategoryActions } from "./useCategoryActions";
import { useProjectCreation } from "./useProjectCreation";
import { useTemplateActions } from "./useTemplateActions";

export type { CategoryDialogRequest, ConfirmAsk, CreateHost, CreateTab, NameDialogRequest } from "./createHost";

const EMPTY_LIST: store.CreateList = { categories: [], sidebarOrder: [] };

export function useCreateController(host: CreateHost) {
  const { language, activeCategory } = host;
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
  const [importNotice, setImportNotice] = useState("");

  const category = list.categories.find((c) => c.id === activeCategory) ?? null;
  const currentTemplate = category?.presets.find((p) => p.id === selectedTemplateId) ?? null;
  const treeInUse = host.createTab === "custom" ? workingTree : (currentTemplate?.folders ?? []);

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

  const backToTemplates = useCallback(() => {
    setWorkingTree([]);
    setSelectedFolderId(null);
    setEditingTemplateName("");
    hostRef.current.setCreateTab("presets");
    goToCategory(hostRef.current, hostRef.current.activeCategory, "presets");
  }, []);

  const startNewStructure = useCallback(() => {
    const active = hostRef.current.activeCategory;
    if (!active) return;
    setWorkingTree([]);
    setSelectedFolderId(null);
    setEditingTemplateName("");
    setImportNotice("");
    hostRef.current.setCreateTab("custom");
    goToCategory(hostRef.current, active, "custom");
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
    goToCategory(hostRef.current, activeCategory, "custom");
  };

  const handle: HostHandle = { host, hostRef };
  const lists: ListHandle = { listRef, setList };
  const work: WorkingStructure = {
    workingTree,
    setWorkingTree,
    selectedFolderId,
    setSelectedFolderId,
    selectedTemplateId,
    setSelectedTemplateId,
    editingTemplateName,
    setEditingTemplateName,
    setImportNotice,
  };
  const templates = useTemplateActions(handle, lists, work, currentTemplate, backToTemplates);
  const creation = useProjectCreation(handle, treeInUse);
  const categories = useCategoryActions(handle, lists);
  const { projectName, setProjectName, destination, setDestination, creating, creationProgress } = creation;

  return {
    list,
    setList,
    load,
    category,
    currentTemplate,
    treeInUse,
    projectFolderName: creation.projectFolderName,
    state: { workingTree, selectedFolderId, selectedTemplateId, editingTemplateName, projectName, destination, creating, creationProgress, importNotice },
    setProjectName,
    setDestination,
    setSelectedTemplateId,
    chooseDestination: creation.chooseDestination,
    requestProjectCreation: creation.requestProjectCreation,
    backToTemplates,
    startNewStructure,
    useTemplate,
    editTemplate,
    removeTemplate: templates.removeTemplate,
    reorderTemplates: templates.reorderTemplates,
    editor: templates.editor,
    categoryDialog: categories.categoryDialog,
    nameDialog: templates.nameDialog,
    confirmCategory: categories.confirmCategory,
    cancelCategory: categories.cancelCategory,
    confirmName: templates.confirmName,
    cancelName: templates.cancelName,
    sidebar: categories.sidebar,
    confirmRestoreDefaults: categories.confirmRestoreDefaults,
    injectCategories: categories.injectCategories,
    presetFirstStart: useMemo(
      () => (templateId: string, name: string, dest: string | null) => {
        setSelectedTemplateId(templateId);
        setProjectName(name);
        if (dest) setDestination(dest);
      },
      [setProjectName, setDestination],
    ),
  };
}

export type CreateController = ReturnType<typeof useCreateController>;
