// A short confirmation at the bottom of the window, with optional action buttons.
import { useEffect, useRef, type ReactNode } from "react";
import { CircleCheck, X } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import { useActionToast } from "./overlayStack";
import { TOAST_BOTTOM, useToastLift } from "./toastPlace";

export interface ToastAction {
  label: string;
  icon?: ReactNode;
  variant?: "primary" | "secondary" | "ghost";
  onClick: () => unknown;
}

export interface ToastProps {
  message?: string;
  title?: string;
  description?: ReactNode;
  isVisible: boolean;
  onClose: () => void;
  actions?: readonly ToastAction[];
  duration?: number;
  autoClose?: boolean;
}

/** A boolean `autoClose` decides; otherwise only a toast given no actions list at all closes by itself. */
export function toastClosesByItself(actions: readonly ToastAction[] | undefined, autoClose: boolean | undefined): boolean {
  return typeof autoClose === "boolean" ? autoClose : actions === undefined;
}

const ACTION_LOOK: Record<NonNullable<ToastAction["variant"]>, string> = {
  primary: "flex-1 bg-cta text-cta-foreground hover:bg-cta-hover",
  secondary: "flex-1 bg-secondary text-secondary-foreground hover:bg-secondary-hover",
  ghost: "text-muted-foreground hover:text-foreground",
};

export function Toast({ message, title, description, isVisible, onClose, actions, duration = 7000, autoClose }: ToastProps) {
  const { t } = useLocale();
  const box = useRef<HTMLDivElement>(null);
  const lift = useToastLift(box, isVisible);
  useActionToast(isVisible && !!actions && actions.length > 0);

  useEffect(() => {
    if (!isVisible || !toastClosesByItself(actions, autoClose)) return;
    const timer = setTimeout(onClose, duration);
    return () => clearTimeout(timer);
  }, [isVisible, duration, onClose, actions, autoClose]);

  if (!isVisible) return null;
  const heading = title ?? message ?? "";
  const compact = !description && !(actions && actions.length > 0);

  const runAction = async (action: ToastAction) => {
    try {
      await action.onClick();
    } catch (error) {
      console.error(error);
    } finally {
      onClose();
    }
  };

  return (
    <div
      ref={box}
      role="status"
      data-toast=""
      style={{ bottom: TOAST_BOTTOM + lift }}
      className={mergeClassNames(
        "animate-in fade-in slide-in-from-bottom-2 fixed left-1/2 z-50 -translate-x-1/2 rounded-xl border border-border bg-popover text-popover-foreground shadow-popover",
        compact ? "flex max-w-[380px] items-center gap-2.5 px-4 py-3" : "w-[380px] p-4",
      )}
    >
      {compact ? (
        <>
          <CircleCheck size={16} className="shrink-0 text-success" aria-hidden="true" />
          <span className="min-w-0 flex-1 text-sm font-medium">{heading}</span>
          <CloseButton label={t("close")} onClose={onClose} />
        </>
      ) : (
        <>
          <div className="flex items-start gap-2.5">
            <CircleCheck size={18} className="mt-0.5 shrink-0 text-success" aria-hidden="true" />
            <div className="min-w-0 flex-1">
              <div className="text-sm font-semibold">{heading}</div>
              {description ? <div className="mt-1 text-xs text-muted-foreground">{description}</div> : null}
            </div>
            <CloseButton label={t("close")} onClose={onClose} />
          </div>
          {actions && actions.length > 0 ? (
            <div className="mt-3 flex items-center gap-2">
              {actions.map((action, i) => (
                <button
                  key={i}
                  type="button"
                  onClick={() => void runAction(action)}
                  className={mergeClassNames(
                    "inline-flex h-8 items-center justify-center gap-1.5 rounded-lg px-3 text-xs font-medium",
                    ACTION_LOOK[action.variant ?? "primary"],
                  )}
                >
                  {action.icon}
                  {action.label}
                </button>
              ))}
            </div>
          ) : null}
        </>
      )}
    </div>
  );
}

function CloseButton({ label, onClose }: { label: string; onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClose}
      className="flex h-6 w-6 shrink-0 items-center justify-center rounded-md text-muted-foreground hover:bg-secondary hover:text-foreground"
    >
      <X size={14} aria-hidden="true" />
    </button>
  );
}
