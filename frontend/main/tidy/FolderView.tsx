// The selected Tidy folder: header, its templates, the preview of the chosen one (or the live
// list while a run or undo moves files), the run button and the history.
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Archive, Code, FileText, Folder, FolderOpen, LayoutGrid, Pencil, Plus, Square } from "lucide-react";
import { Button, mergeClassNames, type Language, type TranslateFn } from "../../appShell";
import { CheckedNotes } from "../kit/CheckedNotes";
import { DeleteButton } from "../kit/DeleteButton";
import { PageHeader, StickyAction } from "../kit/layout";
import { TOAST_AVOID } from "../kit/toastPlace";
import { shortenHomePath } from "../shared/paths";
import { TidyHistory } from "./historyRows";
import { RuleTreePreview } from "./RuleTreePreview";
import { displayName } from "./stores";
import { templateSummary } from "./rules";
import type { RunFlags } from "./pageLogic";
import type { TidyFolder, TidyHistoryEntry, TidyTemplate } from "./types";
import { LIVE_LIST_LIMIT, type LiveList } from "./useRuleRun";

const HEADER_ICONS: Record<string, typeof Folder> = { Archive, Grid: LayoutGrid, FileText, Folder, Code };

export interface FolderViewProps {
  folder: TidyFolder;
  folderPath: string;
  templates: TidyTemplate[];
  previewed: TidyTemplate | null;
  language: Language;
  t: TranslateFn;
  busy: boolean;
  run: RunFlags;
  progress: number;
  live: LiveList;
  history: readonly TidyHistoryEntry[];
  headerActions?: ReactNode;
  onChooseLocation: () => void;
  onSelectTemplate: (t: TidyTemplate) => void;
  onNewTemplate: () => void;
  onEditTemplate: (t: TidyTemplate) => void;
  onDeleteTemplate: (t: TidyTemplate) => void;
  onRun: () => void;
  onStop: () => void;
  onUndo: (entry: TidyHistoryEntry) => void;
}

