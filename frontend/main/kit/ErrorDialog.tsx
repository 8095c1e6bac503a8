// The root's error dialog: a title with a warning mark, the message with its line breaks kept,
// one button to close.
import { CircleAlert } from "lucide-react";
import { Button, useLocale } from "../../appShell";
import { Modal } from "./Modal";

export interface ErrorDialogProps {
  isOpen: boolean;
  title: string;
  message: string;
  onClose: () => void;
}

export function ErrorDialog({ isOpen, title, message, onClose }: ErrorDialogProps) {
  const { t } = useLocale();
  if (!isOpen) return null;
  return (
    <Modal
      title={
        <span className="flex items-center gap-2">
          <CircleAlert className="h-4 w-4 shrink-0 text-destructive" aria-hidden="true" />
          {title}
        </span>
      }
      onClose={onClose}
      footer={
        <Button size="sm" onClick={onClose}>
          {t("understood")}
        </Button>
      }
    >
      <p className="whitespace-pre-line text-sm text-foreground">{message}</p>
    </Modal>
  );
}
