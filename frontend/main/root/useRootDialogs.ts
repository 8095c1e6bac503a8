// The root's shared dialogs: one confirmation, one error and one toast that any screen may ask
// for, and the confirmations that "don't ask again" turns off.
import { useCallback, useState, type MutableRefObject } from "react";
import type { ConfirmAsk } from "../kit/ConfirmDialog";
import { shouldConfirm, skipConfirmation } from "../kit/confirmStore";
import type { ToastAction } from "../kit/Toast";
import type { AppSettings } from "./settings";

// The confirmation the root shows: a request of any screen, open or not.
export interface ConfirmRequest extends ConfirmAsk {
  isOpen: boolean;
  message: string;
}

export interface ErrorRequest {
  isOpen: boolean;
  title: string;
  message: string;
}

interface ToastRequest {
  isVisible: boolean;
  message: string;
  actions?: readonly ToastAction[];
}

const CLOSED_CONFIRM: ConfirmRequest = { isOpen: false, title: "", message: "", showDontAskAgain: true, onConfirm: () => undefined };
const CLOSED_ERROR: ErrorRequest = { isOpen: false, title: "", message: "" };
const HIDDEN_TOAST: ToastRequest = { isVisible: false, message: "" };

export function useRootDialogs(settingsRef: MutableRefObject<AppSettings>) {
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest>(CLOSED_CONFIRM);
  const [errorRequest, setErrorRequest] = useState<ErrorRequest>(CLOSED_ERROR);
  const [toastRequest, setToastRequest] = useState<ToastRequest>(HIDDEN_TOAST);

  // Stable, so that a render of the root does not restart the toast's countdown.
  const hideToast = useCallback(() => setToastRequest(HIDDEN_TOAST), []);
  const showToast = useCallback((message: string, actions?: readonly ToastAction[]) => {
    setToastRequest({ isVisible: true, message, actions });
  }, []);
  const closeConfirm = useCallback(() => setConfirmRequest((r) => ({ ...r, isOpen: false })), []);
  const showError = useCallback((title: string, message: string) => setErrorRequest({ isOpen: true, title, message }), []);
  const askConfirm = useCallback((request: ConfirmAsk) => setConfirmRequest({ isOpen: true, message: "", ...request }), []);

  /** Runs `action` at once when this confirmation is off, else after the user confirmed. */
  const confirmThenRun = useCallback(
    (id: string, request: Omit<ConfirmAsk, "showDontAskAgain" | "onConfirm" | "message">, action: () => void) => {
      if (!shouldConfirm(id, settingsRef.current.showDeleteConfirmation)) return action();
      setConfirmRequest({
        isOpen: true,
        message: "",
        tone: "neutral",
        ...request,
        showDontAskAgain: true,
        onConfirm: (dontAskAgain) => {
          if (dontAskAgain) skipConfirmation(id);
          setConfirmRequest((r) => ({ ...r, isOpen: false }));
          action();
        },
      });
    },
    [],
  );

  return {
    confirmRequest,
    setConfirmRequest,
    errorRequest,
    setErrorRequest,
    closeError: () => setErrorRequest(CLOSED_ERROR),
    toastRequest,
    hideToast,
    showToast,
    closeConfirm,
    showError,
    askConfirm,
    confirmThenRun,
  };
}
