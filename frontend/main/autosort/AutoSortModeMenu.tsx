// The auto-sort button of the Tidy page's header and its menu for the folder shown.
import { useEffect, useRef, useState } from "react";
import { Check, ChevronDown, FolderSync } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import {
  getAutoSortEntry,
  onAutoSortConfigChange,
  saveAutoSortEntry,
  setAutoSortMode,
  type AutoSortMode,
} from "./config";
import { onReviewChange, openReviewDialog, reviewCount } from "./reviewQueue";
import type { TidyTemplate } from "../tidy";

export interface AutoSortModeMenuProps {
  categoryId: string;
  label: string;
  path: string;
  preset: TidyTemplate | null | undefined;
}

function storedMode(categoryId: string): AutoSortMode {
  return getAutoSortEntry(categoryId)?.mode ?? "off";
}

export function AutoSortModeMenu({ categoryId, label, path, preset }: AutoSortModeMenuProps) {
  const { t } = useLocale();
  const [mode, setMode] = useState<AutoSortMode>(() => storedMode(categoryId));
  const [count, setCount] = useState(() => reviewCount(categoryId));
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const refresh = () => {
      setMode(storedMode(categoryId));
      setCount(reviewCount(categoryId));
    };
    refresh();
    setOpen(false);
    const stopConfig = onAutoSortConfigChange(refresh);
    const stopReview = onReviewChange(refresh);
    return () => {
      stopConfig();
      stopReview();
    };
  }, [categoryId]);

  // The stored entry follows the folder and template the page shows, its mode untouched.
  const presetText = preset ? JSON.stringify(preset) : "";
  useEffect(() => {
    const entry = getAutoSortEntry(categoryId);
    if (!entry || !path || !preset) return;
    if (entry.path === path && entry.label === label && JSON.stringify(entry.preset) === presetText) return;
    saveAutoSortEntry({ ...entry, path, label, preset });
  }, [categoryId, path, label, presetText]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!wrapper.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const disabled = !path || !preset;
  const active = mode !== "off";

  const chooseOff = () => {
    setAutoSortMode(categoryId, "off");
    setOpen(false);
  };
  const chooseOn = () => {
    if (mode !== "auto" && preset) saveAutoSortEntry({ categoryId, mode: "ask", path, label, preset });
    setOpen(false);
  };
  const backToAsk = () => {
    setAutoSortMode(categoryId, "ask");
    setOpen(false);
  };

  const radio = (checked: boolean, title: string, description: string, onClick: () => void) => (
    <button
      type="button"
      role="menuitemradio"
      aria-checked={checked}
      onClick={onClick}
      className="flex w-full items-start gap-2.5 rounded-lg px-2.5 py-2 text-left hover:bg-secondary"
    >
      <span className="mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center">
        {checked ? <Check size={14} className="text-success" aria-hidden="true" /> : null}
      </span>
      <span className="min-w-0">
        <span className="block text-[13px] font-medium text-foreground">{title}</span>
        <span className="block text-xs leading-4 text-muted-foreground">{description}</span>
      </span>
    </button>
  );

  return (
    <div ref={wrapper} className="relative" data-tour="auto-sort">
      <button
        type="button"
        disabled={disabled}
        title={t(disabled ? "asNoPath" : "asHint")}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="inline-flex h-8 items-center gap-1.5 rounded-lg border border-border bg-card px-2.5 text-xs font-medium text-foreground hover:bg-secondary disabled:pointer-events-none disabled:opacity-50"
      >
        <FolderSync size={14} aria-hidden="true" className={mergeClassNames(active ? "text-success" : "text-muted-foreground")} />
        <span>{t("asLabel")}</span>
        {active ? <span className="text-muted-foreground">· {t(mode === "auto" ? "asModeAuto" : "asModeOn")}</span> : null}
        {count > 0 ? (
          <span data-testid="auto-sort-review-badge" className="rounded-full bg-warning px-1.5 text-[10px] leading-4 font-semibold text-white">
            {count}
          </span>
        ) : null}
        <ChevronDown size={12} aria-hidden="true" />
      </button>
      {open ? (
        <div role="menu" className="absolute right-0 z-40 mt-1 w-[300px] rounded-xl border border-border bg-card p-1.5 shadow-modal">
          {count > 0 ? (
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setOpen(false);
                openReviewDialog();
              }}
              className="mb-1 w-full rounded-lg px-2.5 py-2 text-left text-[13px] font-medium text-warning hover:bg-secondary"
            >
              {count === 1 ? t("reviewMenuOne") : t("reviewMenuMany", { n: count })}
            </button>
          ) : null}
          {radio(mode === "off", t("asModeOff"), t("asModeOffDesc"), chooseOff)}
          {radio(mode !== "off", t("asModeOn"), t(mode === "auto" ? "asModeAutoDesc" : "asModeOnDesc"), chooseOn)}
          {mode === "auto" ? (
            <button
              type="button"
              role="menuitem"
              onClick={backToAsk}
              className="mt-1 w-full rounded-lg px-2.5 py-2 text-left text-[13px] text-foreground hover:bg-secondary"
            >
              {t("asBackToAsk")}
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
