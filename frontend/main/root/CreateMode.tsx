// Create mode as the root shows it: the categories' sidebar beside the Create page, or the AI
// Create page while the page mode is not "normal"; and Create's category and name dialogs.
import type { Language, TranslateFn } from "../../appShell";
import { callAI } from "../ai/aiClient";
import { AICreatePage } from "./lazyAreas";
import { CreatePage } from "../create/CreatePage";
import type { CreateCategory } from "../create/model";
import { NameDialog } from "../create/NameDialog";
import type { InjectMode } from "../create/store";
import type { CreateController } from "../create/useCreateController";
import { CategoryDialog } from "../kit/CategoryDialog";
import { DEFAULT_CATEGORY_COLOR, DEFAULT_CATEGORY_ICON } from "../kit/constants";
import { PageFrame } from "../kit/layout";
import type { CreateTab, PageMode } from "./routes";
import { Sidebar } from "./sidebar/Sidebar";

interface CreateModeProps {
  create: CreateController;
  activeCategory: string | null;
  createTab: CreateTab;
  pageMode: PageMode;
  settingsOpen: boolean;
  language: Language;
  t: TranslateFn;
  navigateTo: (route: string) => void;
  onSelectCategory: (id: string) => void;
  onOpenSettings: () => void;
  onInjectFromAI: (given: CreateCategory[], mode: InjectMode) => void;
  onCloseAICreate: () => void;
}

export function CreateMode(p: CreateModeProps) {
  const { create, t } = p;
  const categories = create.list.categories;
  return (
    <>
      <Sidebar
        categories={categories}
        sidebarOrder={create.list.sidebarOrder}
        activeCategory={p.activeCategory}
        variant="structurer"
        activePage={p.settingsOpen ? "settings" : null}
        t={t}
        onSelectCategory={p.onSelectCategory}
        onEditCategory={create.sidebar.onEditCategory}
        onDeleteCategory={create.sidebar.onDeleteCategory}
        onCreateCategory={create.sidebar.onCreateCategory}
        onReorderSidebarOrder={create.sidebar.onReorderSidebarOrder}
        onStartAIMode={() => p.navigateTo("#/ai")}
        onOpenSettings={p.onOpenSettings}
      />
      {/* The AI Create page takes the frame while pageMode is not "normal". */}
      <PageFrame>
        {p.pageMode === "normal" ? (
          <CreatePage create={create} createTab={p.createTab} language={p.language} t={t} />
        ) : (
          <AICreatePage callAI={callAI} existingCategories={categories} onInject={p.onInjectFromAI} onClose={p.onCloseAICreate} />
        )}
      </PageFrame>
    </>
  );
}

export function CreateDialogs({ create, t }: { create: CreateController; t: TranslateFn }) {
  const edited = create.categoryDialog.mode === "edit" ? create.list.categories.find((c) => c.id === create.categoryDialog.categoryId) : undefined;
  const editedCategoryFields = edited
    ? { initialName: edited.name, initialIcon: edited.icon, initialColor: edited.color ?? DEFAULT_CATEGORY_COLOR }
    : { initialName: "", initialIcon: DEFAULT_CATEGORY_ICON, initialColor: DEFAULT_CATEGORY_COLOR };
  return (
    <>
      <CategoryDialog
        isOpen={create.categoryDialog.isOpen}
        title={t(create.categoryDialog.mode === "edit" ? "editCategory" : "newCategory")}
        {...editedCategoryFields}
        onConfirm={create.confirmCategory}
        onCancel={create.cancelCategory}
      />
      <NameDialog
        isOpen={create.nameDialog.isOpen}
        title={t(create.nameDialog.mode === "rename" ? "renameTemplate" : "presetName")}
        confirmLabel={t(create.nameDialog.mode === "rename" ? "rename" : "create")}
        cancelLabel={t("cancel")}
        initialName={create.nameDialog.initialName}
        onConfirm={create.confirmName}
        onCancel={create.cancelName}
      />
    </>
  );
}
