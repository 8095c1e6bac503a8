// The AI-assisted tidy's screen: header with the stepper and the leave button, the screen of the
// stage, the main button and, after a run, the history. Thin: the controller decides.
import { useMemo } from "react";
import { Brain, ChevronDown, ChevronRight, FolderOpen } from "lucide-react";
import { Button, mergeClassNames, type Language, type TranslateFn } from "../../appShell";
import { AI_BUTTON_CLASS } from "../kit/constants";
import { FolderTree } from "../kit/FolderTree";
import { PageHeader, QuitButton } from "../kit/layout";
import { Stepper } from "../kit/Stepper";
import { TOAST_AVOID } from "../kit/toastPlace";
import { baseName } from "../../appShell/paths";
import { flowStep, mainButton } from "./aiFlowButton";
import { hasMoves, type AiFlowView as FlowState, type AiTidyFlow } from "./aiFlowController";
import { ContentReadingConsentDialog } from "./ContentReadingConsentDialog";
import { placeholderProposals, ProposalChoice, ProposalStats, proposalPurpose, StructureChoice, TidyOptionsPanel, ZoneEntriesPreview, ZoneStartPanel } from "./FlowPanels";
import { TidyHistory } from "./historyRows";
import { ProposalItemList } from "./ProposalItemList";
import { buildDestinationTree, buildProposalItems, countItemsByFolder, proposalStats } from "./review";
import { CollapsibleSection } from "./ReviewParts";
import type { TidyHistoryEntry } from "./types";

const PLACEHOLDER_FOLDERS = ["Images", "Documents", "Audio", "Vidéos", "Archives"];

export interface AiFlowScreenProps {
  flow: AiTidyFlow;
  s: FlowState;
  t: TranslateFn;
  language: Language;
  /** The whole page is busy (the flow, a rule run or an undo). */
  busy: boolean;
  undo: { running: boolean; percent: number };
  readingOn: boolean;
  history: readonly TidyHistoryEntry[];
  onLeave: () => void;
  onUndoEntry: (entry: TidyHistoryEntry) => void;
}

