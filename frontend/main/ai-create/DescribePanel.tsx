// The first step: one sentence about the user's activity, what it is for, and examples.
import { useEffect, useRef } from "react";
import { Sparkles } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import { SegmentedControl } from "../kit/SegmentedControl";
import type { AIUsage } from "./model";
import type { AICreateState } from "./useAICreate";

export const AI_CREATE_EXAMPLES = [
  { short: "aiEx1Short", text: "aiEx1" },
  { short: "aiEx2Short", text: "aiEx2" },
  { short: "aiEx3Short", text: "aiEx3" },
  { short: "aiEx4Short", text: "aiEx4" },
] as const;

const USAGES: readonly { value: AIUsage; key: string }[] = [
  { value: "personal", key: "aiUsagePersonal" },
  { value: "work", key: "aiUsageWork" },
  { value: "both", key: "aiUsageBoth" },
];

export function DescribePanel({ ai }: { ai: AICreateState }) {
  const { t } = useLocale();
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <div
      className={mergeClassNames(
        "flex flex-1 items-center justify-center rounded-2xl border border-dashed border-border p-6",
        ai.busy && "pointer-events-none opacity-70",
      )}
    >
      <div className="flex w-full max-w-[36rem] flex-col gap-3">
        <h2 className="flex items-center gap-2 text-sm font-semibold text-foreground">
          <Sparkles size={16} className="text-ai" aria-hidden="true" />
          {t("aiDescribeTitle")}
        </h2>
        <textarea
          ref={field}
          rows={3}
          maxLength={600}
          value={ai.description}
          placeholder={t("aiDescribePh")}
          aria-label={t("aiDescribeTitle")}
          onChange={(e) => ai.setDescription(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
              e.preventDefault();
              void ai.generate();
            }
          }}
          className="w-full resize-none rounded-xl border border-border bg-background p-3 text-sm text-foreground focus:border-ai/60 focus:outline-none"
        />
        <div className="flex flex-wrap items-center justify-between gap-2">
          <SegmentedControl
            value={ai.usage}
            options={USAGES.map((u) => ({ value: u.value, label: t(u.key) }))}
            onChange={ai.setUsage}
          />
          <span className="hidden text-2xs text-muted-foreground sm:inline">{t("aiCtrlEnter")}</span>
        </div>
        <div className="flex flex-wrap items-center gap-1.5">
          <span className="text-xs text-muted-foreground">{t("aiTryLabel")}</span>
          {AI_CREATE_EXAMPLES.map((ex) => (
            <button
              key={ex.short}
              type="button"
              title={t(ex.text)}
              onClick={() => {
                ai.setDescription(t(ex.text));
                field.current?.focus();
              }}
              className="rounded-full border border-border px-2.5 py-0.5 text-xs text-foreground hover:border-ai/50 hover:bg-ai/10"
            >
              {t(ex.short)}
            </button>
          ))}
        </div>
        {ai.error ? (
          <p role="alert" className="text-xs text-destructive">
            {t(ai.error)}
          </p>
        ) : null}
      </div>
    </div>
  );
}
