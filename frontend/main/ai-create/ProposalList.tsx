// The proposal's left panel: categories and template cards with their hand edits, the model's
// last message or the error, and the refine input with what is left of the refines.
import { ArrowUp, Loader2, Pencil, RotateCcw, Sparkles } from "lucide-react";
import { Button, mergeClassNames, useLocale } from "../../appShell";
import { categoryIcon } from "../create";
import { DeleteButton } from "../kit/DeleteButton";
import { InlineName } from "./InlineName";
import { AI_REFINE_LIMIT, countFolders, type AIStructureCategory, type AIStructureTemplate } from "./model";
import type { AICreateState } from "./useAICreate";

function RowActions({ hidden, disabled, onRename, onDelete }: { hidden: boolean; disabled: boolean; onRename: () => void; onDelete: () => void }) {
  const { t } = useLocale();
  if (hidden) return null;
  return (
    <span className="flex shrink-0 items-center opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100">
      <button
        type="button"
        title={t("rename")}
        aria-label={t("rename")}
        disabled={disabled}
        onClick={(e) => {
          e.stopPropagation();
          onRename();
        }}
        className="rounded-md p-1.5 text-muted-foreground hover:bg-secondary-hover hover:text-foreground disabled:pointer-events-none"
      >
        <Pencil size={12} aria-hidden="true" />
      </button>
      <DeleteButton
        size="sm"
        title={t("delete")}
        disabled={disabled}
        className="disabled:pointer-events-none"
        onClick={(e) => {
          e.stopPropagation();
          onDelete();
        }}
      />
    </span>
  );
}

function TemplateCard({ ai, category, template, locked }: { ai: AICreateState; category: AIStructureCategory; template: AIStructureTemplate; locked: boolean }) {
  const { t } = useLocale();
  const key = `t:${template.id}`;
  const renaming = ai.renaming === key;
  const selected = ai.selection?.templateId === template.id && ai.selection?.categoryId === category.id;
  const n = countFolders(template.folders);
  const summary =
    n === 0 && ai.busy === "generate" ? t("aiTemplatePending") : n <= 1 ? t("createSumFolderOne", { n }) : t("createSumFolderMany", { n });
  const body = (
    <span className="min-w-0 flex-1 text-left">
      <InlineName
        value={template.name}
        editing={renaming}
        onCommit={(name) => ai.hand.renameTemplate(category.id, template.id, name)}
        onCancel={() => ai.setRenaming(null)}
        className={mergeClassNames("text-xs", selected && "font-semibold")}
      />
      <span className="block truncate text-2xs text-muted-foreground">{summary}</span>
    </span>
  );
  const look = mergeClassNames(
    "group flex w-full items-center gap-2 rounded-lg border px-2.5 py-1.5",
    selected ? "border-ai/50 bg-ai/10" : "border-border hover:bg-secondary",
  );
  return (
    <li>
      {renaming ? (
        <div className={look}>{body}</div>
      ) : (
        <div className={look}>
          <button
            type="button"
            disabled={locked}
            aria-pressed={selected}
            onClick={() => ai.hand.selectTemplate(category.id, template.id)}
            className="flex min-w-0 flex-1 disabled:cursor-default"
          >
            {body}
          </button>
          <RowActions
            hidden={false}
            disabled={locked}
            onRename={() => ai.setRenaming(key)}
            onDelete={() => ai.hand.deleteTemplate(category.id, template.id)}
          />
        </div>
      )}
    </li>
  );
}

export function ProposalList({ ai }: { ai: AICreateState }) {
  const { t } = useLocale();
  // While a refine runs its answer replaces the proposal: edits made meanwhile would be lost.
  const locked = ai.busy === "refine";
  const none = ai.refinesLeft === 0;
  return (
    <section className="flex min-h-0 flex-col gap-3 rounded-2xl border border-border p-3">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-foreground">{t("aiProposalTitle")}</h2>
        <Button variant="ghost" size="xs" disabled={ai.busy !== null} onClick={ai.restart}>
          <RotateCcw size={12} aria-hidden="true" />
          {t("aiRestart")}
        </Button>
      </div>
      <ul className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto">
        {ai.proposal?.categories.map((category) => {
          const Icon = categoryIcon(category.icon);
          const key = `c:${category.id}`;
          return (
            <li key={category.id} className="flex flex-col gap-1.5">
              <div className="group flex items-center gap-1.5">
                <Icon size={14} className="shrink-0 text-ai" aria-hidden="true" />
                <span className="min-w-0 flex-1">
                  <InlineName
                    value={category.name}
                    editing={ai.renaming === key}
                    onCommit={(name) => ai.hand.renameCategory(category.id, name)}
                    onCancel={() => ai.setRenaming(null)}
                    className="text-xs font-bold"
                  />
                </span>
                <RowActions
                  hidden={ai.renaming === key}
                  disabled={locked}
                  onRename={() => ai.setRenaming(key)}
                  onDelete={() => ai.hand.deleteCategory(category.id)}
                />
              </div>
              <ul className="flex flex-col gap-1 pl-5">
                {category.templates.map((template) => (
                  <TemplateCard key={template.id} ai={ai} category={category} template={template} locked={locked} />
                ))}
              </ul>
            </li>
          );
        })}
      </ul>
      <div className="flex flex-col gap-1.5 border-t border-border pt-3">
        {none ? (
          <p className="flex gap-1.5 text-xs text-muted-foreground">
            <Sparkles size={12} className="mt-0.5 shrink-0 text-ai" aria-hidden="true" />
            {t("aiRefineLimit", { n: AI_REFINE_LIMIT })}
          </p>
        ) : ai.error ? (
          <p role="alert" className="line-clamp-3 text-xs text-destructive">
            {t(ai.error)}
          </p>
        ) : ai.message ? (
          <p className="flex gap-1.5 text-xs text-foreground">
            <Sparkles size={12} className="mt-0.5 shrink-0 text-ai" aria-hidden="true" />
            <span className="line-clamp-3">{ai.message}</span>
          </p>
        ) : null}
        <div className="flex items-center gap-1.5">
          <input
            value={ai.request}
            maxLength={300}
            disabled={ai.busy !== null || none}
            placeholder={t(none ? "aiRefineLimitPh" : "aiRefinePh")}
            aria-label={t("aiRefineLabel")}
            onChange={(e) => ai.setRequest(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                void ai.refine();
              }
            }}
            className="h-8 min-w-0 flex-1 rounded-lg border border-border bg-background px-2.5 text-xs text-foreground focus:border-ai/60 focus:outline-none disabled:opacity-60"
          />
          <button
            type="button"
            title={t("aiRefineLabel")}
            aria-label={t("aiRefineLabel")}
            disabled={!ai.request.trim() || ai.busy !== null || none}
            onClick={() => void ai.refine()}
            className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-ai text-white disabled:opacity-50"
          >
            {ai.busy === "refine" ? <Loader2 size={14} className="animate-spin" aria-hidden="true" /> : <ArrowUp size={14} aria-hidden="true" />}
          </button>
        </div>
        {ai.refinesLeft === 1 || ai.refinesLeft === 2 ? (
          <p className="text-2xs text-muted-foreground">
            {ai.refinesLeft === 1 ? t("aiRefineLeftOne") : t("aiRefineLeftMany", { n: ai.refinesLeft })}
          </p>
        ) : null}
      </div>
    </section>
  );
}
