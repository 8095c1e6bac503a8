// Asks for a template's name: create or rename.
import { useEffect, useRef, useState } from "react";
import { Button, useLocale } from "../../appShell";
import { Modal } from "../kit/Modal";
import { TextInput } from "../kit/TextInput";

export interface NameDialogProps {
  isOpen: boolean;
  title?: string;
  initialName?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  onConfirm: (name: string) => void;
  onCancel: () => void;
}

export function NameDialog({ isOpen, title, initialName = "", confirmLabel, cancelLabel, onConfirm, onCancel }: NameDialogProps) {
  const { t } = useLocale();
  const [name, setName] = useState(initialName);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!isOpen) return;
    setName(initialName);
    input.current?.focus();
  }, [isOpen, initialName]);

  if (!isOpen) return null;
  const trimmed = name.trim();
  const confirm = () => {
    if (trimmed) onConfirm(trimmed);
  };
  return (
    <Modal
      title={title ?? t("presetName")}
      widthClass="max-w-sm"
      onClose={onCancel}
      footer={
        <>
          <Button variant="outline" size="sm" onClick={onCancel}>
            {cancelLabel ?? t("cancel")}
          </Button>
          <Button size="sm" disabled={!trimmed} onClick={confirm}>
            {confirmLabel ?? t("confirm")}
          </Button>
        </>
      }
    >
      <TextInput
        ref={input}
        autoFocus
        value={name}
        placeholder={t("dialogPresetPh")}
        aria-label={title ?? t("presetName")}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            confirm();
          }
        }}
      />
    </Modal>
  );
}
