// Explains, the first times the window is closed, that the program keeps running in the
// notification area. Opens on `qly:close-to-tray-intro`.
import { useEffect, useId, useState } from "react";
import { Button, useLocale } from "../../appShell";
import { closeToTray, CLOSE_TO_TRAY_INTRO_EVENT } from "./closeToTray";
import { Modal } from "./Modal";
import { quitApp } from "./quit";

export function CloseToTrayDialog() {
  const { t } = useLocale();
  const [open, setOpen] = useState(false);
  // Ticked when the dialog is created; kept between openings while the page lives.
  const [dontShowAgain, setDontShowAgain] = useState(true);
  const boxId = useId();

  useEffect(() => {
    const onIntro = () => setOpen(true);
    window.addEventListener(CLOSE_TO_TRAY_INTRO_EVENT, onIntro);
    return () => window.removeEventListener(CLOSE_TO_TRAY_INTRO_EVENT, onIntro);
  }, []);

  if (!open) return null;
  return (
    <Modal
      title={t("asCloseTitle")}
      widthClass="max-w-[460px]"
      onClose={() => setOpen(false)}
      footer={
        <div className="flex w-full items-center gap-2">
          <label htmlFor={boxId} className="mr-auto flex cursor-pointer items-center gap-2 text-xs text-muted-foreground">
            <input
              id={boxId}
              type="checkbox"
              checked={dontShowAgain}
              onChange={(event) => setDontShowAgain(event.target.checked)}
              className="h-3.5 w-3.5 accent-primary"
            />
            {t("asCloseDontShow")}
          </label>
          <Button
            variant="outline"
            size="sm"
            onClick={() => void quitApp().catch((error) => console.error("[Quitter] Fermeture impossible :", error))}
          >
            {t("asCloseQuit")}
          </Button>
          <Button
            size="sm"
            onClick={() => {
              setOpen(false);
              closeToTray(dontShowAgain);
            }}
          >
            {t("asCloseOk")}
          </Button>
        </div>
      }
    >
      <p className="text-sm text-muted-foreground">{t("asCloseText")}</p>
    </Modal>
  );
}
