// Explains, the first times the window is closed, that the program keeps running in the
// notification area. Opens on `vantry:close-to-tray-intro`.
import { useEffect, useState } from "react";
import { Button, useLocale } from "../../appShell";
import { closeToTray, CLOSE_TO_TRAY_INTRO_EVENT } from "./closeToTray";
import { DontAskAgain } from "../kit/DontAskAgain";
import { Modal } from "../kit/Modal";
import { quitApp } from "./quit";

export function CloseToTrayDialog() {
  const { t } = useLocale();
  const [open, setOpen] = useState(false);
  // Ticked when the dialog is created; kept between openings while the page lives.
  const [dontShowAgain, setDontShowAgain] = useState(true);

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
          <DontAskAgain
            className="mr-auto"
            checked={dontShowAgain}
            onChange={setDontShowAgain}
            label={t("asCloseDontShow")}
          />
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
