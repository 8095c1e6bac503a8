// The page of Tidy mode: the Tidy folders in the sidebar, the selected folder's templates and
// preview, the rule run with its stop and undo, the history, and the meeting point of the
// AI-assisted flow. It publishes its busy state for the root's mode switch, quit guard and
// update prompt.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { makeId, type Language, type TranslateFn } from "../../appShell";
import * as dialog from "../../appShell/services/dialog";
import { ConfirmAskDialog, type ConfirmAsk } from "../kit/ConfirmDialog";
import { useOverlayTurn } from "../kit/overlayStack";
import { shouldConfirm, skipConfirmation } from "../kit/confirmStore";
import { PageFrame } from "../kit/layout";
import { Toast, type ToastAction } from "../kit/Toast";
import { shortenHomePath } from "../shared/paths";
import type { AppSettings } from "../root/settings";
import { CategoryDialog } from "../root/sidebar/CategoryDialog";
import { Sidebar } from "../root/sidebar/Sidebar";
import { useAiFlow, type ConfirmTexts } from "./aiFlow";
import { setRangerBusyHandle } from "../shared/busy";
import { getKnownDirs } from "./files";
import { FolderView } from "./FolderView";
import * as ops from "./folderOps";
import { HISTORY_EVENT } from "./history";
import { createHistoryHolder } from "./historyHolder";
import { buildBusyHandle, isPageBusy, leaveDecision, selectDecision } from "./pageLogic";
import { displayName, firstTidyState, reloadTidyFolders, type TidyFoldersState } from "./stores";
import { TemplateEditor } from "./TemplateEditor";
import { realTidyIo, type TidyIo } from "./tidyIo";
import type { TidyHistoryEntry, TidyTemplate } from "./types";
import { useRuleRun, type ResultToast } from "./useRuleRun";
import { AutoSortModeMenu } from "../autosort/AutoSortModeMenu";
import { AutoSortOfferDialog } from "../autosort/AutoSortOfferDialog";
import { markAutoSortOffered, saveAutoSortEntry, shouldOfferAutoSort } from "../autosort/config";
import { isAutoSortRuntimeStarted, useAutoSortRuntimeStarted } from "../autosort/runtime";
import { useReminderBadgeCount } from "../library/deadlines";
import { DocumentsPanel } from "../library/DocumentsPanel";
import { DOCUMENTS_OPEN_EVENT, takeDocumentsOpenRequest, type DocumentsTab } from "../library/openRequest";

const AUTO_SORT_OFFER_DELAY_MS = 1200;
interface OfferTarget {
  categoryId: string;
  label: string;
  path: string;
  preset: TidyTemplate;
}

export interface RangerPageProps {
  settings: AppSettings;
  language: Language;
  t: TranslateFn;
  onUpdateSettings: (settings: AppSettings) => unknown;
  onOpenSettings: () => void;
  sidebarActivePage: string | null;
  /** Stand-ins for the outside world in tests. */
  io?: TidyIo;
}

interface ConfirmState extends ConfirmAsk {
  message: string;
}

const STATUS_MS = 4000;
const RESULT_TOAST_MS = 20000;
const UNDO_TOAST_MS = 5000;

