// The dialog offered at start: the two working modes, and a switch to stop asking. Every way out
// reports the switch first.
import { useState } from "react";
import { ArrowRight } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import { Modal } from "../kit/Modal";
import { Switch } from "../kit/Switch";

export interface WelcomeDialogProps {
  onSelectRanger: () => void;
  onSelectStructurer: () => void;
  onDontShowAgain: (dontShow: boolean) => void;
  onClose: () => void;
}

export function WelcomeDialog({ onSelectRanger, onSelectStructurer, onDontShowAgain, onClose }: WelcomeDialogProps) {
  const { t } = useLocale();
  const [dontShow, setDontShow] = useState(false);
  const leave = (then: () => void) => {
    onDontShowAgain(dontShow);
    then();
  };
  const cards = [
    { id: "ranger", dot: "bg-mode-sort", name: t("modeRanger"), desc: t("welcomeRangerDesc"), badge: t("welcomeRecommended"), choose: onSelectRanger },
    { id: "structurer", dot: "bg-mode-create", name: t("modeStructurer"), desc: t("welcomeStructurerDesc"), badge: "", choose: onSelectStructurer },
  ];
  return (
    <Modal
      title={t("welcomeTitle")}
      subtitle={t("welcomeSubtitle")}
      widthClass="max-w-[560px]"
      onClose={() => leave(onClose)}
      footer={
        <label className="mr-auto flex cursor-pointer items-center gap-2">
          <Switch checked={dontShow} onChange={setDontShow} label={t("welcomeDontShow")} />
          <span className={mergeClassNames("text-xs", dontShow ? "text-foreground" : "text-muted-foreground")}>{t("welcomeDontShow")}</span>
        </label>
      }
    >
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        {cards.map((c) => (
          <button
            key={c.id}
            type="button"
            data-welcome={c.id}
            onClick={() => leave(c.choose)}
            className={mergeClassNames(
              "group flex flex-col items-start gap-2 rounded-xl border p-4 text-left transition-colors hover:bg-secondary/50",
              c.badge ? "border-border-strong" : "border-border",
            )}
          >
            <span className="flex w-full items-center gap-2">
              <span className={mergeClassNames("h-2.5 w-2.5 rounded-full", c.dot)} aria-hidden="true" />
              <span className="text-sm font-semibold text-foreground">{c.name}</span>
              {c.badge ? <span className="ml-auto rounded-full bg-success/15 px-2 py-0.5 text-2xs font-medium text-success">{c.badge}</span> : null}
            </span>
            <span className="text-xs text-muted-foreground">{c.desc}</span>
            <span className="mt-auto flex items-center gap-1 text-xs font-medium text-primary">
              {t("welcomeStart")}
              <ArrowRight size={13} aria-hidden="true" className="transition-transform group-hover:translate-x-0.5" />
            </span>
          </button>
        ))}
      </div>
    </Modal>
  );
}
