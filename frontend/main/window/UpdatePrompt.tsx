// Offers a newer version found by the silent check some seconds after start, once no other
// dialog is open (it never stacks over one the user is working in, nor over another offer). Never offers to install
// while the Tidy page is busy, so an update cannot cut a running move.
import { useEffect, useState } from "react";
import { LoaderCircle } from "lucide-react";
import { Button, useLocale } from "../../appShell";
import { isDesktopShell } from "../../appShell/ipc";
import { getRangerBusyHandle } from "../shared/busy";
import { Modal } from "../kit/Modal";
import { useOverlayTurn } from "../kit/overlayStack";
import { APP_VERSION, checkForUpdate, installUpdate, UPDATE_PROMPT_DELAY_MS, type UpdateCheckResult } from "./updates";

type Offer = Extract<UpdateCheckResult, { kind: "available" }>;
type PromptState = "idle" | "installing" | "busy" | "failed";

export function UpdatePrompt() {
  const { t } = useLocale();
  const [offer, setOffer] = useState<Offer | null>(null);
  const [state, setState] = useState<PromptState>("idle");
  const [percent, setPercent] = useState<number | null>(null);
  // A found offer waits for every other dialog to close; once shown it stays up.
  const shown = useOverlayTurn(offer !== null);

  useEffect(() => {
    if (!isDesktopShell()) return;
    let live = true;
    const timer = setTimeout(() => {
      void checkForUpdate().then((result) => {
        if (live && result.kind === "available") setOffer(result);
      });
    }, UPDATE_PROMPT_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, []);

  if (!offer || !shown) return null;
  const installing = state === "installing";

  const close = () => {
    if (!installing) setOffer(null);
  };

  const install = async () => {
    if (getRangerBusyHandle()?.busy) {
      setState("busy");
      return;
    }
    setState("installing");
    setPercent(null);
    const done = await installUpdate(offer.update, setPercent);
    if (!done) setState("failed");
  };

  const notes = offer.notes.trim();
  return (
    <Modal
      title={t("updPromptTitle")}
      subtitle={t("updPromptSub", { version: offer.version, current: APP_VERSION })}
      onClose={close}
      footer={
        <>
          <Button variant="ghost" size="sm" disabled={installing} onClick={close}>
            {t("updLater")}
          </Button>
          <Button size="sm" disabled={installing} onClick={() => void install()}>
            {installing ? <LoaderCircle size={14} className="animate-spin" aria-hidden="true" /> : null}
            {t("updInstall")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-3 text-sm">
        <p className="text-foreground">{t("updPromptText")}</p>
        {notes ? <div className="rounded-lg bg-secondary p-3 text-xs whitespace-pre-line text-muted-foreground">{notes}</div> : null}
        {installing ? <p className="text-xs text-muted-foreground">{t("updInstalling", { percent: percent ?? 0 })}</p> : null}
        {state === "failed" ? <p className="text-xs text-destructive">{t("updFailed")}</p> : null}
        {state === "busy" ? <p className="text-xs text-warning">{t("updBusy")}</p> : null}
      </div>
    </Modal>
  );
}
