import type { ButtonHTMLAttributes } from "react";
import { Trash2 } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";

export interface DeleteButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: "icon-button" | "menu";
  size?: "md" | "sm";
}

/** A trash-can button; the "menu" form is only the icon, for a menu entry that supplies the click. */
export function DeleteButton({
  variant = "icon-button",
  size = "md",
  title,
  "aria-label": ariaLabel,
  className,
  ...rest
}: DeleteButtonProps) {
  const { t } = useLocale();
  if (variant === "menu") {
    return <Trash2 size={14} aria-hidden="true" className={mergeClassNames("text-destructive", className)} />;
  }
  const label = title ?? ariaLabel ?? t("delete");
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      className={mergeClassNames(
        "inline-flex items-center justify-center rounded-lg text-muted-foreground hover:bg-destructive/10 hover:text-destructive",
        size === "sm" ? "p-1.5" : "p-2",
        className,
      )}
      {...rest}
    >
      <Trash2 size={size === "sm" ? 14 : 16} aria-hidden="true" />
    </button>
  );
}
