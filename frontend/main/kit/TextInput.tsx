import { forwardRef, type InputHTMLAttributes } from "react";
import { mergeClassNames } from "../../appShell";

export type TextInputProps = InputHTMLAttributes<HTMLInputElement>;

/** The single-line text field of every form. */
export const TextInput = forwardRef<HTMLInputElement, TextInputProps>(function TextInput(
  { className, type = "text", ...rest },
  ref,
) {
  return (
    <input
      ref={ref}
      type={type}
      className={mergeClassNames(
        "h-9 w-full rounded-lg border border-border bg-card px-3 text-[13px] text-foreground placeholder:text-subtle",
        "hover:border-border-strong focus-visible:border-primary/60 focus-visible:ring-2 focus-visible:ring-primary/20 focus-visible:outline-none",
        "disabled:opacity-50",
        className,
      )}
      {...rest}
    />
  );
});
TextInput.displayName = "TextInput";