export function RangerPage({ settings, language, t, onUpdateSettings, onOpenSettings, sidebarActivePage, io = realTidyIo }: RangerPageProps) {
  const [state, setState] = useState<TidyFoldersState>(firstTidyState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const history = useMemo(createHistoryHolder, []);
  const historyList = useSyncExternalStore(history.subscribe, history.get, history.get);
  const [editor, setEditor] = useState<{ mode: "create" | "edit"; template: TidyTemplate | null } | null>(null);
  const [folderDialog, setFolderDialog] = useState<{ mode: "create" | "edit"; id?: string } | null>(null);
  const [confirm, setConfirm] = useState<ConfirmState | null>(null);
  const [status, setStatus] = useState<{ text: string; type: "success" | "error"; visible: boolean }>({ text: "", type: "success", visible: false });
  const [result, setResult] = useState<ResultToast | null>(null);
  const [undoDone, setUndoDone] = useState(false);
  // The documents panel shows in place of the page's content while one of its tabs is open.
  const [documentsTab, setDocumentsTab] = useState<DocumentsTab | null>(null);
  const reminderCount = useReminderBadgeCount();

  useEffect(() => {
    const pending = takeDocumentsOpenRequest();
    if (pending) setDocumentsTab(pending);
    const onOpen = (event: Event) => {
      takeDocumentsOpenRequest();
      setDocumentsTab((event as CustomEvent<DocumentsTab | undefined>).detail || "deadlines");
    };
    window.addEventListener(DOCUMENTS_OPEN_EVENT, onOpen);
    return () => window.removeEventListener(DOCUMENTS_OPEN_EVENT, onOpen);
  }, []);

  const showStatus = useCallback((text: string, type: "success" | "error" = "success") => {
    setStatus({ text, type, visible: true });
    setTimeout(() => setStatus((s) => ({ ...s, visible: false })), STATUS_MS);
  }, []);

  const confirmAction = useCallback(
    (id: string, texts: ConfirmTexts, action: () => void | Promise<void>) => {
      if (!shouldConfirm(id, settings.showDeleteConfirmation)) {
        void action();
        return;
      }
      setConfirm({
        ...texts,
        tone: texts.tone ?? "neutral",
        message: "",
        showDontAskAgain: true,
        onConfirm: (dontAsk) => {
          if (dontAsk) skipConfirmation(id);
          setConfirm(null);
          void action();
        },
      });
    },
    [settings.showDeleteConfirmation],
  );

  const confirmUndoRef = useRef<(entry: TidyHistoryEntry, then?: () => void) => void>(() => undefined);
  // After a clean rule run, auto-sort is offered once for the folder that ran, while it runs nowhere yet.
  const autoSortStarted = useAutoSortRuntimeStarted();
  const [offer, setOffer] = useState<OfferTarget | null>(null);
  // A due offer waits for every other dialog (the undo confirmation, an update prompt) to close.
  const offerShown = useOverlayTurn(offer !== null);
  const closeOffer = () => {
    markAutoSortOffered();
    setOffer(null);
  };
  const offerTarget = useRef<OfferTarget | null>(null);
  const offerAfterRun = useCallback(() => {
    const target = offerTarget.current;
    if (!target) return;
    setTimeout(() => {
      if (isAutoSortRuntimeStarted() && shouldOfferAutoSort(target.categoryId)) setOffer(target);
    }, AUTO_SORT_OFFER_DELAY_MS);
  }, []);
  const rule = useRuleRun({
    io,
    history,
    language,
    t,
    showStatus,
    showResult: setResult,
    showUndoDone: () => setUndoDone(true),
    confirmUndo: (entry) => confirmUndoRef.current(entry),
    onCleanRun: offerAfterRun,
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

  const selectFolderById = useCallback((id: string | null) => setState((s) => ops.selectFolder(s, id)), []);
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
    confirmLeave: (action) =>
      setConfirm({
        title: t("rgLeaveAITitle"),
        message: t("rgLeaveAIText"),
        showDontAskAgain: false,
        onConfirm: () => {
          setConfirm(null);
          action();
        },
      }),
    showStatus,
    showToast: (toast) => setResult(toast),
    rollBack: (entry) => rule.undo(entry, true),
    confirmUndo: confirmTidyUndo,
  });
  const flowRef = useRef(flow);
  flowRef.current = flow;
  const busy = isPageBusy(rule.flags, flow);

  // Mount: the stores with the known folders, the history (entries left running become
  // interrupted), and the history written by auto-sort.
  useEffect(() => {
    let alive = true;
    void reloadTidyFolders().then((loaded) => {
      if (!alive) return;
      setState(loaded);
      if (loaded.initError) showStatus(t("rangerInitError"), "error");
    });
    history.load(true);
    const onChanged = () => history.load(false);
    window.addEventListener(HISTORY_EVENT, onChanged);
    return () => {
      alive = false;
      window.removeEventListener(HISTORY_EVENT, onChanged);
    };
  }, []);

  // The busy handle, fresh on every render; none once the page is gone.
  useLayoutEffect(() => {
    setRangerBusyHandle(
      buildBusyHandle(rule.flags, flow, { leaveFlow: flow.leave, stopRunNow: rule.stopRunNow, stopOrganising: flow.stopOrganising }),
    );
  });
  useEffect(() => () => setRangerBusyHandle(null), []);

  const apply = (r: ops.OpResult) => {
    if (ops.isRefused(r)) showStatus(t("rangerInitError"), "error");
    else setState(r);
  };

  const folder = state.folders.find((f) => f.id === state.selectedFolderId);
  const templates = folder?.presets ?? [];
  const previewed = templates.find((x) => x.id === state.selectedTemplateId) ?? null;
  const folderPath = folder ? ops.folderPathOf(folder, state.known) : "";
  offerTarget.current =
    folder && previewed && folderPath ? { categoryId: folder.id, label: displayName(folder.name, language), path: folderPath, preset: previewed } : null;

  const pickFolder = async (): Promise<string | null> => {
    try {
      const picked = await dialog.open({ directory: true, multiple: false, title: t("rgPickOrganizeTitle") });
      return typeof picked === "string" ? picked : null;
    } catch {
      showStatus(t("rangerLocationError"), "error");
      return null;
    }
  };

  const chooseFolderLocation = async () => {
    if (!folder || folder.isDefault || busy) return;
    try {
      const picked = await dialog.open({ directory: true, multiple: false, title: t("rgPickOrganizeTitle") });
      if (typeof picked !== "string" || !picked) return;
      const r = ops.setFolderLocation(stateRef.current, folder.id, picked);
      apply(r);
      if (!ops.isRefused(r)) showStatus(t("rangerLocationSaved"));
    } catch (error) {
      console.error("Erreur sélection emplacement:", error);
      showStatus(t("rangerLocationError"), "error");
    }
  };

  const deleteFolder = (id: string) => {
    if (busy) return;
    const target = state.folders.find((f) => f.id === id);
    if (!target) return;
    const remove = () => apply(ops.deleteFolder(stateRef.current, id));
    if (!settings.showDeleteConfirmation && !target.isDefault) return remove();
    setConfirm({
      title: t("rgDeleteFolderTitle"),
      message: t("rgDeleteFolderText", { name: displayName(target.name, language) }),
      tone: "danger",
      showDontAskAgain: !target.isDefault,
      onConfirm: async (dontAsk) => {
        if (dontAsk) await onUpdateSettings({ ...settings, showDeleteConfirmation: false });
        remove();
        setConfirm(null);
      },
    });
  };

  const deleteTemplate = (template: TidyTemplate) => {
    if (busy) return;
    const remove = () => apply(ops.deleteTemplate(stateRef.current, template.id));
    if (!settings.showDeleteConfirmation) return remove();
    setConfirm({
      title: t("deletePreset"),
      message: t("deletePresetMessage", { name: displayName(template.name, language) }),
      tone: "danger",
      showDontAskAgain: true,
      onConfirm: async (dontAsk) => {
        if (dontAsk) await onUpdateSettings({ ...settings, showDeleteConfirmation: false });
        remove();
        setConfirm(null);
      },
    });
  };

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
    setConfirm({
      title: t("rgLeaveAITitle"),
      message: t("rgLeaveAIText"),
      showDontAskAgain: false,
      onConfirm: () => {
        flow.leave();
        setConfirm(null);
        action();
      },
    });
  };

  // Choosing a folder, or the AI flow, leaves the documents panel.
  const showFolder = (id: string) => {
    setDocumentsTab(null);
    selectFolderById(id);
  };
  const startAiFlow = flow.enter
    ? () => {
        if (busy && !flow.on) return showStatus(t("rgWaitBusyPage"), "error");
        setDocumentsTab(null);
        flow.enter?.();
      }
    : undefined;

  const onSelectFromSidebar = (id: string) => {
    const decision = selectDecision(state.folders.some((f) => f.id === id), rule.flagsRef.current, flow);
    if (decision === "ignore") return;
    if (decision === "select") return showFolder(id);
    if (decision === "leave-flow-then-select") {
      flow.leave();
      return showFolder(id);
    }
    setConfirm({
      title: t("rgLeaveAITitle"),
      message: t(decision === "confirm-busy" ? "rgLeaveAIText" : "rgLeaveAIDoneText"),
      showDontAskAgain: false,
      onConfirm: () => {
        flow.leave();
        setConfirm(null);
        showFolder(id);
      },
    });
  };

  const sidebarItems = state.folders.map((f) => ({
    id: f.id,
    name: displayName(f.name, language),
    icon: f.icon,
    color: f.color,
    isCustom: !f.isDefault,
    isDeletable: !f.isDefault,
    description: ops.folderPathOf(f, state.known),
  }));
  const editedFolder = folderDialog?.mode === "edit" ? state.folders.find((f) => f.id === folderDialog.id) : undefined;

  return (
    <>
      <Sidebar
        categories={sidebarItems}
        sidebarOrder={state.sidebarOrder}
        activeCategory={flow.on ? null : state.selectedFolderId}
        variant="ranger"
        activePage={sidebarActivePage ?? (documentsTab ? "documents" : null)}
        t={t}
        itemSubtitle={(item) => (item.description ? shortenHomePath(item.description) : t("rangerLocationUndefined"))}
        onSelectCategory={onSelectFromSidebar}
        onCreateCategory={() => !busy && setFolderDialog({ mode: "create" })}
        onEditCategory={(id) => !busy && !state.folders.find((f) => f.id === id)?.isDefault && setFolderDialog({ mode: "edit", id })}
        onDeleteCategory={deleteFolder}
        onReorderSidebarOrder={(ids) => !busy && setState((s) => ops.reorderFolders(s, ids))}
        onStartAIMode={startAiFlow}
        documentsBadge={reminderCount}
        onOpenSettings={() => guardPageLeave(onOpenSettings)}
      />
      <PageFrame>
        {documentsTab ? (
          <DocumentsPanel
            t={t}
            lang={language}
            initialTab={documentsTab}
            onStartAI={() => (startAiFlow ? startAiFlow() : setDocumentsTab(null))}
            onClose={() => setDocumentsTab(null)}
            showToast={showStatus}
          />
        ) : flow.on ? (
          flow.content
        ) : folder ? (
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
            onChooseLocation={() => void chooseFolderLocation()}
            onSelectTemplate={(tpl) => !busy && setState((s) => ops.selectTemplate(s, tpl.id))}
            onNewTemplate={() => !busy && (state.initError ? showStatus(t("rangerInitError"), "error") : setEditor({ mode: "create", template: null }))}
            onEditTemplate={(tpl) => !busy && setEditor({ mode: "edit", template: tpl })}
            onDeleteTemplate={deleteTemplate}
            onRun={confirmTidyRun}
            onStop={rule.requestStopRun}
            onUndo={(entry) => confirmTidyUndo(entry)}
            headerActions={
              autoSortStarted ? (
                <AutoSortModeMenu categoryId={folder.id} label={displayName(folder.name, language)} path={folderPath} preset={previewed} />
              ) : undefined
            }
          />
        ) : null}
      </PageFrame>

      {offer && offerShown ? (
        <AutoSortOfferDialog
          folder={offer.label}
          onAccept={() => {
            saveAutoSortEntry({ ...offer, mode: "ask" });
            closeOffer();
          }}
          onDecline={closeOffer}
        />
      ) : null}

      {editor ? (
        <TemplateEditor
          mode={editor.mode}
          initialPreset={editor.template}
          currentLanguage={language}
          onCancel={() => setEditor(null)}
          onSave={(template) => {
            if (busy) return;
            const r = editor.mode === "edit" ? ops.updateTemplate(stateRef.current, template, Date.now()) : ops.addTemplate(stateRef.current, template, Date.now());
            apply(r);
            setEditor(null);
          }}
        />
      ) : null}
      <CategoryDialog
        isOpen={folderDialog !== null}
        title={t(folderDialog?.mode === "edit" ? "rgEditFolderDialog" : "rgNewFolderDialog")}
        subtitle={t("rgNewFolderSub")}
        confirmLabel={t(folderDialog?.mode === "edit" ? "rgSave" : "rgCreateFolder")}
        nameLabel={t("rgFolderNameLabel")}
        initialName={editedFolder ? displayName(editedFolder.name, language) : ""}
        initialIcon={editedFolder?.icon}
        initialColor={editedFolder?.color}
        folderPath={{ initial: editedFolder?.path ?? "", required: true, onPick: pickFolder }}
        onCancel={() => setFolderDialog(null)}
        onConfirm={(name, icon, color, path) => {
          const current = folderDialog;
          setFolderDialog(null);
          if (!current || busy) return;
          if (current.mode === "create") apply(ops.createFolder(stateRef.current, { name, icon, color, path }, makeId(), Date.now()));
          else if (current.id) apply(ops.editFolder(stateRef.current, current.id, { name, icon, color, path }));
        }}
      />
      <ConfirmAskDialog ask={confirm} t={t} onCancel={() => setConfirm(null)} />
      {status.visible ? (
        <div role="status" className="fixed right-4 bottom-4 z-50 flex items-center gap-2 rounded-lg border border-border bg-card px-3 py-2 text-sm shadow-lg">
          <span className={status.type === "error" ? "h-1.5 w-1.5 rounded-full bg-destructive" : "h-1.5 w-1.5 rounded-full bg-success"} aria-hidden="true" />
          <span className={status.type === "error" ? "text-destructive" : "text-foreground"}>{status.text}</span>
        </div>
      ) : null}
      <Toast
        isVisible={result !== null}
        title={result?.title}
        description={result?.description}
        actions={result?.actions as ToastAction[] | undefined}
        duration={RESULT_TOAST_MS}
        autoClose
        onClose={() => setResult(null)}
      />
      <Toast isVisible={undoDone} title={t("rgUndoDone")} description={t("rgUndoDoneText")} duration={UNDO_TOAST_MS} autoClose onClose={() => setUndoDone(false)} />
    </>
  );
}
