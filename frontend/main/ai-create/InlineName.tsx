// A name shown on one line that turns into a small field while it is being edited.
import { useEffect, useRef, useState } from "react";
import { mergeClassNames } from "../../appShell";

export interface InlineNameProps {
  value: string;
  editing: boolean;
  onCommit: (name: string) => void;
  onCancel: () => void;
  className?: string;
}

export function InlineName({ value, editing, onCommit, onCancel, className }: InlineNameProps) {
  const [text, setText] = useState(value);
  const input = useRef<HTMLInputElement>(null);
  // Enter and the loss of focus that follows must end the edit once only.
  const ended = useRef(false);

  useEffect(() => {
    setText(value);
    ended.current = false;
    if (editing) input.current?.focus();
  }, [value, editing]);

  if (!editing) return <span className={mergeClassNames("block truncate", className)}>{value}</span>;

  const finish = (commit: boolean) => {
    if (ended.current) return;
    ended.current = true;
    const trimmed = text.trim();
    if (commit && trimmed) onCommit(trimmed);
    else onCancel();
  };
  return (
    <input
      ref={input}
      value={text}
      aria-label={value}
      className={mergeClassNames("h-6 w-full min-w-0 rounded border border-border bg-background px-1 text-xs", className)}
      onChange={(e) => setText(e.target.value)}
      onClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter") finish(true);
        else if (e.key === "Escape") finish(false);
      }}
      onBlur={() => finish(true)}
    />
  );
}
