// The frameless window's own title bar: logo, mode switch and window buttons, with a drag
// strip along the top that still works while a dialog covers the page.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Copy, Minus, Square, X } from "lucide-react";
import { mergeClassNames, type TranslateFn } from "../../appShell";
import { DRAG_REGION_ATTRIBUTE, installDragRegions } from "../../appShell/services/dragRegion";
import { getCurrentWindow, type AppWindow } from "../../appShell/services/window";
import { useOverlayOpen } from "../kit/overlayStack";

export type AppMode = "structurer" | "ranger";

export interface TitleBarProps {
  appMode: AppMode;
  onModeChange: (mode: AppMode) => void;
  t: TranslateFn;
  hideModes?: boolean;
}

const drag = { [DRAG_REGION_ATTRIBUTE]: "true" };

function windowAction(act: (win: AppWindow) => Promise<void>): () => void {
  return () => {
    let work: Promise<void>;
    try {
      work = act(getCurrentWindow());
    } catch (error) {
      work = Promise.reject(error);
    }
    work.catch((error) => console.error("[Fenêtre] Action impossible :", error));
  };
}

const minimize = windowAction((w) => w.minimize());
// A request the auto-sort runtime's close interception may turn into its own handling.
const requestClose = windowAction((w) => w.close());

/** Whether the window is maximised: asked at mount, on every resize of the page and after our own toggle. */
function useMaximized(): [boolean, () => void] {
  const [maximized, setMaximized] = useState(false);
  const live = useRef(true);
  const check = useCallback(() => {
    getCurrentWindow()
      .isMaximized()
      .then((value) => live.current && setMaximized(value === true))
      .catch(() => undefined);
  }, []);
  useEffect(() => {
    live.current = true;
    check();
    window.addEventListener("resize", check);
    return () => {
      live.current = false;
      window.removeEventListener("resize", check);
    };
  }, [check]);
  return [maximized, check];
}

export function TitleBar({ appMode, onModeChange, t, hideModes = false }: TitleBarProps) {
  useEffect(() => installDragRegions(), []);
  const [maximized, recheckMaximized] = useMaximized();
  const toggleMaximize = useMemo(() => windowAction((w) => w.toggleMaximize().finally(recheckMaximized)), [recheckMaximized]);
  // Under an open dialog the switch sits below its backdrop and the drag strip, out of reach.
  const covered = useOverlayOpen();

  return (
    <header
      className={mergeClassNames(
        "relative flex shrink-0 items-center bg-background pl-4 select-none",
        hideModes ? "h-10" : "h-12",
      )}
    >
      <div className="header-drag-shield fixed top-0 left-0 z-[60] h-12 w-[calc(100%-128px)]" {...drag} aria-hidden="true" />
      <div className="flex items-center gap-3" {...drag}>
        <img src="/vantry-logo-mini.svg" alt="Vantry" className={hideModes ? "h-5 w-auto" : "h-6 w-auto"} draggable={false} />
        {hideModes ? null : (
          <div
            data-tour="mode-switch"
            inert={covered}
            className={mergeClassNames("flex h-9 items-center gap-0.5 rounded-full bg-secondary p-0.5", !covered && "relative z-[61]")}
          >
            <ModeButton mode="structurer" active={appMode === "structurer"} label={t("modeStructurer")} onModeChange={onModeChange} />
            <ModeButton mode="ranger" active={appMode === "ranger"} label={t("modeRanger")} onModeChange={onModeChange} />
          </div>
        )}
      </div>
      <div className="h-full flex-1" {...drag} />
      <div className="relative z-[61] flex h-full items-stretch">
        <WindowButton label={t("winMinimize")} onClick={minimize}>
          <Minus size={16} aria-hidden="true" />
        </WindowButton>
        <WindowButton label={t(maximized ? "winRestore" : "winMaximize")} onClick={toggleMaximize}>
          {maximized ? <Copy size={13} className="-scale-x-100" aria-hidden="true" /> : <Square size={13} aria-hidden="true" />}
        </WindowButton>
        <WindowButton label={t("close")} onClick={requestClose} destructive>
          <X size={16} aria-hidden="true" />
        </WindowButton>
      </div>
    </header>
  );
}

function ModeButton({
  mode,
  active,
  label,
  onModeChange,
}: {
  mode: AppMode;
  active: boolean;
  label: string;
  onModeChange: (mode: AppMode) => void;
}) {
  const colour = mode === "structurer" ? "bg-mode-create" : "bg-mode-sort";
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={() => onModeChange(mode)}
      className={mergeClassNames(
        "flex h-8 items-center gap-1.5 rounded-full border border-transparent px-3.5 text-xs text-muted-foreground hover:text-foreground",
        active && "border-border bg-card font-semibold text-foreground shadow-sm",
      )}
    >
      <span className={mergeClassNames("h-1.5 w-1.5 rounded-full", active ? colour : "bg-subtle")} aria-hidden="true" />
      {label}
    </button>
  );
}

function WindowButton({
  label,
  onClick,
  destructive,
  children,
}: {
  label: string;
  onClick: () => void;
  destructive?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={mergeClassNames(
        "flex w-10 items-center justify-center text-muted-foreground",
        destructive ? "hover:bg-destructive hover:text-destructive-foreground" : "hover:bg-secondary hover:text-foreground",
      )}
    >
      {children}
    </button>
  );
}
