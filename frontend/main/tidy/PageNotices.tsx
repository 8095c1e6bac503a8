// The Tidy page's passing notices: the short status line, the run's result toast with its
// actions, and the undo's done toast.
import { useCallback, useState } from "react";
import type { TranslateFn } from "../../appShell";
import { Toast, type ToastAction } from "../kit/Toast";
import { useTimers } from "../kit/useTimers";
import type { ResultToast } from "./useRuleRun";

const STATUS_MS = 4000;
const RESULT_TOAST_MS = 20000;
const UNDO_TOAST_MS = 5000;

interface Status {
  text: string;
  type: "success" | "error";
  visible: boolean;
}

export type ShowStatus = (text: string, type?: "success" | "error") => void;

export function usePageNotices() {
  const [status, setStatus] = useState<Status>({ text: "", type: "success", visible: false });
  const [result, setResult] = useState<ResultToast | null>(null);
  const [undoDone, setUndoDone] = useState(false);
  const timers = useTimers();
  const showStatus: ShowStatus = useCallback(
    (text, type = "success") => {
      setStatus({ text, type, visible: true });
      timers.after(STATUS_MS, () => setStatus((s) => ({ ...s, visible: false })));
    },
    [timers],
  );
  return { status, result, setResult, undoDone, setUndoDone, showStatus };
}

export function PageNotices({ notices, t }: { notices: ReturnType<typeof usePageNotices>; t: TranslateFn }) {
  const { status, result, setResult, undoDone, setUndoDone } = notices;
  // Stable, so the page's renders do not restart the toasts' countdowns.
  const closeResult = useCallback(() => setResult(null), [setResult]);
  const closeUndoDone = useCallback(() => setUndoDone(false), [setUndoDone]);
  return (
    <>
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
        onClose={closeResult}
      />
      <Toast isVisible={undoDone} title={t("rgUndoDone")} description={t("rgUndoDoneText")} duration={UNDO_TOAST_MS} autoClose onClose={closeUndoDone} />
    </>
  );
}
