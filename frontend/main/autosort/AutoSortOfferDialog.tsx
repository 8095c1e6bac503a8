// Offered once after a successful rule run: keep this folder tidy as new files arrive?
import { FolderSync } from "lucide-react";
import { Button, useLocale } from "../../appShell";
import { Modal } from "../kit/Modal";

export interface AutoSortOfferDialogProps {
  folder: string;
  onAccept: () => void;
  onDecline: () => void;
}

export function AutoSortOfferDialog({ folder, onAccept, onDecline }: AutoSortOfferDialogProps) {
  const { t } = useLocale();
  return (
    <Modal
      title={t("asOfferTitle", { folder })}
      onClose={onDecline}
      widthClass="max-w-[400px]"
      footer={
        <>
          <button type="button" onClick={onDecline} className="px-2 text-xs font-medium text-muted-foreground hover:text-foreground">
            {t("asOfferNo")}
          </button>
          <Button size="sm" onClick={onAccept}>
            {t("asOfferYes")}
          </Button>
        </>
      }
    >
      <div className="flex items-start gap-3">
        <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl bg-success/10 text-success">
          <FolderSync size={18} aria-hidden="true" />
        </span>
        <p className="text-[13px] leading-5 text-muted-foreground">{t("asOfferDesc")}</p>
      </div>
    </Modal>
  );
}
