// Small parts of the AI-assisted flow's screens.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { mergeClassNames } from "../../appShell";

export function CollapsibleSection({ title, defaultOpen = true, children }: { title: ReactNode; defaultOpen?: boolean; children?: ReactNode }) {
  const [open, setOpen] = useState(defaultOpen);
  return (
    <section className="flex flex-col gap-2">
      <button type="button" aria-expanded={open} onClick={() => setOpen((o) => !o)} className="flex items-center gap-1.5 text-left text-sm font-medium text-foreground">
        {open ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" />}
        {title}
      </button>
      {open ? children : null}
    </section>
  );
}

export interface TriStateCheckboxProps {
  checked: boolean;
  indeterminate: boolean;
  disabled?: boolean;
  title?: string;
  onChange: (checked: boolean) => void;
}

/** A check box with a third, mixed state; its click never reaches the row behind it. */
export function TriStateCheckbox({ checked, indeterminate, disabled, title, onChange }: TriStateCheckboxProps) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (ref.current) ref.current.indeterminate = indeterminate;
  }, [indeterminate]);
  return (
    <input
      ref={ref}
      type="checkbox"
      title={title}
      aria-label={title}
      aria-checked={indeterminate ? "mixed" : checked}
      checked={checked}
      disabled={disabled}
      onClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => e.stopPropagation()}
      onChange={(e) => onChange(e.target.checked)}
    />
  );
}

export interface ChoiceCardProps {
  selected: boolean;
  busy?: boolean;
  onSelect: () => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
}

export function ChoiceCard({ selected, busy, onSelect, title, description, children }: ChoiceCardProps) {
  return (
    <div
      role="radio"
      aria-checked={selected}
      tabIndex={busy ? -1 : 0}
      onClick={() => !busy && onSelect()}
      onKeyDown={(e) => !busy && (e.key === "Enter" || e.key === " ") && (e.preventDefault(), onSelect())}
      className={mergeClassNames(
        "flex cursor-pointer gap-3 rounded-xl border p-3",
        selected ? "border-ai bg-ai/5" : "border-border hover:bg-secondary",
        busy && "pointer-events-none opacity-60",
      )}
    >
      <span className={mergeClassNames("mt-0.5 h-4 w-4 shrink-0 rounded-full border-2", selected ? "border-ai bg-ai" : "border-border-strong")} aria-hidden="true" />
      <span className="flex min-w-0 flex-col gap-1">
        <span className="text-sm font-medium text-foreground">{title}</span>
        {description ? <span className="text-xs text-muted-foreground">{description}</span> : null}
        {children}
      </span>
    </div>
  );
}

export function OptionChip({ active, disabled, onClick, children }: { active: boolean; disabled?: boolean; onClick: () => void; children?: ReactNode }) {
  return (
    <button
      type="button"
      aria-pressed={active}
      disabled={disabled}
      onClick={onClick}
      className={mergeClassNames(
        "rounded-full border px-3 py-1 text-xs disabled:opacity-50",
        active ? "border-ai bg-ai/10 text-foreground" : "border-border text-muted-foreground hover:bg-secondary",
      )}
    >
      {children}
    </button>
  );
}
