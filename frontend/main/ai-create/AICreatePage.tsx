// The AI Create page: describe an activity, watch the proposal fill in, adjust it by hand or in
// words, and add it to Create. The model is reached only through the `callAI` it is given.
import { Check, Loader2, Sparkles } from "lucide-react";
import { Button, mergeClassNames, useLocale } from "../../appShell";
import type { CreateCategory } from "../create";
import type { InjectMode } from "../create";
import { AI_BUTTON_CLASS } from "../kit/constants";
import { PageHeader, QuitButton } from "../kit/layout";
import { Modal } from "../kit/Modal";
import { Stepper } from "../kit/Stepper";
import { DescribePanel } from "./DescribePanel";
import type { CallAI } from "./drivers";
import { InjectDialog } from "./InjectDialog";
import { ProposalDetail } from "./ProposalDetail";
import { ProposalList } from "./ProposalList";
import { useAICreate, type AICreateState } from "./useAICreate";

export const AI_CREATE_STEPS = ["aiStepDescribe", "aiStepProposal", "aiStepAdd"] as const;

export interface AICreatePageProps {
  callAI: CallAI;
  existingCategories: readonly CreateCategory[];
  onInject: (categories: CreateCategory[], mode: InjectMode) => void;
  onClose: () => void;
}

function MainButton({ ai }: { ai: AICreateState }) {
  const { t } = useLocale();
  const describe = ai.step === "describe";
  const enabled = describe ? ai.canGenerate : ai.canAdd;
  let label: string;
  if (ai.busy === "generate") label = ai.progress ? t("aiGeneratingProgress", { done: ai.progress.done, total: ai.progress.total }) : t("aiGenerating");
  else label = t(describe ? "aiGenerate" : "aiAddToCreate");
  const Icon = ai.busy === "generate" ? Loader2 : describe ? Sparkles : Check;
  return (
    <button
      type="button"
      data-testid="ai-create-main"
      disabled={!enabled}
      onClick={() => (describe ? void ai.generate() : ai.openInject())}
      // While it works the label says what it does: no dimming then.
      className={mergeClassNames(AI_BUTTON_CLASS, "w-full shrink-0", ai.busy === "generate" ? "cursor-progress" : !enabled && "cursor-not-allowed opacity-60")}
    >
      <Icon size={16} className={ai.busy === "generate" ? "animate-spin" : undefined} aria-hidden="true" />
      {label}
    </button>
  );
}

export function AICreatePage({ callAI, existingCategories, onInject, onClose }: AICreatePageProps) {
  const { t, language } = useLocale();
  const ai = useAICreate({ callAI, language, t, existingCategories, onInject, onClose });
  const current = ai.injectOpen ? 3 : ai.step === "proposal" ? 2 : 1;
  return (
    <div className="flex h-[calc(100vh-100px)] min-h-[500px] animate-in fade-in flex-col gap-3">
      <PageHeader
        mode="create"
        crumb={t("modeStructurer")}
        icon={<Sparkles size={18} className="text-ai" aria-hidden="true" />}
        title={t("customizeAI")}
        subtitle={t("aiPageSubtitle")}
        actions={
          <>
            <Stepper current={current} steps={AI_CREATE_STEPS} />
            <QuitButton label={t("rgQuit")} onClick={ai.requestClose} />
          </>
        }
      />
      {ai.step === "describe" ? (
        <DescribePanel ai={ai} />
      ) : (
        <div className="grid min-h-0 flex-1 gap-3 md:grid-cols-[300px_1fr]">
          <ProposalList ai={ai} />
          <ProposalDetail ai={ai} />
        </div>
      )}
      <MainButton ai={ai} />
      {ai.injectOpen && ai.proposal ? (
        <InjectDialog
          categoryCount={ai.proposal.categories.length}
          existingCount={existingCategories.length}
          onAdd={() => ai.inject("add")}
          onReplace={() => ai.inject("replace")}
          onCancel={ai.cancelInject}
        />
      ) : null}
      {ai.closeOpen ? (
        <Modal
          title={t("aiCloseTitle")}
          subtitle={t("aiCloseText")}
          widthClass="max-w-[380px]"
          bodyClassName="hidden"
          onClose={ai.stay}
          footer={
            <>
              <Button variant="outline" size="sm" onClick={ai.stay}>
                {t("aiStay")}
              </Button>
              <Button variant="destructive" size="sm" onClick={ai.leave}>
                {t("aiLeave")}
              </Button>
            </>
          }
        />
      ) : null}
    </div>
  );
}
