// The Create page: the category's header, project name and destination, the template grid or
// the structure editor, what will be made, the Create button and the history.
import { ChevronLeft, Folder } from "lucide-react";
import { Button, mergeClassNames, type Language, type TranslateFn } from "../../appShell";
import { CARD_CLASS } from "../kit/constants";
import { PageHeader, StickyAction } from "../kit/layout";
import { TextInput } from "../kit/TextInput";
import { TOAST_AVOID } from "../kit/toastPlace";
import { shortenHomePath } from "../shared/paths";
import { categoryDisplayDescription, categoryDisplayName } from "./catalogue";
import { categoryIcon, CATEGORY_ICON_SIZE } from "./categoryIcons";
import { CreateHistoryPanel } from "./CreateHistoryPanel";
import { FolderTreeEditor } from "./FolderTreeEditor";
import { createButtonDisabled, createSummary } from "./project";
import { TemplateGrid } from "./TemplateGrid";
import type { CreateController, CreateTab } from "./useCreateController";

export interface CreatePageProps {
  create: CreateController;
  createTab: CreateTab;
  language: Language;
  t: TranslateFn;
}

export function CreatePage({ create, createTab, language, t }: CreatePageProps) {
  const { category, state } = create;
  const Icon = category ? categoryIcon(category.icon) : null;
  const custom = createTab !== "presets";
  const summary = createSummary(create.treeInUse, create.projectFolderName, state.destination, t);
  const disabled = createButtonDisabled(state.creating, create.projectFolderName, state.destination, create.treeInUse);

  return (
    <div className="flex min-h-full flex-col gap-3">
      <div className="flex min-h-[max(420px,calc(100vh-154px))] flex-col gap-3">
        <PageHeader
          mode="create"
          crumb={t("modeStructurer")}
          icon={Icon ? <Icon size={CATEGORY_ICON_SIZE} className="shrink-0 text-primary" aria-hidden="true" /> : undefined}
          title={category ? categoryDisplayName(category, t) : t("appName")}
          subtitle={(category && (categoryDisplayDescription(category, t) || category.description)) || t("defaultDesc")}
          subtitleClassName="[@media(max-height:720px)]:hidden"
        />
        <div className={mergeClassNames(CARD_CLASS, "flex min-h-0 flex-1 flex-col gap-4 [@media(max-height:720px)]:gap-2 [@media(max-height:720px)]:p-3")}>
          <div data-tour="create-project" className="grid gap-3 md:grid-cols-2">
            <label className="flex flex-col gap-1.5">
              <span className="text-xs font-medium text-foreground">{t("projectName")}</span>
              <TextInput
                id="vantry-project-name"
                value={state.projectName}
                placeholder={t("projectNamePlaceholder")}
                onChange={(e) => create.setProjectName(e.target.value)}
              />
            </label>
            <div className="flex flex-col gap-1.5">
              <span className="text-xs font-medium text-foreground">{t("destination")}</span>
              <button
                type="button"
                title={state.destination || t("selectFolder")}
                onClick={() => void create.chooseDestination()}
                className="flex h-9 items-center gap-2 rounded-lg border border-border bg-card px-3 text-left text-sm hover:border-border-strong hover:bg-secondary"
              >
                <Folder size={15} className="shrink-0 text-muted-foreground" aria-hidden="true" />
                <span className={mergeClassNames("min-w-0 flex-1 truncate", state.destination ? "text-foreground" : "text-subtle")}>
                  {state.destination ? shortenHomePath(state.destination) : t("selectFolder")}
                </span>
                {state.destination ? <span className="shrink-0 text-2xs text-primary">{t("createChangeFolder")}</span> : null}
              </button>
            </div>
          </div>
          <div className="border-t border-border" />
          <div className="flex min-h-0 flex-1 flex-col gap-2">
            <div className="flex min-h-8 items-center gap-2">
              {custom ? (
                <>
                  <Button variant="ghost" size="xs" onClick={create.backToTemplates}>
                    <ChevronLeft size={14} aria-hidden="true" />
                    {t("onbBack")}
                  </Button>
                  <h2 className="truncate text-sm font-semibold text-foreground">
                    {state.editingTemplateName ? t("editStructureTitle", { name: state.editingTemplateName }) : t("newStructure")}
                  </h2>
                </>
              ) : (
                <h2 className="text-sm font-semibold text-foreground">{t("projectStructure")}</h2>
              )}
            </div>
            {custom ? (
              <FolderTreeEditor
                folders={state.workingTree}
                selectedFolderId={state.selectedFolderId}
                editingPresetName={state.editingTemplateName}
                t={t}
                onAddRoot={create.editor.addRoot}
                onAddSubfolder={create.editor.addSubfolder}
                onSelectFolder={create.editor.selectFolder}
                onRenameFolder={create.editor.renameFolder}
                onDeleteFolder={create.editor.deleteFolder}
                onReset={create.editor.reset}
                onSave={create.editor.save}
                onRenamePreset={create.editor.renamePreset}
                onImportPath={create.editor.importPath}
                notice={state.importNotice}
              />
            ) : (
              <TemplateGrid
                presets={category?.presets ?? []}
                selectedPresetId={state.selectedTemplateId}
                language={language}
                t={t}
                onSelectPreset={create.setSelectedTemplateId}
                onEditPreset={create.editTemplate}
                onDeletePreset={create.removeTemplate}
                onUsePreset={create.useTemplate}
                onReorderPresets={create.reorderTemplates}
                onNewStructure={create.startNewStructure}
              />
            )}
            <p data-testid="create-summary" className="flex min-w-0 items-center gap-1.5 text-xs text-muted-foreground">
              <Folder size={13} className="shrink-0" aria-hidden="true" />
              {summary.main ? <span className="shrink-0 font-medium text-foreground">{summary.main}</span> : null}
              {summary.main ? <span aria-hidden="true">·</span> : null}
              <span className="min-w-0 truncate">{summary.tail}</span>
            </p>
          </div>
        </div>
        <StickyAction>
          <button
            type="button"
            data-spotlight="create-run"
            {...TOAST_AVOID}
            disabled={disabled}
            onClick={create.requestProjectCreation}
            className={mergeClassNames(
              "relative h-12 w-full overflow-hidden rounded-xl bg-cta text-sm font-semibold text-cta-foreground transition-colors hover:bg-cta-hover",
              // While creating the button keeps its colour so the progress fill reads.
              state.creating ? "cursor-progress" : "disabled:cursor-not-allowed disabled:opacity-50",
            )}
          >
            {state.creating ? (
              <span
                className="absolute inset-y-0 left-0 bg-cta-progress transition-[width] duration-300"
                style={{ width: `${state.creationProgress}%` }}
                aria-hidden="true"
              />
            ) : null}
            <span className="relative">{state.creating ? `${t("creating")} ${state.creationProgress}${language === "fr" ? "\u00a0" : ""}%` : t("createStructure")}</span>
          </button>
        </StickyAction>
      </div>
      <CreateHistoryPanel className="mt-auto" />
    </div>
  );
}
