// The first-start questionnaire: a language, a path (sort or create), then three or four short
// questions. The window is fitted around the card while it shows and given back afterwards.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { FolderPlus, Sparkles } from "lucide-react";
import { Button, mergeClassNames, useLocale } from "../../appShell";
import * as dialog from "../../appShell/services/dialog";
import { getKnownDirs } from "../tidy";
import type { KnownDirs } from "../tidy";
import { mainSizingWindow, resizeForQuestionnaire, restoreMainWindowSize } from "../window/sizing";
import { QUESTIONNAIRE_CHROME_HEIGHT, QUESTIONNAIRE_WIDTH, type CreateAnswers, type SortAnswers } from "./kinds";
import { initialQuestionnaire, nextOutcome, STEP_COUNT, type QuestionnaireState, type QuestionPath } from "./questionnaireModel";
import { CreateScreen, ScreenTitle, SortScreen } from "./QuestionnaireScreens";

export interface QuestionnaireSizing {
  resize(width: number, height: number): void;
  restore(): Promise<void>;
}

const realSizing: QuestionnaireSizing = {
  resize: (width, height) => void resizeForQuestionnaire(mainSizingWindow(), width, height),
  restore: () => restoreMainWindowSize(mainSizingWindow()),
};

export interface OnboardingQuestionnaireProps {
  onFinishSort: (answers: SortAnswers) => void;
  onFinishCreate: (answers: CreateAnswers) => void;
  onSkip: () => void;
  /** Stand-ins for the window and the folder picker in tests. */
  sizing?: QuestionnaireSizing;
  pickFolder?: (title: string) => Promise<string | null>;
}

async function pickWithDialog(title: string): Promise<string | null> {
  try {
    const picked = await dialog.open({ directory: true, multiple: false, title });
    return typeof picked === "string" && picked ? picked : null;
  } catch {
    return null;
  }
}

const ERROR_CLEARING: readonly (keyof QuestionnaireState)[] = ["step", "path", "sortFolders", "contents", "items", "destChoice", "pickedDest"];

export function OnboardingQuestionnaire({ onFinishSort, onFinishCreate, onSkip, sizing = realSizing, pickFolder = pickWithDialog }: OnboardingQuestionnaireProps) {
  const { t, language, changeLanguage } = useLocale();
  const [state, setState] = useState<QuestionnaireState>(initialQuestionnaire);
  const [known, setKnown] = useState<KnownDirs | null>(null);
  const [finishing, setFinishing] = useState(false);
  const finishingRef = useRef(false);
  const card = useRef<HTMLDivElement>(null);
  const lastHeight = useRef(0);
  const sizingRef = useRef(sizing);
  sizingRef.current = sizing;

  useEffect(() => {
    let alive = true;
    void getKnownDirs().then((k) => alive && setKnown(k));
    return () => {
      alive = false;
    };
  }, []);

  /** Changes answers; the error line clears when the step, the path or a list of answers changes. */
  const update = useCallback((change: Partial<QuestionnaireState>) => {
    setState((s) => {
      const next = { ...s, ...change };
      if (ERROR_CLEARING.some((k) => k in change && change[k] !== s[k])) next.error = "";
      return next;
    });
  }, []);

  // The window follows the card's height; small changes are not worth a resize.
  useLayoutEffect(() => {
    const element = card.current;
    if (!element) return;
    let frame = 0;
    const measure = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (finishingRef.current) return;
        const wanted = Math.ceil(element.getBoundingClientRect().height) + QUESTIONNAIRE_CHROME_HEIGHT;
        if (Math.abs(wanted - lastHeight.current) < 2) return;
        lastHeight.current = wanted;
        sizingRef.current.resize(QUESTIONNAIRE_WIDTH, wanted);
      });
    };
    measure();
    if (typeof ResizeObserver === "undefined") return () => cancelAnimationFrame(frame);
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
    };
  }, []);

  // Leaving without a finish still gives the window back.
  useEffect(
    () => () => {
      if (!finishingRef.current) void sizingRef.current.restore();
    },
    [],
  );

  /** Only the first finish counts: the card goes, the window is restored, then the answer is given. */
  const finish = (then: () => void) => {
    if (finishingRef.current) return;
    finishingRef.current = true;
    setFinishing(true);
    void sizingRef.current.restore().finally(then);
  };

  const next = () => {
    const outcome = nextOutcome(state, known);
    if (outcome.kind === "error") return update({ error: t(outcome.key) });
    if (outcome.kind === "sort") return finish(() => onFinishSort(outcome.answers));
    if (outcome.kind === "create") return finish(() => onFinishCreate(outcome.answers));
    update({ step: state.step + 1 });
  };

  const back = () => {
    if (state.path === null) return update({ languageStep: true });
    if (state.step === 0) return update({ path: null });
    update({ step: state.step - 1 });
  };

  const pick = async (title: string): Promise<string | null> => pickFolder(title);

  const path = state.languageStep ? null : state.path;
  const total = path ? STEP_COUNT[path] : 0;
  const last = path !== null && state.step === total - 1;

  return (
    <div className="flex min-h-0 flex-1 justify-center overflow-y-auto px-2 pt-0.5 pb-2">
      <div
        ref={card}
        data-testid="onboarding-card"
        className={mergeClassNames("flex h-fit w-full max-w-[560px] flex-col gap-4 rounded-2xl border border-border bg-card p-5 shadow-popover", finishing && "invisible")}
      >
        {path ? <StepHeader path={path} step={state.step} total={total} t={t} /> : null}
        {state.languageStep ? (
          <LanguageStep
            current={language}
            onPick={(l) => {
              changeLanguage(l);
              update({ languageStep: false });
            }}
          />
        ) : state.path === null ? (
          <PathChoice t={t} onPick={(p) => update({ path: p, step: 0 })} />
        ) : state.path === "sort" ? (
          <SortScreen state={state} known={known} t={t} language={language} update={update} pick={pick} />
        ) : (
          <CreateScreen state={state} known={known} t={t} language={language} update={update} pick={pick} />
        )}
        <div className="flex items-center gap-2 border-t border-border pt-3">
          {!state.languageStep ? (
            <Button variant="ghost" size="sm" onClick={back}>
              {t("onbBack")}
            </Button>
          ) : null}
          <p role="alert" className="min-w-0 flex-1 truncate text-xs text-destructive">
            {state.error}
          </p>
          <button type="button" onClick={() => finish(onSkip)} className="text-xs font-medium text-muted-foreground hover:text-foreground">
            {t("onbSkip")}
          </button>
          {path ? (
            <Button size="sm" onClick={next}>
              {t(last ? "onbFinish" : "onbNext")}
            </Button>
          ) : null}
        </div>
      </div>
    </div>
  );
}

