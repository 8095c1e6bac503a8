// A confirmation with an optional "don't ask again" box; the caller stores the answer.
import { useEffect, useRef, useState } from "react";
import { TriangleAlert } from "lucide-react";
import { Button, type TranslateFn } from "../../appShell";
import { DontAskAgain } from "./DontAskAgain";
import { Modal } from "./Modal";

/** What a screen asks the user to confirm. */
export interface ConfirmAsk {
  title: string;
  message?: string;
  details?: readonly string[];
  confirmText?: string;
  cancelText?: string;
  tone?: "danger" | "neutral" | "default";
  showDontAskAgain: boolean;
  onConfirm: (dontAskAgain: boolean) => void;
}

export interface ConfirmDialogProps {
  isOpen: boolean;
  title: string;
  message: string;
  details?: readonly string[];
  t: TranslateFn;
  confirmText?: string;
  cancelText?: string;
  showDontAskAgain?: boolean;
  tone?: "danger" | "neutral" | "default";
  onConfirm: (dontAskAgain: boolean) => void;
  onCancel: () => void;
}

/** Windows line ends become "\n", blank-line runs collapse to one break, and the text is trimmed. */
export function normalizeConfirmMessage(message: string): string {
  return message.replace(/\r\n/g, "\n").replace(/\n{2,}/g, "\n").trim();
}

export function ConfirmDialog({
  isOpen,
  title,
  message,
  details,
  t,
  confirmText,
  cancelText,
  showDontAskAgain = true,
  tone = "danger",
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const [dontAskAgain, setDontAskAgain] = useState(false);
  // Enter answers: the confirm button has the focus, or Cancel when the action is a dangerous one.
  const confirmRef = useRef<HTMLButtonElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (isOpen) setDontAskAgain(false);
  }, [isOpen]);

  if (!isOpen) return null;
  const danger = tone === "danger";
  return (
    <Modal
      title={title}
      onClose={onCancel}
      initialFocus={danger ? cancelRef : confirmRef}
      footer={
        <>
          <Button ref={cancelRef} variant="outline" size="sm" onClick={onCancel}>
            {cancelText ?? t("cancel")}
          </Button>
          <Button ref={confirmRef} variant={danger ? "destructive" : "default"} size="sm" onClick={() => onConfirm(dontAskAgain)}>
            {confirmText ?? t("confirm")}
          </Button>
        </>
      }
    >
      <div className="flex items-start gap-3">
        {danger ? (
          <div
            data-testid="confirm-warning"
            className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-destructive/10 text-destructive"
          >
            <TriangleAlert size={18} aria-hidden="true" />
          </div>
        ) : null}
        <div className="min-w-0 flex-1">
          <p data-testid="confirm-message" className="text-sm whitespace-pre-line text-foreground">
            {normalizeConfirmMessage(message)}
          </p>
          {details && details.length > 0 ? (
            <ul className="mt-2 list-disc pl-5 text-[13px] text-muted-foreground">
              {details.map((line, i) => (
                <li key={i}>{line}</li>
              ))}
            </ul>
          ) : null}
          {showDontAskAgain ? (
            <DontAskAgain className="mt-4" checked={dontAskAgain} onChange={setDontAskAgain} label={t("dontShowAgain")} />
          ) : null}
        </div>
      </div>
    </Modal>
  );
}

/** The dialog of a screen's request: open while `ask` is set, unless `isOpen` says otherwise. */
export function ConfirmAskDialog({ ask, isOpen = ask !== null, t, onCancel }: { ask: ConfirmAsk | null; isOpen?: boolean; t: TranslateFn; onCancel: () => void }) {
  return (
    <ConfirmDialog
      isOpen={isOpen}
      title={ask?.title ?? ""}
      message={ask?.message ?? ""}
      details={ask?.details}
      confirmText={ask?.confirmText}
      cancelText={ask?.cancelText}
      tone={ask?.tone}
      showDontAskAgain={ask?.showDontAskAgain ?? false}
      t={t}
      onConfirm={(dontAskAgain) => ask?.onConfirm(dontAskAgain)}
      onCancel={onCancel}
    />
  );
}
