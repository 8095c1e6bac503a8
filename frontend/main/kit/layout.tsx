// Layout pieces of the settings dialog and of every page beside the sidebar.
import type { ReactNode } from "react";
import { X } from "lucide-react";
import { Button, mergeClassNames } from "../../appShell";

export interface SettingsSectionProps {
  title: ReactNode;
  description?: ReactNode;
  tone?: "default" | "danger";
  children?: ReactNode;
}

export function SettingsSection({ title, description, tone = "default", children }: SettingsSectionProps) {
  const danger = tone === "danger";
  return (
    <section className="flex flex-col gap-2">
      <div>
        <h3 className={mergeClassNames("text-[13px] font-semibold", danger ? "text-destructive" : "text-foreground")}>{title}</h3>
        {description ? <p className="mt-0.5 text-xs text-muted-foreground">{description}</p> : null}
      </div>
      <div
        className={mergeClassNames(
          "divide-y overflow-hidden rounded-xl border bg-card",
          danger ? "divide-destructive/30 border-destructive/40" : "divide-border border-border",
        )}
      >
        {children}
      </div>
    </section>
  );
}

export interface SettingsRowProps {
  title: ReactNode;
  description?: ReactNode;
  control?: ReactNode;
  children?: ReactNode;
  muted?: boolean;
}

export function SettingsRow({ title, description, control, children, muted }: SettingsRowProps) {
  return (
    <div className="px-4 py-2.5">
      <div className="flex items-center justify-between gap-4">
        <div className="min-w-0">
          <div className={mergeClassNames("text-[13px] font-medium", muted ? "text-muted-foreground" : "text-foreground")}>{title}</div>
          {description ? <div className="mt-0.5 text-xs text-muted-foreground">{description}</div> : null}
        </div>
        {control ? <div className="flex shrink-0 items-center gap-2">{control}</div> : null}
      </div>
      {children}
    </div>
  );
}

export interface PageFrameProps {
  children?: ReactNode;
  className?: string;
}

/** The content area beside the sidebar: one scrolling card. */
export function PageFrame({ children, className }: PageFrameProps) {
  return (
    <div className="flex min-h-0 min-w-0 flex-1 bg-background px-3 pt-1.5 pb-3">
      <div className="mx-auto h-full w-full max-w-[1600px] overflow-y-auto rounded-2xl border border-border bg-card">
        <div className={mergeClassNames("flex min-h-full flex-col gap-3 p-3 sm:p-4", className)}>{children}</div>
      </div>
    </div>
  );
}

/**
 * Holds a page's main action at the bottom of the page's scrolling area while the page is taller
 * than the window, so it is never below the fold; in its own place otherwise.
 */
export function StickyAction({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={mergeClassNames("sticky bottom-0 z-10 -mx-1 bg-card px-1 pt-1 pb-1", className)}>{children}</div>;
}

export interface PageHeaderProps {
  icon?: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  subtitleClassName?: string;
  actions?: ReactNode;
  mode?: "create" | "sort";
  crumb?: ReactNode;
}

export function PageHeader({ icon, title, subtitle, subtitleClassName, actions, mode, crumb }: PageHeaderProps) {
  const dot = mode === "create" ? "bg-mode-create" : mode === "sort" ? "bg-mode-sort" : "bg-subtle";
  return (
    <div className="flex items-center justify-between gap-4 border-b border-border pb-3">
      <div className="min-w-0">
        {crumb ? (
          <div className="mb-1 flex items-center gap-1.5 text-2xs text-muted-foreground">
            <span className={mergeClassNames("h-1.5 w-1.5 rounded-full", dot)} aria-hidden="true" />
            {crumb}
          </div>
        ) : null}
        <div className="flex min-w-0 items-center gap-2">
          {icon}
          <h1 className="truncate text-lg font-semibold text-foreground">{title}</h1>
        </div>
        {subtitle ? <p className={mergeClassNames("mt-0.5 text-xs text-muted-foreground", subtitleClassName)}>{subtitle}</p> : null}
      </div>
      {actions ? <div className="flex shrink-0 items-center gap-3">{actions}</div> : null}
    </div>
  );
}

export interface QuitButtonProps {
  label: ReactNode;
  onClick: () => void;
}

export function QuitButton({ label, onClick }: QuitButtonProps) {
  return (
    <Button variant="outline" size="sm" className="h-8" onClick={onClick}>
      <X size={14} aria-hidden="true" />
      {label}
    </Button>
  );
}
