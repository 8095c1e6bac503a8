// The collapsible box that lists history rows; it starts closed and scrolls into view when opened.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";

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
    <div ref={box} data-tour="history" className={mergeClassNames("rounded-xl border border-border bg-card", className)}>
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-2 px-4 py-2.5 text-left text-sm font-medium text-foreground"
      >
        {open ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" />}
        {t("logsHistory")} ({count})
      </button>
      {open ? <div className="max-h-[200px] overflow-y-auto border-t border-border px-2 py-2">{children}</div> : null}
    </div>
  );
}
