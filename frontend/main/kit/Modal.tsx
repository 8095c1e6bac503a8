// The one dialog shell: backdrop, panel, header with close, scrolling body, optional footer.
// Showing it or not is the caller's state; Escape, the backdrop and the close button all call onClose.
// While open it holds the keyboard: focus moves in, Tab cycles inside, and focus goes back on close.
import { useId, useRef, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import { useDialogKeyboard } from "./dialogKeyboard";

export interface ModalProps {
  title: ReactNode;
  subtitle?: ReactNode;
  onClose: () => void;
  footer?: ReactNode;
  children?: ReactNode;
  widthClass?: string;
  bodyClassName?: string;
  /** The control that takes the focus on opening; else the first one. */
  initialFocus?: RefObject<HTMLElement | null>;
}

export function Modal({ title, subtitle, onClose, footer, children, widthClass = "max-w-[440px]", bodyClassName, initialFocus }: ModalProps) {
  const { t } = useLocale();
  const titleId = useId();
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  useDialogKeyboard(panelRef, onClose, { skip: closeRef, focus: initialFocus });

  const layer = (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 backdrop-blur-[2px]"
      onClick={(event) => {
        if (event.target === event.currentTarget) latestClose.current();
      }}
    >
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={mergeClassNames(
          "flex max-h-[90vh] outline-none w-[calc(100%-32px)] flex-col rounded-2xl border border-border bg-card shadow-modal",
          widthClass,
        )}
      >
        <div className="flex items-start justify-between gap-3 px-5 pt-4 pb-3">
          <div className="min-w-0">
            <h2 id={titleId} className="text-[14px] leading-5 font-semibold text-foreground">
              {title}
            </h2>
            {subtitle ? <p className="mt-0.5 text-xs text-muted-foreground">{subtitle}</p> : null}
          </div>
          <button
            ref={closeRef}
            type="button"
            aria-label={t("close")}
            onClick={() => latestClose.current()}
            className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full text-muted-foreground hover:bg-secondary hover:text-foreground"
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className={mergeClassNames("min-h-0 flex-1 overflow-y-auto px-5 pb-5", bodyClassName)}>{children}</div>
        {footer ? (
          <div className="flex items-center justify-end gap-2 border-t border-border px-5 py-3">{footer}</div>
        ) : null}
      </div>
    </div>
  );
  return typeof document === "undefined" ? layer : createPortal(layer, document.body);
}
