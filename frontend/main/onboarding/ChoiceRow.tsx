// One answer of the questionnaire: a radio or a box over the whole row.
import type { ReactNode } from "react";
import { Check } from "lucide-react";
import { mergeClassNames } from "../../appShell";

export interface ChoiceRowProps {
  selected: boolean;
  onClick: () => void;
  radio?: boolean;
  icon?: ReactNode;
  title: ReactNode;
  hint?: ReactNode;
  badge?: ReactNode;
}

export function ChoiceRow({ selected, onClick, radio, icon, title, hint, badge }: ChoiceRowProps) {
  return (
    <button
      type="button"
      role={radio ? "radio" : "checkbox"}
      aria-checked={selected}
      onClick={onClick}
      className={mergeClassNames(
        "flex w-full min-w-0 items-center gap-2.5 rounded-lg border px-3 py-2 text-left transition-colors",
        selected ? "border-primary bg-primary/5" : "border-border bg-card hover:border-border-strong",
      )}
    >
      <span
        aria-hidden="true"
        className={mergeClassNames(
          "flex h-4 w-4 shrink-0 items-center justify-center border",
          radio ? "rounded-full" : "rounded",
          selected ? "border-primary bg-primary text-primary-foreground" : "border-border-strong bg-card",
        )}
      >
        {selected ? radio ? <span className="h-1.5 w-1.5 rounded-full bg-primary-foreground" /> : <Check size={11} strokeWidth={3} /> : null}
      </span>
      {icon ? <span className="shrink-0 text-muted-foreground">{icon}</span> : null}
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-[13px] text-foreground">{title}</span>
        {hint ? <span className="truncate text-xs text-muted-foreground">{hint}</span> : null}
      </span>
      {badge ? <span className="shrink-0 rounded-full bg-success/15 px-2 py-0.5 text-2xs font-medium text-success">{badge}</span> : null}
    </button>
  );
}
