// The last step of AI Create: add the proposal next to the existing categories, or in their place.
import { CirclePlus, RefreshCw, type LucideIcon } from "lucide-react";
import { Button, mergeClassNames, useLocale } from "../../appShell";
import { Modal } from "../kit/Modal";

export interface InjectDialogProps {
  categoryCount: number;
  existingCount: number;
  onAdd: () => void;
  onReplace: () => void;
  onCancel: () => void;
}

function Choice({ icon: Icon, title, desc, destructive, onClick }: { icon: LucideIcon; title: string; desc: string; destructive?: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={mergeClassNames(
        "flex w-full items-start gap-3 rounded-xl border border-border p-3 text-left hover:bg-secondary",
        destructive && "border-destructive/40 text-destructive hover:bg-destructive/10",
      )}
    >
      <Icon size={18} className="mt-0.5 shrink-0" aria-hidden="true" />
      <span className="min-w-0">
        <span className="block text-sm font-semibold">{title}</span>
        <span className={mergeClassNames("block text-xs", destructive ? "text-destructive/80" : "text-muted-foreground")}>{desc}</span>
      </span>
    </button>
  );
}

export function InjectDialog({ categoryCount, existingCount, onAdd, onReplace, onCancel }: InjectDialogProps) {
  const { t } = useLocale();
  return (
    <Modal
      title={t("aiInjectTitle")}
      subtitle={categoryCount === 1 ? t("aiInjectReadyOne", { n: 1 }) : t("aiInjectReadyMany", { n: categoryCount })}
      onClose={onCancel}
      footer={
        <Button variant="outline" size="sm" onClick={onCancel}>
          {t("cancel")}
        </Button>
      }
    >
      <div className="flex flex-col gap-2">
        {existingCount > 0 ? (
          <p className="text-xs text-muted-foreground">
            {existingCount === 1 ? t("aiInjectExistingOne", { n: 1 }) : t("aiInjectExistingMany", { n: existingCount })}
          </p>
        ) : null}
        <Choice icon={CirclePlus} title={t("aiAddTitle")} desc={t("aiAddDesc")} onClick={onAdd} />
        {existingCount > 0 ? <Choice icon={RefreshCw} title={t("aiReplaceTitle")} desc={t("aiReplaceDesc")} destructive onClick={onReplace} /> : null}
      </div>
    </Modal>
  );
}
