// The notifier window's card: new files to sort ("ask"), files just sorted ("done", with Undo),
// files left to check ("review") or files that could not be sorted or put back ("failed"). It
// only shows what the main window sends and answers back.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { ArrowRight, ChevronUp, Loader2, X } from "lucide-react";
import { Button, translate, type Language, type TranslateParams } from "../appShell";
import { emit, listen } from "../appShell/ipc";
import {
  NOTIFIER_ANSWER_EVENT,
  NOTIFIER_READY_EVENT,
  NOTIFIER_SHOW_EVENT,
  type NotifierAction,
  type NotifierPayload,
} from "../appShell/notifierProtocol";
import { getCurrentWindow } from "../appShell/services/window";
import { moveCauseText } from "../appShell/moveCauses";
import { placeNotifierWindow } from "./placement";

export const DONE_DISMISS_MS = 5000;
export const HOVER_RECHECK_MS = 1500;

function storedLanguage(): Language {
  try {
    return localStorage.getItem("vantry_language") === "en" ? "en" : "fr";
  } catch {
    return "fr";
  }
}

function applyStoredTheme(): void {
  let theme: string | null = null;
  try {
    theme = localStorage.getItem("vantry_theme");
  } catch {
    theme = null;
  }
  const systemDark = typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
  const dark = theme === "dark" || (theme !== "light" && systemDark);
  document.documentElement.classList.toggle("dark", dark);
}

function titleOf(payload: NotifierPayload, tr: (key: string, params?: TranslateParams) => string): string {
  const many = payload.total > 1;
  const params = { n: payload.total, zone: payload.zoneLabel };
  if (payload.kind === "done") return tr(many ? "asDoneMany" : "asDoneOne", params);
  if (payload.kind === "review") return tr(many ? "asReviewMany" : "asReviewOne", params);
  if (payload.kind === "failed" && payload.undo) return tr(many ? "asUndoFailedMany" : "asUndoFailedOne", params);
  if (payload.kind === "failed") return tr(many ? "asFailedMany" : "asFailedOne", params);
  return tr(many ? "asNewMany" : "asNewOne", params);
}

const Logo = () => <img src="/vantry-logo-mini.svg" alt="Vantry" className="h-4 w-4 shrink-0" />;