function StepHeader({ path, step, total, t }: { path: QuestionPath; step: number; total: number; t: (k: string, p?: Record<string, string | number>) => string }) {
  return (
    <div className="flex flex-col gap-2">
      <div className="flex gap-1" aria-hidden="true">
        {Array.from({ length: total }, (_, i) => (
          <span key={i} className={mergeClassNames("h-1 flex-1 rounded-full", i <= step ? "bg-primary" : "bg-secondary")} />
        ))}
      </div>
      <div className="flex items-center gap-1.5 text-xs text-muted-foreground">
        <span className={mergeClassNames("h-2 w-2 rounded-full", path === "sort" ? "bg-mode-sort" : "bg-mode-create")} aria-hidden="true" />
        <span>
          {t(path === "sort" ? "modeRanger" : "modeStructurer")} · {t("onbStepOf", { n: step + 1, total })}
        </span>
      </div>
    </div>
  );
}

function LanguageStep({ current, onPick }: { current: string; onPick: (language: "fr" | "en") => void }) {
  const cards = [
    { id: "fr" as const, name: "Français", hint: "Vantry en français" },
    { id: "en" as const, name: "English", hint: "Vantry in English" },
  ];
  return (
    <>
      <ScreenTitle title="Choisissez votre langue · Choose your language" subtitle="Vous pourrez la changer plus tard dans Paramètres. · You can change it later in Settings." />
      <div className="grid grid-cols-2 gap-3">
        {cards.map((c) => (
          <button
            key={c.id}
            type="button"
            onClick={() => onPick(c.id)}
            className={mergeClassNames(
              "flex flex-col items-start gap-0.5 rounded-xl border p-4 text-left hover:border-border-strong",
              current === c.id ? "border-primary ring-2 ring-primary/20" : "border-border",
            )}
          >
            <span className="text-sm font-semibold text-foreground">{c.name}</span>
            <span className="text-xs text-muted-foreground">{c.hint}</span>
          </button>
        ))}
      </div>
    </>
  );
}

function PathChoice({ t, onPick }: { t: (k: string) => string; onPick: (path: QuestionPath) => void }) {
  const cards = [
    { id: "sort" as const, icon: <Sparkles size={20} />, dot: "bg-mode-sort", name: t("modeRanger"), desc: t("onbSortDesc"), badge: t("welcomeRecommended") },
    { id: "create" as const, icon: <FolderPlus size={20} />, dot: "bg-mode-create", name: t("modeStructurer"), desc: t("onbCreateDesc"), badge: "" },
  ];
  return (
    <>
      <ScreenTitle title={t("onbWelcomeTitle")} subtitle={t("onbWelcomeSub")} />
      <div className="flex flex-col gap-2">
        {cards.map((c) => (
          <button key={c.id} type="button" onClick={() => onPick(c.id)} className="flex items-center gap-3 rounded-xl border border-border p-3 text-left hover:border-border-strong">
            <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-secondary text-foreground" aria-hidden="true">
              {c.icon}
            </span>
            <span className="flex min-w-0 flex-1 flex-col">
              <span className="flex items-center gap-1.5 text-sm font-semibold text-foreground">
                <span className={mergeClassNames("h-2 w-2 rounded-full", c.dot)} aria-hidden="true" />
                {c.name}
              </span>
              <span className="text-xs text-muted-foreground">{c.desc}</span>
            </span>
            {c.badge ? <span className="shrink-0 rounded-full bg-success/15 px-2 py-0.5 text-2xs font-medium text-success">{c.badge}</span> : null}
          </button>
        ))}
      </div>
    </>
  );
}
