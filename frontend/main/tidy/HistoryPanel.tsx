// The collapsible history box of the Tidy and Create pages. Starts closed; open, its rows
// scroll within 200 px and the box brings itself into view. No toast covers it: its rows undo.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import { TOAST_AVOID } from "../kit/toastPlace";

export interface HistoryPanelProps {
  count: number;
  children?: ReactNode;
  className?: string;
}

export function HistoryPanel({ count, children, className }: HistoryPanelProps) {
  const { t } = useLocale();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (open) box.current?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [open]);

  return (
    <div ref={box} {...TOAST_AVOID} data-tour="history" className={mergeClassNames("rounded-xl border border-border bg-card", className)}>
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left text-xs font-semibold text-foreground"
      >
        {open ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
        {t("logsHistory")} ({count})
      </button>
      {open ? <div className="max-h-[200px] overflow-y-auto px-2 pb-2">{children}</div> : null}
    </div>
  );
}
