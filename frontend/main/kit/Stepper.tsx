import { Fragment } from "react";
import { Check } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";

export interface StepperProps {
  /** 1-based number of the current step. */
  current: number;
  /** Dictionary keys of the step labels. */
  steps?: readonly string[];
  /** Makes the done steps for which it answers true buttons that go back to them. */
  canGoBack?: (step: number) => boolean;
  onGoBack?: (step: number) => void;
}

const DEFAULT_STEPS = ["rgStepperFolder", "rgStepperAnalysis", "rgStepperSort"] as const;

export function Stepper({ current, steps = DEFAULT_STEPS, canGoBack, onGoBack }: StepperProps) {
  const { t } = useLocale();
  return (
    <ol aria-label={t("rgStepperLabel")} className="flex items-center gap-2">
      {steps.map((key, index) => {
        const n = index + 1;
        const state = n < current ? "done" : n === current ? "current" : "pending";
        return (
          <Fragment key={key}>
            {index > 0 ? (
              <li aria-hidden="true" className={mergeClassNames("h-px w-5", n <= current ? "bg-ai" : "bg-border")} />
            ) : null}
            <li aria-current={state === "current" ? "step" : undefined} data-state={state} className="flex items-center">
              {state === "done" && onGoBack && canGoBack?.(n) ? (
                <button
                  type="button"
                  data-step-back={n}
                  onClick={() => onGoBack(n)}
                  className="-mx-1.5 -my-1 flex items-center gap-1.5 rounded-md px-1.5 py-1 hover:bg-secondary"
                >
                  <StepFace n={n} state={state} label={t(key)} />
                </button>
              ) : (
                <span className="flex items-center gap-1.5">
                  <StepFace n={n} state={state} label={t(key)} />
                </span>
              )}
            </li>
          </Fragment>
        );
      })}
    </ol>
  );
}

function StepFace({ n, state, label }: { n: number; state: "done" | "current" | "pending"; label: string }) {
  return (
    <>
      <span
        className={mergeClassNames(
          "flex h-5 w-5 items-center justify-center rounded-full text-2xs font-semibold",
          state === "done" && "bg-ai text-white",
          state === "current" && "border border-ai text-ai",
          state === "pending" && "border border-border text-muted-foreground",
        )}
      >
        {state === "done" ? <Check size={12} aria-hidden="true" /> : n}
      </span>
      <span className={mergeClassNames("text-xs", state === "current" ? "font-semibold text-foreground" : "text-muted-foreground")}>{label}</span>
    </>
  );
}
