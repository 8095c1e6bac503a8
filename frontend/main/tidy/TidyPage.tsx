// The page of Tidy mode: the Tidy folders in the sidebar, the selected folder's templates and
// preview, the rule run with its stop and undo, the history, and the meeting point of the
// AI-assisted flow. It publishes its busy state for the root's mode switch, quit guard and
// update prompt. The root gives it the sidebar, the documents panel and whatever sits beside a
// folder's header.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { Language, TranslateFn } from "../../appShell";
import { ConfirmAskDialog } from "../kit/ConfirmDialog";
import { PageFrame } from "../kit/layout";
import { shortenHomePath } from "../shared/paths";
import { setRangerBusyHandle } from "../shared/busy";
import { useReminderBadgeCount, type DocumentsPanelProps } from "../library";
import { useAiFlow } from "./aiFlow";
import { getKnownDirs } from "./files";
import { FolderDialog, type FolderDialogState } from "./FolderDialog";
import { FolderView } from "./FolderView";
import * as ops from "./folderOps";
import { PageNotices, usePageNotices } from "./PageNotices";
import { useConfirm, useDocumentsTab } from "./pageHooks";
import { buildBusyHandle, isPageBusy, leaveDecision, selectDecision } from "./pageLogic";
import { displayName } from "./stores";
import { TemplateEditor } from "./TemplateEditor";
import { realTidyIo, type TidyIo } from "./tidyIo";
import type { TidyHistoryEntry, TidyTemplate } from "./types";
import { folderActions, useTidyFolders } from "./useTidyFolders";
import { useRuleRun } from "./useRuleRun";

/** The folder on show with its previewed template. */
export interface ShownFolder {
  categoryId: string;
  label: string;
  path: string;
  preset: TidyTemplate | null;
}

/** What the page gives the sidebar the root draws beside it. */
export interface TidySidebarProps {
  categories: { id: string; name: string; icon: string; color?: string; isCustom: boolean; isDeletable: boolean; description: string }[];
  sidebarOrder: readonly string[];
  activeCategory: string | null;
  variant: "ranger";
  activePage: string | null;
  t: TranslateFn;
  itemSubtitle: (item: { description?: string }) => string;
  onSelectCategory: (id: string) => void;
  onCreateCategory: () => void;
  onEditCategory: (id: string) => void;
  onDeleteCategory: (id: string) => void;
  onReorderSidebarOrder: (ids: string[]) => void;
  onStartAIMode?: () => void;
  documentsBadge: number;
  onOpenSettings: () => void;
}

export interface TidyPageProps {
  language: Language;
  t: TranslateFn;
  showDeleteConfirmation: boolean;
  /** "Don't ask again" on a removal: removals stop asking. */
  stopDeleteConfirmation: () => unknown;
  onOpenSettings: () => void;
  sidebarActivePage: string | null;
  renderSidebar: (props: TidySidebarProps) => ReactNode;
  /** The documents panel, shown in place of the content on a documents-open request. */
  renderDocuments: (props: DocumentsPanelProps) => ReactNode;
  /** Beside the shown folder's header; nothing when absent. */
  folderActions?: (folder: ShownFolder) => ReactNode;
  /** After a run that moved every file, for the folder and template that ran. */
  onCleanRun?: (folder: ShownFolder & { preset: TidyTemplate }) => void;
  /** Stand-ins for the outside world in tests. */
  io?: TidyIo;
}

