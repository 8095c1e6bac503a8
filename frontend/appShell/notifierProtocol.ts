// What the main window and the notifier window say to each other.
export const NOTIFIER_LABEL = "vantry-notifier";
export const NOTIFIER_SHOW_EVENT = "auto-sort:notifier-show";
export const NOTIFIER_READY_EVENT = "auto-sort:notifier-ready";
export const NOTIFIER_ANSWER_EVENT = "auto-sort:notifier-answer";

export type NotifierKind = "ask" | "done" | "review" | "failed";
export type NotifierAction = "sort" | "ignore" | "undo" | "review" | "dismiss";

export interface NotifierPayload {
  id: string;
  kind: NotifierKind;
  zoneLabel: string;
  items: { fileName: string; folderLabel: string }[];
  total: number;
  /** "failed": the first error, and whether it was an undo that could not put files back. */
  error?: string;
  undo?: boolean;
}

export interface NotifierAnswer {
  id: string;
  action: NotifierAction;
  remember: boolean;
}
