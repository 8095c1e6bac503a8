// The settings dialog's two-pane shell: navigation on the left, the active section on the right.
import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X, type LucideIcon } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import { useDialogKeyboard } from "../kit/dialogKeyboard";
import { APP_VERSION } from "../window/updates";

export interface SettingsNavItem {
  id: string;
  label: string;
  icon: LucideIcon;
  separatorBefore?: boolean;
  iconClassName?: string;
}

export interface SettingsFrameProps {
  title: string;
  items: readonly SettingsNavItem[];
  active: string;
  onChange: (id: string) => void;
  onClose: () => void;
  children?: ReactNode;
}

export function SettingsFrame({ title, items, active, onChange, onClose, children }: SettingsFrameProps) {
  const { t } = useLocale();
  const panel = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  const current = items.find((i) => i.id === active) ?? items[0];

  useDialogKeyboard(panel, onClose, { initialFocus: "panel" });

  useEffect(() => {
    content.current?.scrollTo?.({ top: 0 });
    if (content.current) content.current.scrollTop = 0;
  }, [current?.id]);

  return createPortal(
    <div
      // Clear of the title bar, whose window controls stay above every dialog.
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 px-4 pt-14 pb-4 backdrop-blur-[2px]"
      onClick={(event) => {
        if (event.target === event.currentTarget) latestClose.current();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        className="flex h-[min(648px,calc(100vh-72px))] w-full max-w-[880px] overflow-hidden rounded-2xl border border-border bg-card shadow-modal outline-none"
      >
        <nav className="flex w-[200px] shrink-0 flex-col border-r border-border p-3">
          <h2 className="px-2 pb-3 text-sm font-semibold text-foreground">{title}</h2>
          <div className="flex flex-1 flex-col gap-0.5">
            {items.map((item) => {
              const Icon = item.icon;
              const selected = item.id === current?.id;
              return (
                <div key={item.id}>
                  {item.separatorBefore ? <div className="my-2 border-t border-border" /> : null}
                  <button
                    type="button"
                    aria-current={selected ? "page" : undefined}
                    onClick={() => onChange(item.id)}
                    className={mergeClassNames(
                      "flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left text-[13px]",
                      selected ? "bg-secondary font-medium text-foreground" : "text-muted-foreground hover:bg-secondary hover:text-foreground",
                    )}
                  >
                    <Icon size={15} aria-hidden="true" className={item.iconClassName} />
                    {item.label}
                  </button>
                </div>
              );
            })}
          </div>
          <p className="px-2 pt-3 text-2xs text-subtle">
            Vantry <span className="font-mono">v{APP_VERSION}</span>
          </p>
        </nav>
        <div className="flex min-w-0 flex-1 flex-col">
          <div className="flex items-center justify-between border-b border-border px-5 py-3">
            <h2 className="text-[15px] font-semibold text-foreground">{current?.label}</h2>
            <button
              type="button"
              aria-label={t("close")}
              onClick={() => latestClose.current()}
              className="flex h-7 w-7 items-center justify-center rounded-full text-muted-foreground hover:bg-secondary hover:text-foreground"
            >
              <X size={16} aria-hidden="true" />
            </button>
          </div>
          <div ref={content} data-testid="settings-content" className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
            {children}
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
