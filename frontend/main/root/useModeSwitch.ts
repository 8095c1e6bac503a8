// Switching between Tidy and Create, and quitting, while the Tidy page may be moving files:
// asked, waited for or refused as its busy handle says.
import { useCallback, useEffect, useState } from "react";
import type { TranslateFn } from "../../appShell";
import type { CreateCategory } from "../create/model";
import type { ToastAction } from "../kit/Toast";
import { getRangerBusyHandle } from "../shared/busy";
import { loadLastCreateCategory } from "../shared/remembered";
import { createTidyQuitGuard, quitWhenIdle, setQuitGuard } from "../window/quit";
import { showMainWindow } from "../window/windowHelpers";
import { categoryForCreateSwitch, categoryRoute, decideModeChange, type AppMode, type CreateTab, type PageMode } from "./routes";
import type { ConfirmRequest } from "./useRootDialogs";

interface ModeSwitchInput {
  t: TranslateFn;
  appMode: AppMode;
  categories: readonly CreateCategory[];
  sidebarOrder: readonly string[];
  navigateTo: (route: string) => void;
  setAppMode: (mode: AppMode) => void;
  setPageMode: (mode: PageMode) => void;
  setCreateTab: (tab: CreateTab) => void;
  setActiveCategory: (id: string | null) => void;
  setConfirmRequest: (request: ConfirmRequest) => void;
  closeConfirm: () => void;
  showToast: (message: string, actions?: readonly ToastAction[]) => void;
}

export function useModeSwitch(input: ModeSwitchInput) {
  const { t, appMode, categories, sidebarOrder, navigateTo, setAppMode, setPageMode, setCreateTab, setActiveCategory, setConfirmRequest, closeConfirm, showToast } = input;
  const [quitWaiting, setQuitWaiting] = useState(false);

  const switchMode = useCallback(
    (mode: AppMode) => {
      setAppMode(mode);
      if (mode === "ranger") {
        navigateTo("#/ranger");
        return;
      }
      const id = categoryForCreateSwitch(loadLastCreateCategory(), sidebarOrder, categories);
      if (!id) return;
      setPageMode("normal");
      setCreateTab("presets");
      setActiveCategory(id);
      navigateTo(categoryRoute(id, "presets"));
    },
    [categories, sidebarOrder],
  );

  const requestModeChange = useCallback(
    (mode: AppMode) => {
      const decision = decideModeChange(appMode, mode, getRangerBusyHandle());
      if (decision.kind === "switch") return switchMode(mode);
      if (decision.kind === "wait") return showToast(t("rgWaitBusy"));
      setConfirmRequest({
        isOpen: true,
        title: t("rgLeaveAITitle"),
        message: t("rgLeaveAIText"),
        showDontAskAgain: false,
        onConfirm: () => {
          getRangerBusyHandle()?.cancel();
          closeConfirm();
          switchMode(mode);
        },
      });
    },
    [appMode, closeConfirm, showToast, switchMode, t],
  );

  // The one quit guard: registered again with each language so its texts follow.
  useEffect(() => {
    setQuitGuard(
      createTidyQuitGuard(() => {
        void showMainWindow();
        const undoOnly = !getRangerBusyHandle()?.moving;
        setConfirmRequest({
          isOpen: true,
          title: t("quitBusyTitle"),
          message: t(undoOnly ? "quitBusyUndoText" : "quitBusyText"),
          confirmText: t(undoOnly ? "quitBusyUndoConfirm" : "quitBusyConfirm"),
          cancelText: t("quitBusyStay"),
          tone: "neutral",
          showDontAskAgain: false,
          onConfirm: () => {
            closeConfirm();
            setQuitWaiting(true);
            showToast(t("quitBusyWaiting"));
          },
        });
      }),
    );
    return () => setQuitGuard(null);
  }, [closeConfirm, showToast, t]);

  // Once asked, quit as soon as the Tidy page has put everything back.
  useEffect(() => (quitWaiting ? quitWhenIdle() : undefined), [quitWaiting]);

  return { switchMode, requestModeChange };
}
