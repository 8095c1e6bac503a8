import type { ReactNode } from "react";
import { mergeClassNames } from "../../appShell";

export interface SegmentedOption<V extends string = string> {
  value: V;
  label: ReactNode;
  icon?: ReactNode;
}

export interface SegmentedControlProps<V extends string = string> {
  value: V;
  options: readonly SegmentedOption<V>[];
  onChange: (value: V) => void;
  disabled?: boolean;
  className?: string;
}

export function SegmentedControl<V extends string = string>({
  value,
  options,
  onChange,
  disabled,
  className,
}: SegmentedControlProps<V>) {
  return (
    <div role="radiogroup" className={mergeClassNames("inline-flex items-center gap-0.5 rounded-lg bg-secondary p-0.5", className)}>
      {options.map((option) => {
        const selected = option.value === value;
        return (
          <button
            key={option.value === "" ? "__none" : option.value}
            type="button"
            role="radio"
            aria-checked={selected}
            disabled={disabled}
            onClick={() => onChange(option.value)}
            className={mergeClassNames(
              "inline-flex h-7 items-center gap-1.5 rounded-md border border-transparent px-2.5 text-xs font-medium text-muted-foreground",
              "hover:text-foreground disabled:pointer-events-none disabled:opacity-50",
              selected && "border-border bg-card text-foreground shadow-sm",
            )}
          >
            {option.icon}
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
