// The Create categories: the category dialog, deletion with its confirmation, the restore of
// the built-in templates and the categories that AI Create or the first start inject.
import { useCallback, useState } from "react";
import { categoryRoute, goToCategory, toastIfSaved, type CategoryDialogRequest, type HostHandle, type ListHandle } from "./createHost";
import type { CreateCategory } from "./model";
import * as store from "./store";

export function useCategoryActions({ host, hostRef }: HostHandle, { listRef, setList }: ListHandle) {
  const { t } = host;
  const [categoryDialog, setCategoryDialog] = useState<CategoryDialogRequest>({ isOpen: false, mode: "create", categoryId: null });

  const confirmCategory = (name: string, icon: string, color: string) => {
    const h = hostRef.current;
    if (categoryDialog.mode === "edit" && categoryDialog.categoryId) {
      setList(store.updateCreateCategory(listRef.current, categoryDialog.categoryId, name, icon, color).list);
    } else {
      const outcome = store.addCreateCategory(listRef.current, h.loaded, name, icon, color);
      setList(outcome.list);
      h.setActiveCategory(outcome.id);
      h.setCreateTab("custom");
      goToCategory(hostRef.current, outcome.id, "custom");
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
        if (next) goToCategory(hostRef.current, next, outcome.list.categories.find((c) => c.id === next)?.presets.length ? "presets" : "custom");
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
        toastIfSaved(hostRef.current, outcome.ok, "defaultsRestored");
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
    [hostRef, listRef, setList],
  );

  return {
    categoryDialog,
    confirmCategory,
    cancelCategory: () => setCategoryDialog((d) => ({ ...d, isOpen: false })),
    sidebar: {
      onCreateCategory: () => setCategoryDialog({ isOpen: true, mode: "create", categoryId: null }),
      onEditCategory: (id: string) => setCategoryDialog({ isOpen: true, mode: "edit", categoryId: id }),
      onDeleteCategory: deleteCategory,
      onReorderSidebarOrder: (ids: string[]) => setList({ ...listRef.current, sidebarOrder: ids }),
    },
    confirmRestoreDefaults,
    injectCategories,
  };
}
