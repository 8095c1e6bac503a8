// The small "don't ask again" box of the confirmation dialogs.
import { useId } from "react";
import { mergeClassNames } from "../../appShell";

export function DontAskAgain({
  checked,
  onChange,
  label,
  className,
}: {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: string;
  className?: string;
}) {
  const id = useId();
  return (
    <label
      htmlFor={id}
      className={mergeClassNames("flex cursor-pointer items-center gap-2 text-xs text-muted-foreground", className)}
    >
      <input
        id={id}
        type="checkbox"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
        className="h-3.5 w-3.5 accent-primary"
      />
      {label}
    </label>
  );
}