export function AiFlowScreen({ flow, s, t, language, busy, undo, readingOn, history, onLeave, onUndoEntry }: AiFlowScreenProps) {
  const applied = s.stage === "proposals" && !!s.lastExecutedActionId;
  const organizing = s.stage === "organizing";
  const reviewing = s.stage === "proposals" || organizing;
  const chosen = s.proposals.find((p) => p.id === s.selectedProposal) ?? null;
  const root = flow.targetRoot();
  const keep = useMemo(() => new Set(s.keepNameExts), [s.keepNameExts]);
  const rows = useMemo(
    () => (reviewing && chosen ? buildProposalItems(chosen.actions, root, s.overrides, keep) : null),
    [reviewing, chosen, root, s.overrides, keep],
  );
  const shown =
    s.stage === "structure" || reviewing
      ? s.structureChoice === "detected"
        ? s.detectedStructure
        : s.structureChoice === "choose" && s.chosenStructurePath
          ? { path: s.chosenStructurePath, folders: s.chosenStructureFolders }
          : null
      : null;
  const tree = useMemo(() => {
    if (!s.zonePath) return null;
    const name = (shown?.path && baseName(shown.path)) || baseName(s.zonePath) || t("folderSingular");
    const counts = rows ? countItemsByFolder(rows) : new Map<string, number>();
    const own = rows ? [...counts.keys()] : chosen ? chosen.folderStructure : s.proposals.length === 0 ? PLACEHOLDER_FOLDERS : [];
    return buildDestinationTree(name, [...new Set([...(shown?.folders ?? []), ...own])], counts);
  }, [s.zonePath, shown, rows, chosen, s.proposals.length, t]);
  const button = mainButton(s, busy, undo, t);
  const nothingToMove = s.proposals.length > 0 && !s.proposals.some(hasMoves);
  const boxHeight = applied ? "clamp(280px, calc(100vh - 303px), 734px)" : "clamp(280px, calc(100vh - 249px), 788px)";
  const treeView = tree ? <FolderTree folders={[tree]} onSelect={() => undefined} /> : null;

  const review = (
    <div className="grid h-full gap-4 lg:grid-cols-[minmax(260px,2fr)_3fr]">
      {applied || organizing ? null : (
        <div className={mergeClassNames("flex flex-col gap-3", busy && "pointer-events-none opacity-60")}>
          <h3 className="text-sm font-semibold">{t("rgStepProposal")}</h3>
          {nothingToMove ? <p className="text-xs text-muted-foreground">{t("rgNothingToMove")}</p> : null}
          <ProposalChoice
            proposals={s.proposals.length > 0 ? s.proposals.map((p) => ({ id: p.id, name: p.name })) : placeholderProposals(t)}
            selectedId={s.selectedProposal}
            onSelect={flow.selectProposal}
            purpose={(id) => proposalPurpose(id, t, readingOn)}
            busy={busy}
          />
          <button
            type="button"
            aria-expanded={s.optionsOpen}
            onClick={() => flow.setOptionsOpen(!s.optionsOpen)}
            className="flex w-full items-center justify-between rounded-lg border border-border px-3 py-2 text-sm font-medium hover:bg-secondary"
          >
            {t("rgOptTitle")}
            {s.optionsOpen ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" />}
          </button>
          {s.optionsOpen ? (
            <TidyOptionsPanel options={s.options} onChange={flow.updateTidyOptions} renamingAvailable={s.selectedProposal !== "simple"} disabled={busy} hideTitle t={t} />
          ) : null}
        </div>
      )}
      <div className="flex min-w-0 flex-col gap-3">
        {rows && rows.length > 0 && s.stage === "proposals" && !applied && !undo.running ? (
          <>
            <ProposalStats stats={proposalStats(rows)} t={t} />
            <CollapsibleSection title={t("rvTreeTitle")}>{treeView}</CollapsibleSection>
            <CollapsibleSection title={t("rvFilesTitle", { n: rows.filter((r) => !r.excluded).length })}>
              <ProposalItemList
                key={chosen?.id}
                items={rows}
                t={t}
                disabled={busy}
                keepNameExts={keep}
                onToggleExcluded={flow.toggleExcluded}
                onRename={flow.rename}
                onMove={flow.move}
                onToggleKeepExt={flow.toggleKeepExt}
              />
            </CollapsibleSection>
          </>
        ) : organizing || undo.running ? (
          <ZoneEntriesPreview entries={s.live.items} />
        ) : (
          treeView
        )}
      </div>
    </div>
  );

  return (
    <div className="flex flex-col gap-3" data-ai-stage={s.stage}>
      <PageHeader
        mode="sort"
        crumb={t("modeRanger")}
        icon={<Brain size={18} className="text-ai" aria-hidden="true" />}
        title={t("customizeAI")}
        subtitle={t("rgAssisted")}
        actions={
          <>
            <Stepper current={flowStep(s)} canGoBack={(n) => flow.canGoBackTo(n)} onGoBack={(n) => flow.goBackTo(n)} />
            <QuitButton label={t("rgQuit")} onClick={onLeave} />
          </>
        }
      />
      <div className="overflow-y-auto" style={{ height: boxHeight }}>
        {s.stage === "initial" || s.stage === "analyzing" ? (
          <ZoneStartPanel
            zonePath={s.zonePath || null}
            busy={busy}
            onChooseZone={() => void flow.pickZone()}
            profile={s.options.profile}
            ownCompany={s.options.ownCompany}
            onProfileChange={(change) => flow.updateTidyOptions({ ...s.options, ...change })}
            t={t}
          />
        ) : s.stage === "structure" ? (
          <StructureChoice
            choice={s.structureChoice}
            onChoice={flow.setStructureChoice}
            detectedFolders={s.detectedStructure?.folders ?? null}
            chosenPath={s.chosenStructurePath || null}
            onChooseStructure={() => void flow.pickReferenceFolder()}
            busy={busy}
            t={t}
          />
        ) : (
          review
        )}
      </div>
      <div className="flex items-center gap-2">
        {applied ? (
          <Button variant="outline" className="h-12" disabled={undo.running} onClick={() => flow.openFolder()}>
            <FolderOpen size={15} aria-hidden="true" />
            {t("rgOpenFolder")}
          </Button>
        ) : null}
        <button
          type="button"
          data-spotlight="ai-run"
          {...TOAST_AVOID}
          disabled={button.disabled}
          onClick={() => flow.mainAction()}
          className={mergeClassNames(AI_BUTTON_CLASS, "flex-1", button.waiting ? "cursor-progress" : "disabled:cursor-not-allowed disabled:opacity-60")}
        >
          {button.percent > 0 ? <span className="absolute inset-y-0 left-0 bg-white/20" style={{ width: `${button.percent}%` }} aria-hidden="true" /> : null}
          <span className="relative">{button.label}</span>
        </button>
      </div>
      {applied && history.length > 0 ? (
        <TidyHistory entries={history} busy={busy} language={language} t={t} onUndo={onUndoEntry} />
      ) : null}
      <ContentReadingConsentDialog
        isOpen={s.consentOpen}
        t={t}
        onKeep={() => flow.answerConsent("on")}
        onDisable={() => flow.answerConsent("off")}
        onCancel={() => flow.answerConsent(null)}
      />
    </div>
  );
}
