// After a clean rule run, auto-sort is offered once for the folder that ran, while it runs
// nowhere yet. A due offer waits for every other dialog (the undo confirmation, an update
// prompt) to close.
import { useCallback, useState } from "react";
import { useOverlayTurn } from "../kit/overlayStack";
import { useTimers } from "../kit/useTimers";
import type { TidyTemplate } from "../tidy";
import { AutoSortOfferDialog } from "./AutoSortOfferDialog";
import { markAutoSortOffered, saveAutoSortEntry, shouldOfferAutoSort } from "./config";
import { isAutoSortRuntimeStarted } from "./runtime";

const AUTO_SORT_OFFER_DELAY_MS = 1200;

export interface OfferTarget {
  categoryId: string;
  label: string;
  path: string;
  preset: TidyTemplate;
}

export function useAutoSortOffer() {
  const [offer, setOffer] = useState<OfferTarget | null>(null);
  const offerShown = useOverlayTurn(offer !== null);
  const timers = useTimers();
  const closeOffer = () => {
    markAutoSortOffered();
    setOffer(null);
  };
  const afterCleanRun = useCallback(
    (target: OfferTarget) => {
      timers.after(AUTO_SORT_OFFER_DELAY_MS, () => {
        if (isAutoSortRuntimeStarted() && shouldOfferAutoSort(target.categoryId)) setOffer(target);
      });
    },
    [timers],
  );
  const dialog =
    offer && offerShown ? (
      <AutoSortOfferDialog
        folder={offer.label}
        onAccept={() => {
          saveAutoSortEntry({ ...offer, mode: "ask" });
          closeOffer();
        }}
        onDecline={closeOffer}
      />
    ) : null;
  return { afterCleanRun, dialog };
}
