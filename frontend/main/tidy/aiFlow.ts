// Where the AI-assisted tidy meets the Tidy page. The page calls `useAiFlow` once with what the
// flow needs of it and shows `content` in place of the folder view while the flow is on.
// This build has no AI-assisted flow yet: it is never on, and the sidebar shows no AI button.
import type { ReactNode } from "react";
import type { TidyOptions } from "../tidy-engine/options";
import type { HistoryHolder } from "./historyHolder";
import type { TidyHistoryEntry } from "./types";

export type AiFlowStage = "initial" | "structure" | "proposals" | "organizing";

export interface AiFlowPageBridge {
  selectedFolderId: string | null;
  selectFolder: (id: string | null) => void;
  confirmAction: (id: string, texts: ConfirmTexts, action: () => void | Promise<void>) => void;
  showStatus: (text: string, type?: "success" | "error") => void;
  showToast: (toast: { title: string; description?: string }) => void;
  options: TidyOptions;
  setOptions: (options: TidyOptions) => void;
  history: HistoryHolder;
  /** The one roll-back entry point (no confirmation, no busy test). */
  rollBack: (entry: TidyHistoryEntry) => Promise<void>;
  confirmUndo: (entry: TidyHistoryEntry, then?: () => void) => void;
}

export interface ConfirmTexts {
  title: string;
  details?: string[];
  confirmText?: string;
  cancelText?: string;
  tone?: "danger" | "neutral" | "default";
}

export interface AiFlow {
  on: boolean;
  stage: AiFlowStage;
  analysing: boolean;
  organising: boolean;
  generating: boolean;
  /** The sidebar's AI button; absent while there is no flow to enter. */
  enter?: () => void;
  leave: () => void;
  stopOrganising: () => void;
  content: ReactNode;
}

const OFF: AiFlow = {
  on: false,
  stage: "initial",
  analysing: false,
  organising: false,
  generating: false,
  leave: () => undefined,
  stopOrganising: () => undefined,
  content: null,
};

export function useAiFlow(_page: AiFlowPageBridge): AiFlow {
  return OFF;
}