export function NotifierCard() {
  const [payload, setPayload] = useState<NotifierPayload | null>(null);
  const [remember, setRemember] = useState(false);
  const [sorting, setSorting] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const [language, setLanguage] = useState<Language>(storedLanguage);
  const hovered = useRef(false);
  const card = useRef<HTMLDivElement>(null);
  const tr = useCallback((key: string, params?: TranslateParams) => translate(language, key, params), [language]);

  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    void listen<NotifierPayload>(NOTIFIER_SHOW_EVENT, (e) => {
      applyStoredTheme();
      setLanguage(storedLanguage());
      setRemember(false);
      setSorting(false);
      setExpanded(false);
      setPayload(e.payload);
    })
      .then((unlisten) => {
        if (gone) return unlisten();
        stop = unlisten;
        return emit(NOTIFIER_READY_EVENT);
      })
      .catch((error) => console.error("[Rangement auto] Notification impossible :", error));
    return () => {
      gone = true;
      stop?.();
    };
  }, []);

  useLayoutEffect(() => {
    if (!payload || !card.current) return;
    const box = card.current.getBoundingClientRect();
    placeNotifierWindow(box.width + 16, box.height + 16).catch((error) =>
      console.error("[Rangement auto] Placement impossible :", error),
    );
  }, [payload, sorting, expanded]);

  const answer = useCallback(
    (action: NotifierAction) => {
      if (!payload) return;
      const message = { id: payload.id, action, remember };
      if (action === "sort") {
        setSorting(true);
      } else {
        setPayload(null);
        getCurrentWindow().hide().catch(() => undefined);
      }
      emit(NOTIFIER_ANSWER_EVENT, message).catch((error) => console.error("[Rangement auto] Réponse impossible :", error));
    },
    [payload, remember],
  );

  // A done toast closes by itself after 5 s, later while the pointer rests on it.
  useEffect(() => {
    if (payload?.kind !== "done" || expanded) return;
    let timer: ReturnType<typeof setTimeout>;
    const check = () => {
      if (hovered.current) timer = setTimeout(check, HOVER_RECHECK_MS);
      else answer("dismiss");
    };
    timer = setTimeout(check, DONE_DISMISS_MS);
    return () => clearTimeout(timer);
  }, [payload, expanded, answer]);

  if (!payload) return null;
  const title = titleOf(payload, tr);
  const hover = { onMouseEnter: () => (hovered.current = true), onMouseLeave: () => (hovered.current = false) };
  const closeButton = (
    <button
      type="button"
      aria-label={tr("close")}
      title={tr("close")}
      onClick={() => answer("dismiss")}
      className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full text-muted-foreground hover:bg-secondary hover:text-foreground"
    >
      <X size={14} aria-hidden="true" />
    </button>
  );

  if (payload.kind === "done" && !expanded) {
    return (
      <div className="p-2">
        <div
          ref={card}
          {...hover}
          data-testid="notifier-card"
          className="flex w-max max-w-[480px] items-center gap-2 rounded-xl border border-border bg-card py-1.5 pr-1.5 pl-2 shadow-modal"
        >
          <button
            type="button"
            title={tr("asSeeDetails")}
            onClick={() => setExpanded(true)}
            className="flex min-w-0 items-center gap-2 text-left text-[13px] font-medium text-foreground"
          >
            <Logo />
            <span className="truncate">{title}</span>
            <ChevronUp size={14} aria-hidden="true" className="shrink-0 text-muted-foreground" />
          </button>
          <button type="button" onClick={() => answer("undo")} className="shrink-0 px-1.5 text-xs font-semibold text-primary hover:underline">
            {tr("asUndo")}
          </button>
          {closeButton}
        </div>
      </div>
    );
  }

  const hidden = payload.total - payload.items.length;
  return (
    <div className="p-2">
      <div ref={card} {...hover} data-testid="notifier-card" className="w-[392px] rounded-2xl border border-border bg-card p-3 shadow-modal">
        <div className="flex items-center justify-between">
          <Logo />
          {closeButton}
        </div>
        <p className="mt-1 text-[13px] font-semibold text-foreground">{title}</p>
        <ul className="mt-1.5 space-y-1">
          {payload.items.map((item, i) => (
            <li key={i} className="flex min-w-0 items-center gap-1.5 text-xs text-muted-foreground">
              <span className="truncate font-medium text-foreground">{item.fileName}</span>
              {payload.kind !== "review" ? (
                <>
                  <ArrowRight size={12} aria-hidden="true" className="shrink-0" />
                  <span className="truncate">{item.folderLabel}</span>
                </>
              ) : null}
            </li>
          ))}
        </ul>
        {hidden > 0 && payload.items.length > 0 ? <p className="mt-1 text-xs text-muted-foreground">{tr("asMore", { n: hidden })}</p> : null}
        {payload.kind === "failed" ? (
          <p className="mt-1.5 text-xs text-foreground">
            {tr(payload.undo ? "asUndoFailedWhy" : "asFailedWhy", { cause: moveCauseText(tr, payload.error ?? "") })}
          </p>
        ) : null}
        <div className="mt-2.5 flex items-center justify-end gap-2">
          {payload.kind === "ask" ? (
            <>
              <label title={tr("asRememberTitle", { zone: payload.zoneLabel })} className="mr-auto flex items-center gap-1.5 text-xs text-muted-foreground">
                <input type="checkbox" checked={remember} disabled={sorting} onChange={(e) => setRemember(e.target.checked)} />
                {tr("asRemember")}
              </label>
              <Button size="xs" variant="outline" disabled={sorting} onClick={() => answer("ignore")}>
                {tr("asIgnore")}
              </Button>
              <Button size="xs" disabled={sorting} onClick={() => answer("sort")}>
                {sorting ? <Loader2 size={12} className="animate-spin" aria-hidden="true" /> : null}
                {tr(sorting ? "asSorting" : "asSort")}
              </Button>
            </>
          ) : null}
          {payload.kind === "done" ? (
            <Button size="xs" variant="outline" onClick={() => answer("undo")}>
              {tr("asUndo")}
            </Button>
          ) : null}
          {payload.kind === "review" ? (
            <>
              <Button size="xs" variant="ghost" onClick={() => answer("dismiss")}>
                {tr("asLater")}
              </Button>
              <Button size="xs" onClick={() => answer("review")}>
                {tr("asReviewAction")}
              </Button>
            </>
          ) : null}
        </div>
      </div>
    </div>
  );
}
