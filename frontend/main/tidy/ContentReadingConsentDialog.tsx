// Asked once before the first AI-assisted analysis: may Vantry AI read the documents?
import { Check, Info } from "lucide-react";
import { Button, type TranslateFn } from "../../appShell";
import { AI_BUTTON_CLASS } from "../kit/constants";
import { Modal } from "../kit/Modal";

export interface ContentReadingConsentDialogProps {
  isOpen: boolean;
  t: TranslateFn;
  onKeep: () => void;
  onDisable: () => void;
  onCancel: () => void;
}

export function ContentReadingConsentDialog({ isOpen, t, onKeep, onDisable, onCancel }: ContentReadingConsentDialogProps) {
  if (!isOpen) return null;
  return (
    <Modal
      title={t("ccTitle")}
      subtitle={t("ccSubtitle")}
      onClose={onCancel}
      widthClass="max-w-[480px]"
      footer={
        <>
          <Button variant="outline" onClick={onDisable}>
            {t("ccDisable")}
          </Button>
          <Button className={AI_BUTTON_CLASS} onClick={onKeep}>
            {t("ccKeep")}
          </Button>
        </>
      }
    >
      <ul className="flex flex-col gap-2">
        {["ccPoint1", "ccPoint2", "ccPoint3"].map((key) => (
          <li key={key} className="flex items-start gap-2 text-sm">
            <Check size={15} className="mt-0.5 shrink-0 text-success" aria-hidden="true" />
            {t(key)}
          </li>
        ))}
      </ul>
      <div className="mt-3 flex items-start gap-2 rounded-lg bg-secondary p-3 text-xs text-muted-foreground">
        <Info size={14} className="mt-0.5 shrink-0" aria-hidden="true" />
        {t("ccPerf")}
      </div>
      <p className="mt-3 text-2xs text-muted-foreground">{t("ccChangeLater")}</p>
    </Modal>
  );
}
