// The proposal's right panel: the three counters and the selected template's folder tree.
import { FolderPlus, Loader2, Plus } from "lucide-react";
import { Button, useLocale } from "../../appShell";
import { FolderTree } from "../kit/FolderTree";
import type { AICreateState } from "./useAICreate";

function Counter({ value, label }: { value: number; label: string }) {
  return (
    <div className="flex-1 rounded-xl border border-border px-3 py-2">
      <div className="text-lg font-semibold text-foreground">{value}</div>
      <div className="text-2xs text-muted-foreground">{label}</div>
    </div>
  );
}

function Pending({ text }: { text: string }) {
  return (
    <p className="flex items-center gap-2 py-6 text-xs text-muted-foreground">
      <Loader2 size={14} className="animate-spin text-ai" aria-hidden="true" />
      {text}
    </p>
  );
}

export function ProposalDetail({ ai }: { ai: AICreateState }) {
  const { t } = useLocale();
  const shown = ai.selected;
  return (
    <section className="relative flex min-h-0 flex-col gap-3 rounded-2xl border border-border p-3">
      <div className="flex gap-2">
        <Counter value={ai.counts.categories} label={t("aiKpiCategories")} />
        <Counter value={ai.counts.templates} label={t("aiKpiTemplates")} />
        <Counter value={ai.counts.folders} label={t("aiKpiFolders")} />
      </div>
      {shown ? (
        <div className="flex min-h-0 flex-1 flex-col gap-2">
          <div className="flex flex-wrap items-end justify-between gap-2">
            <div className="min-w-0">
              <div className="truncate text-2xs text-muted-foreground">{shown.category.name}</div>
              <div className="truncate text-sm font-semibold text-foreground">{shown.template.name}</div>
            </div>
            <div className="flex gap-1.5">
              <Button variant="secondary" size="sm" onClick={ai.hand.addFolder}>
                <Plus size={14} aria-hidden="true" />
                {t("aiAddFolder")}
              </Button>
              <Button variant="secondary" size="sm" disabled={!ai.selectedFolder} onClick={ai.hand.addSubfolder}>
                <FolderPlus size={14} aria-hidden="true" />
                {t("aiAddSubfolder")}
              </Button>
            </div>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto">
            {shown.template.folders.length > 0 ? (
              <FolderTree
                key={shown.template.id}
                folders={shown.template.folders}
                selectedId={ai.selectedFolder}
                onSelect={ai.hand.selectFolder}
                onRename={ai.hand.renameFolder}
                onDelete={ai.hand.deleteFolder}
              />
            ) : ai.busy === "generate" ? (
              <Pending text={t("aiTemplatePending")} />
            ) : (
              <p className="py-6 text-xs text-muted-foreground">{t("aiEmptyTemplate")}</p>
            )}
          </div>
          <p className="text-2xs text-muted-foreground">{t("aiEditHint")}</p>
        </div>
      ) : (
        <p className="py-6 text-center text-xs text-muted-foreground">{t("aiNoneSelected")}</p>
      )}
      {ai.busy === "refine" ? (
        <div className="absolute inset-0 flex items-center justify-center rounded-2xl bg-card/80 backdrop-blur-[1px]">
          <Pending text={t("aiRefining")} />
        </div>
      ) : null}
    </section>
  );
}
