// Where the AI-assisted tidy meets the Tidy page. The page calls `useAiFlow` once with what the
// flow needs of it and shows `content` in place of the folder view while the flow is on. The
// flow's state outlives the page in one slot while it rests between steps.
import { createElement, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import type { Language, TranslateFn } from "../../appShell/i18n";
import { commands } from "../../appShell/commands";
import * as dialog from "../../appShell/services/dialog";
import { getContentReadingChoice, isContentReadingEnabled, setContentReading } from "../ai/readingStore";
import { recordLibraryMoves } from "../library";
import { tidyEngine } from "../tidy-engine/instance";
import { learnedFolderPath, loadLearnedFolders, saveLearnedFolders, upsertLearnedFolder } from "../tidy-engine/learned";
import { AiTidyFlow, type AiFlowPage, type AiFlowServices, type AiStage, type AiTidyState, type FlowToast } from "./aiFlowController";
import { AiFlowScreen } from "./AiFlowScreen";
import type { HistoryHolder } from "./historyHolder";
import { loadTidyOptions, saveTidyOptions } from "./options";
import { createHistoryRecorder } from "./recorder";
import type { TidyIo } from "./tidyIo";
import type { TidyHistoryEntry } from "./types";

export type AiFlowStage = AiStage;

export interface ConfirmTexts {
  title: string;
  details?: string[];
  confirmText?: string;
  cancelText?: string;
  tone?: "danger" | "neutral" | "default";
}

export interface AiFlowPageBridge {
  t: TranslateFn;
  language: Language;
  io: TidyIo;
  history: HistoryHolder;
  historyList: readonly TidyHistoryEntry[];
  selectedFolder: () => { id: string; path: string } | null;
  firstFolderId: () => string | null;
  selectFolder: (id: string | null) => void;
  /** A rule run or an undo is running. */
  ruleBusy: () => boolean;
  undo: { running: boolean; percent: number };
  confirmAction: (id: string, texts: ConfirmTexts, action: () => void | Promise<void>) => void;
  /** The leave confirmation, without the box that stops asking. */
  confirmLeave: (action: () => void) => void;
  showStatus: (text: string, type?: "success" | "error") => void;
  showToast: (toast: FlowToast | null) => void;
  /** The one roll-back entry point (no confirmation, no busy test). */
  rollBack: (entry: TidyHistoryEntry) => Promise<void>;
  confirmUndo: (entry: TidyHistoryEntry, then?: () => void) => void;
}

export interface AiFlow {
  on: boolean;
  stage: AiFlowStage;
  analysing: boolean;
  organising: boolean;
  generating: boolean;
  /** The sidebar's AI button. */
  enterAiTidy?: () => void;
  leaveAiTidy: () => void;
  stopOrganising: () => void;
  content: ReactNode;
}

let savedAiTidyState: AiTidyState | null = null;

function realServices(io: TidyIo, history: HistoryHolder): AiFlowServices {
  return {
    io,
    scanInventory: commands.scan_directory_inventory,
    pickFolder: (title) => dialog.open({ directory: true, multiple: false, title }),
    openInExplorer: commands.open_in_explorer,
    engine: tidyEngine,
    history,
    createRecorder: (categoryName, presetName, created, h) => createHistoryRecorder(categoryName, presetName, created, h),
    recordLibraryMoves,
    loadLearned: loadLearnedFolders,
    saveLearned: saveLearnedFolders,
    learnedFolderPath,
    upsertLearned: upsertLearnedFolder,
    readingChoice: getContentReadingChoice,
    readingEnabled: isContentReadingEnabled,
    setReading: setContentReading,
    loadOptions: loadTidyOptions,
    saveOptions: saveTidyOptions,
    delay: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: Date.now,
  };
}

export function useAiFlow(page: AiFlowPageBridge): AiFlow {
  const ref = useRef(page);
  ref.current = page;
  const [saved] = useState(() => {
    const state = savedAiTidyState;
    savedAiTidyState = null;
    return state;
  });
  const [flow] = useState(() => {
    const bridge: AiFlowPage = {
      t: (key, params) => ref.current.t(key, params),
      selectedFolder: () => ref.current.selectedFolder(),
      firstFolderId: () => ref.current.firstFolderId(),
      selectFolder: (id) => ref.current.selectFolder(id),
      pageBusy: () => ref.current.ruleBusy(),
      confirmAction: (id, texts, action) => ref.current.confirmAction(id, texts, action),
      showStatus: (text, type) => ref.current.showStatus(text, type),
      showToast: (toast) => ref.current.showToast(toast),
      rollBack: (entry) => ref.current.rollBack(entry),
      confirmUndo: (entry, then) => ref.current.confirmUndo(entry, then),
    };
    return new AiTidyFlow(realServices(page.io, page.history), bridge);
  });
  const s = useSyncExternalStore(flow.subscribe, flow.get, flow.get);

  // Restored before the first paint; kept again when the page goes away.
  useLayoutEffect(() => {
    if (saved) flow.restore(saved);
  }, [flow, saved]);
  useEffect(() => {
    savedAiTidyState = null;
    return () => {
      savedAiTidyState = flow.savable();
    };
  }, [flow]);

  const leave = () => {
    if (s.stage === "analyzing" || s.stage === "organizing" || flow.working) ref.current.confirmLeave(() => flow.leaveAiTidy());
    else flow.leaveAiTidy();
  };
  const content = s.on
    ? createElement(AiFlowScreen, {
        flow,
        s,
        t: page.t,
        language: page.language,
        busy: flow.working || page.ruleBusy(),
        undo: page.undo,
        readingOn: isContentReadingEnabled(),
        history: page.historyList,
        onLeave: leave,
        onUndoEntry: (entry: TidyHistoryEntry) => page.confirmUndo(entry, entry.id === s.lastExecutedActionId ? () => flow.resetAiRun() : undefined),
      })
    : null;

  return {
    on: s.on,
    stage: s.stage,
    analysing: s.stage === "analyzing",
    organising: s.stage === "organizing" || s.running,
    generating: s.generating,
    enterAiTidy: () => flow.enterAiTidy(),
    leaveAiTidy: () => flow.leaveAiTidy(),
    stopOrganising: () => flow.stopAndRestore(),
    content,
  };
}