export function FolderView(p: FolderViewProps) {
  const { folder, previewed, t, language, busy, run } = p;
  const Icon = HEADER_ICONS[folder.icon];
  const previewBox = useRef<HTMLDivElement>(null);
  const [previewHeight, setPreviewHeight] = useState<number | null>(null);
  const [hover, setHover] = useState(false);

  // The live list takes exactly the preview's place: its height is measured while idle.
  useLayoutEffect(() => {
    const box = previewBox.current;
    if (!box || busy) return;
    setPreviewHeight(box.offsetHeight || null);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setPreviewHeight(box.offsetHeight || null));
    observer.observe(box);
    return () => observer.disconnect();
  }, [busy, previewed, language]);

  const subtitle = folder.isDefault ? p.folderPath : p.folderPath || t("rangerLocationUndefined");
  const runLabel = run.running
    ? run.stopping
      ? t("rgStopping")
      : hover
        ? t("rgStopRun")
        : t("rgInProgressPct", { pct: p.progress })
    : run.undoing
      ? t("rgUndoingPct", { pct: p.progress })
      : t("rgRun");

  return (
    <div className="flex min-h-[420px] flex-col gap-3" style={{ minHeight: "max(420px, calc(100vh - 154px))" }}>
      <PageHeader
        mode="sort"
        crumb={t("modeRanger")}
        icon={Icon ? <Icon size={18} className="text-mode-sort" aria-hidden="true" /> : undefined}
        title={displayName(folder.name, language)}
        subtitle={subtitle || undefined}
        subtitleClassName="font-mono break-all"
        actions={
          <>
            {p.headerActions}
            {!folder.isDefault ? (
              <Button variant="outline" size="sm" disabled={busy} onClick={p.onChooseLocation}>
                <FolderOpen size={14} aria-hidden="true" />
                {t("rangerChooseLocation")}
              </Button>
            ) : null}
          </>
        }
      />
      <div className="grid gap-4 rounded-xl border border-border bg-card p-4 md:grid-cols-[260px_1fr]">
        <div data-tour="ranger-presets" className={mergeClassNames("flex flex-col gap-2", busy && "pointer-events-none opacity-70")}>
          <h2 className="text-xs font-semibold text-muted-foreground uppercase">{t("presets")}</h2>
          {p.templates.map((template) => {
            const active = previewed?.id === template.id;
            const own = !template.isDefault;
            return (
              <div key={template.id} className="relative">
                <button
                  type="button"
                  aria-pressed={active}
                  disabled={busy}
                  onClick={() => p.onSelectTemplate(template)}
                  className={mergeClassNames(
                    "flex w-full flex-col items-start gap-0.5 rounded-lg border px-3 py-2 pr-16 text-left",
                    active ? "border-mode-sort bg-mode-sort/10" : "border-border hover:bg-secondary",
                  )}
                >
                  <span className={mergeClassNames("text-sm", active ? "font-semibold" : "font-medium")}>
                    {displayName(template.name, language)}
                    {template.isDefault ? (
                      <span className="ml-2 rounded-full bg-secondary px-1.5 py-px text-2xs font-normal text-muted-foreground">{t("welcomeRecommended")}</span>
                    ) : null}
                  </span>
                  <span className="text-2xs text-muted-foreground">{templateSummary(template, language)}</span>
                </button>
                {own ? (
                  <div className="absolute top-1.5 right-1.5 flex gap-0.5">
                    <Button variant="ghost" size="icon" className="h-7 w-7" title={t("edit")} aria-label={t("edit")} disabled={busy} onClick={() => p.onEditTemplate(template)}>
                      <Pencil size={13} aria-hidden="true" />
                    </Button>
                    <DeleteButton size="sm" title={t("delete")} disabled={busy} onClick={() => p.onDeleteTemplate(template)} />
                  </div>
                ) : null}
              </div>
            );
          })}
          <button
            type="button"
            disabled={busy}
            onClick={p.onNewTemplate}
            className="flex items-center justify-center gap-1.5 rounded-lg border border-dashed border-border px-3 py-2 text-xs text-muted-foreground hover:text-foreground"
          >
            <Plus size={13} aria-hidden="true" />
            {t("rangerNewPreset")}
          </button>
        </div>
        <div className="min-w-0">
          {busy ? (
            <LiveItems title={t(run.undoing ? "rgUndoing" : "rgInProgress")} live={p.live} height={previewHeight} t={t} />
          ) : previewed ? (
            <div className="flex flex-col gap-2">
              <h2 className="text-xs font-semibold text-muted-foreground uppercase">{t("preview")}</h2>
              <div ref={previewBox} data-tour="ranger-preview" className="flex flex-col gap-2 rounded-lg border border-border bg-background p-3">
                {previewed.destinationRoot ? (
                  <p className="text-xs text-muted-foreground">{t("rgDestRootPreview", { path: shortenHomePath(previewed.destinationRoot) })}</p>
                ) : null}
                {previewed.masterFolder ? (
                  <>
                    <p className="flex items-center gap-1.5 text-sm font-medium">
                      <Folder size={14} className="text-mode-sort" aria-hidden="true" />
                      {previewed.masterFolder}/
                    </p>
                    <div className="pl-5">
                      <RuleTreePreview rules={previewed.rules} />
                    </div>
                  </>
                ) : (
                  <RuleTreePreview rules={previewed.rules} />
                )}
              </div>
              <CheckedNotes
                notes={["rgInfoNoDelete", "rgInfoUndo", "rgOthersShort", ...(previewed.rules.some((r) => r.dateMode) ? ["rgDateShort"] : [])].map((key) => t(key))}
                className="text-2xs"
              />
            </div>
          ) : (
            <div className="flex flex-col gap-2">
              <h2 className="text-xs font-semibold text-muted-foreground uppercase">{t("preview")}</h2>
              <p className="text-sm text-muted-foreground">{t("rgSelectOrCreate")}</p>
            </div>
          )}
        </div>
      </div>
      <StickyAction>
        <button
          type="button"
          data-spotlight="ranger-run"
          {...TOAST_AVOID}
          title={run.running && !run.stopping ? t("rgStopRunHint") : undefined}
          disabled={(busy && !run.running) || run.stopping || !previewed}
          onClick={run.running ? p.onStop : p.onRun}
          onMouseEnter={() => setHover(true)}
          onMouseLeave={() => setHover(false)}
          onFocus={() => setHover(true)}
          onBlur={() => setHover(false)}
          className={mergeClassNames(
            // While a run or an undo works the label says what it does: no dimming then.
            "relative flex h-12 w-full items-center justify-center gap-2 overflow-hidden rounded-xl bg-cta text-sm font-semibold text-cta-foreground",
            busy ? "disabled:cursor-progress" : "disabled:opacity-60",
            // While it fills, the track keeps its colour under the pointer so the fill stays apart from it.
            !busy && "hover:bg-cta-hover",
          )}
        >
          {busy ? <span data-run-progress className="absolute inset-y-0 left-0 bg-cta-progress transition-[width]" style={{ width: `${p.progress}%` }} aria-hidden="true" /> : null}
          <span className="relative flex items-center gap-2">
            {run.running && !run.stopping && hover ? <Square size={14} aria-hidden="true" /> : null}
            {runLabel}
          </span>
        </button>
      </StickyAction>
      <TidyHistory entries={p.history} busy={busy} language={language} t={t} onUndo={p.onUndo} />
    </div>
  );
}

function LiveItems({ title, live, height, t }: { title: string; live: LiveList; height: number | null; t: TranslateFn }) {
  const shown = live.items.slice(0, LIVE_LIST_LIMIT);
  const rest = live.items.length - shown.length + (live.more ?? 0);
  return (
    <div className="flex flex-col gap-2">
      <h2 className="text-xs font-semibold text-muted-foreground uppercase">{title}</h2>
      <div
        data-testid="live-list"
        className="grid grid-cols-[repeat(auto-fill,minmax(150px,1fr))] content-start gap-1.5 overflow-hidden rounded-lg border border-border bg-background p-3"
        style={height ? { height } : undefined}
      >
        {shown.map((item) => (
          <div key={item.path} className="flex min-w-0 items-center gap-1.5 text-xs text-muted-foreground">
            {item.isDir ? <Folder size={13} className="shrink-0" aria-hidden="true" /> : <FileText size={13} className="shrink-0" aria-hidden="true" />}
            <span className="truncate">{item.name}</span>
          </div>
        ))}
        {rest > 0 ? <div className="text-xs text-muted-foreground">{t("rgLiveMore", { n: rest })}</div> : null}
        {shown.length === 0 && live.total > 0 ? <div className="text-xs text-muted-foreground">...</div> : null}
      </div>
    </div>
  );
}
