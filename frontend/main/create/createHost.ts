// What the Create controller's parts share: the root's side (`CreateHost`), the dialogs'
// requests, the category routes and the handle on the Create list.
import type { Language, TranslateFn } from "../../appShell/i18n";
import type { ConfirmAsk } from "../kit/ConfirmDialog";
import type { ToastAction } from "../kit/Toast";
import type { FolderNode } from "../shared/folderNode";
import type * as store from "./store";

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

/** The host as rendered now, and the latest one for handlers that run later. */
export interface HostHandle {
  host: CreateHost;
  hostRef: { readonly current: CreateHost };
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

/** The Create list, read through a ref so that handlers see the latest one. */
export interface ListHandle {
  listRef: { readonly current: store.CreateList };
  setList: (next: store.CreateList) => void;
}

/** The editor's working tree and the template it may be editing. */
export interface WorkingStructure {
  workingTree: FolderNode[];
  setWorkingTree: (update: FolderNode[] | ((w: FolderNode[]) => FolderNode[])) => void;
  selectedFolderId: string | null;
  setSelectedFolderId: (update: string | null | ((s: string | null) => string | null)) => void;
  selectedTemplateId: string;
  setSelectedTemplateId: (id: string) => void;
  editingTemplateName: string;
  setEditingTemplateName: (name: string) => void;
  setImportNotice: (notice: string) => void;
}

export const categoryRoute = (id: string, tab: CreateTab) => `#/category/${id}?tab=${tab}`;

export function goToCategory(host: CreateHost, id: string | null, tab: CreateTab): void {
  if (id) host.navigateTo(categoryRoute(id, tab));
}

export function toastIfSaved(host: CreateHost, ok: boolean, key: string): void {
  if (ok) host.showToast(host.t(key));
}
