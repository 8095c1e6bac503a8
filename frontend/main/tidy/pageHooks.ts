// The Tidy page's state that stands apart from its folders: the confirmation it asks, and the
// documents panel shown in place of its content while one of the panel's tabs is open.
import { useCallback, useEffect, useState } from "react";
import type { ConfirmAsk } from "../kit/ConfirmDialog";
import { shouldConfirm, skipConfirmation } from "../kit/confirmStore";
import { DOCUMENTS_OPEN_EVENT, takeDocumentsOpenRequest, type DocumentsTab } from "../library";
import type { ConfirmTexts } from "./aiFlow";

export interface ConfirmState extends ConfirmAsk {
  message: string;
}

export function useConfirm(showDeleteConfirmation: boolean) {
  const [confirm, setConfirm] = useState<ConfirmState | null>(null);
  const confirmAction = useCallback(
    (id: string, texts: ConfirmTexts, action: () => void | Promise<void>) => {
      if (!shouldConfirm(id, showDeleteConfirmation)) {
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
    [showDeleteConfirmation],
  );
  return { confirm, setConfirm, confirmAction };
}

export function useDocumentsTab() {
  const [documentsTab, setDocumentsTab] = useState<DocumentsTab | null>(null);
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
  return [documentsTab, setDocumentsTab] as const;
}