export function TidyPage(props: TidyPageProps) {
  const { language, t, showDeleteConfirmation, onOpenSettings, sidebarActivePage, io = realTidyIo } = props;
  const notices = usePageNotices();
  const { showStatus, setResult } = notices;
  const folders = useTidyFolders(t, showStatus);
  const { state, setState, stateRef, history, historyList, selectFolderById } = folders;
  const [editor, setEditor] = useState<{ mode: "create" | "edit"; template: TidyTemplate | null } | null>(null);
  const [folderDialog, setFolderDialog] = useState<FolderDialogState | null>(null);
  const { confirm, setConfirm, confirmAction } = useConfirm(showDeleteConfirmation);
  const [documentsTab, setDocumentsTab] = useDocumentsTab();
  const reminderCount = useReminderBadgeCount();

  const confirmUndoRef = useRef<(entry: TidyHistoryEntry, then?: () => void) => void>(() => undefined);
  const ranRef = useRef<(ShownFolder & { preset: TidyTemplate }) | null>(null);
  const onCleanRunRef = useRef(props.onCleanRun);
  onCleanRunRef.current = props.onCleanRun;
  const afterCleanRun = useCallback(() => {
    const target = ranRef.current;
    if (target) onCleanRunRef.current?.(target);
  }, []);
  const rule = useRuleRun({
    io,
    history,
    language,
    t,
    showStatus,
    showResult: setResult,
    showUndoDone: () => notices.setUndoDone(true),
    confirmUndo: (entry) => confirmUndoRef.current(entry),
    onCleanRun: afterCleanRun,
  });

  const confirmTidyUndo = useCallback(
    (entry: TidyHistoryEntry, then?: () => void) => {
      if (isPageBusy(rule.flagsRef.current, flowRef.current) || entry.files.length === 0) return;
      confirmAction(
        "ranger-undo",
        {
          title: t("cfUndoTitle"),
          details: [t("cfUndoFiles", { n: entry.files.length }), t("cfUndoDirs")],
          confirmText: t("cfUndoOk"),
          cancelText: t("cfKeep"),
        },
        async () => {
          await rule.undo(entry);
          then?.();
        },
      );
    },
    [confirmAction, t, rule.undo],
  );
  confirmUndoRef.current = confirmTidyUndo;

  const flow = useAiFlow({
    t,
    language,
    io,
    history,
    historyList,
    selectedFolder: () => {
      const s = stateRef.current;
      const f = s.folders.find((x) => x.id === s.selectedFolderId);
      return f ? { id: f.id, path: ops.folderPathOf(f, s.known) } : null;
    },
    firstFolderId: () => stateRef.current.folders[0]?.id ?? null,
    selectFolder: selectFolderById,
    ruleBusy: () => rule.flagsRef.current.running || rule.flagsRef.current.undoing,
    undo: { running: rule.flags.undoing, percent: rule.progress },
    confirmAction,
    confirmLeave: (action) => askLeave("rgLeaveAIText", action),
    showStatus,
    showToast: (toast) => setResult(toast),
    rollBack: (entry) => rule.undo(entry, true),
    confirmUndo: confirmTidyUndo,
  });
  const flowRef = useRef(flow);
  flowRef.current = flow;
  const busy = isPageBusy(rule.flags, flow);

  // The busy handle, fresh on every render; none once the page is gone.
  useLayoutEffect(() => {
    setRangerBusyHandle(
      buildBusyHandle(rule.flags, flow, { leaveFlow: flow.leaveAiTidy, stopRunNow: rule.stopRunNow, stopOrganising: flow.stopOrganising }),
    );
  });
  useEffect(() => () => setRangerBusyHandle(null), []);

  const actions = folderActions({ folders, busy, language, t, showStatus, setConfirm, showDeleteConfirmation, stopDeleteConfirmation: props.stopDeleteConfirmation });
  const folder = state.folders.find((f) => f.id === state.selectedFolderId);
  const templates = folder?.presets ?? [];
  const previewed = templates.find((x) => x.id === state.selectedTemplateId) ?? null;
  const folderPath = folder ? ops.folderPathOf(folder, state.known) : "";
  const shown: ShownFolder | null = folder ? { categoryId: folder.id, label: displayName(folder.name, language), path: folderPath, preset: previewed } : null;
  ranRef.current = shown && previewed && folderPath ? { ...shown, preset: previewed } : null;

  // Asks before leaving the AI flow, then does what was asked.
  function askLeave(message: string, action: () => void, leaveFlow = false) {
    setConfirm({
      title: t("rgLeaveAITitle"),
      message: t(message),
      showDontAskAgain: false,
      onConfirm: () => {
        if (leaveFlow) flow.leaveAiTidy();
        setConfirm(null);
        action();
      },
    });
  }

  const runTidyTemplate = async () => {
    const s = stateRef.current;
    const f = s.folders.find((x) => x.id === s.selectedFolderId);
    const tpl = f?.presets.find((x) => x.id === s.selectedTemplateId);
    if (!f || !tpl) return showStatus(t("rgSelectTemplate"), "error");
    let path = ops.folderPathOf(f, s.known);
    if (f.isDefault && !path) {
      try {
        const known = await getKnownDirs();
        if (known) {
          const next = ops.refreshKnownDirs(stateRef.current, known);
          setState(next);
          path = ops.folderPathOf(f, known);
        }
      } catch {
        path = "";
      }
    }
    if (!path) return showStatus(t(f.isDefault ? "rgSystemFolderError" : "rgChooseFolderFirst"), "error");
    await rule.runTemplate({ folderName: displayName(f.name, language), templateName: displayName(tpl.name, language), path, template: tpl });
  };

  const confirmTidyRun = () => {
    if (busy || !folder || !previewed) return;
    confirmAction(
      "ranger-run",
      {
        title: t("cfRangerTitle", { folder: displayName(folder.name, language) }),
        details: [t("cfRangerModel", { preset: displayName(previewed.name, language) }), t("cfRangerMove"), t("cfSafe")],
        confirmText: t("cfRangerOk"),
      },
      runTidyTemplate,
    );
  };

  const guardPageLeave = (action: () => void) => {
    const decision = leaveDecision(rule.flagsRef.current, flow);
    if (decision === "go") return action();
    if (decision === "wait") return showStatus(t("rgWaitBusyPage"), "error");
    askLeave("rgLeaveAIText", action, true);
  };

  // Choosing a folder, or the AI flow, leaves the documents panel.
  const showFolder = (id: string) => {
    setDocumentsTab(null);
    selectFolderById(id);
  };
  const startAiFlow = flow.enterAiTidy
    ? () => {
        if (busy && !flow.on) return showStatus(t("rgWaitBusyPage"), "error");
        setDocumentsTab(null);
        flow.enterAiTidy?.();
      }
    : undefined;

  const onSelectFromSidebar = (id: string) => {
    const decision = selectDecision(state.folders.some((f) => f.id === id), rule.flagsRef.current, flow);
    if (decision === "ignore") return;
    if (decision === "select") return showFolder(id);
    if (decision === "leave-flow-then-select") {
      flow.leaveAiTidy();
      return showFolder(id);
    }
    askLeave(decision === "confirm-busy" ? "rgLeaveAIText" : "rgLeaveAIDoneText", () => showFolder(id), true);
  };

  return (
    <>
      {props.renderSidebar({
        categories: state.folders.map((f) => ({
          id: f.id,
          name: displayName(f.name, language),
          icon: f.icon,
          color: f.color,
          isCustom: !f.isDefault,
          isDeletable: !f.isDefault,
          description: ops.folderPathOf(f, state.known),
        })),
        sidebarOrder: state.sidebarOrder,
        activeCategory: flow.on ? null : state.selectedFolderId,
        variant: "ranger",
        activePage: sidebarActivePage ?? (documentsTab ? "documents" : null),
        t,
        itemSubtitle: (item) => (item.description ? shortenHomePath(item.description) : t("rangerLocationUndefined")),
        onSelectCategory: onSelectFromSidebar,
        onCreateCategory: () => !busy && setFolderDialog({ mode: "create" }),
        onEditCategory: (id) => !busy && !state.folders.find((f) => f.id === id)?.isDefault && setFolderDialog({ mode: "edit", id }),
        onDeleteCategory: actions.deleteFolder,
        onReorderSidebarOrder: (ids) => !busy && setState((s) => ops.reorderFolders(s, ids)),
        onStartAIMode: startAiFlow,
        documentsBadge: reminderCount,
        onOpenSettings: () => guardPageLeave(onOpenSettings),
      })}
      <PageFrame>
        {documentsTab ? (
          props.renderDocuments({
            t,
            lang: language,
            initialTab: documentsTab,
            onStartAI: () => (startAiFlow ? startAiFlow() : setDocumentsTab(null)),
            onClose: () => setDocumentsTab(null),
            showToast: showStatus,
          })
        ) : flow.on ? (
          flow.content
        ) : folder && shown ? (
          <FolderView
            folder={folder}
            folderPath={folderPath}
            templates={templates}
            previewed={previewed}
            language={language}
            t={t}
            busy={busy}
            run={rule.flags}
            progress={rule.progress}
            live={rule.live}
            history={historyList}
            onChooseLocation={() => void actions.chooseFolderLocation()}
            onSelectTemplate={(tpl) => !busy && setState((s) => ops.selectTemplate(s, tpl.id))}
            onNewTemplate={() => !busy && (state.initError ? showStatus(t("rangerInitError"), "error") : setEditor({ mode: "create", template: null }))}
            onEditTemplate={(tpl) => !busy && setEditor({ mode: "edit", template: tpl })}
            onDeleteTemplate={actions.deleteTemplate}
            onRun={confirmTidyRun}
            onStop={rule.requestStopRun}
            onUndo={(entry) => confirmTidyUndo(entry)}
            headerActions={props.folderActions?.(shown)}
          />
        ) : null}
      </PageFrame>

      {editor ? (
        <TemplateEditor
          mode={editor.mode}
          initialPreset={editor.template}
          currentLanguage={language}
          onCancel={() => setEditor(null)}
          onSave={(template) => {
            if (busy) return;
            const r = editor.mode === "edit" ? ops.updateTemplate(stateRef.current, template, Date.now()) : ops.addTemplate(stateRef.current, template, Date.now());
            folders.apply(r);
            setEditor(null);
          }}
        />
      ) : null}
      <FolderDialog open={folderDialog} folders={folders} busy={busy} language={language} t={t} pickFolder={actions.pickFolder} onClose={() => setFolderDialog(null)} />
      <ConfirmAskDialog ask={confirm} t={t} onCancel={() => setConfirm(null)} />
      <PageNotices notices={notices} t={t} />
    </>
  );
}
