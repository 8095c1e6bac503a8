// The guided tour's steps per mode, the run buttons the guides wait for, and the marks of the
// tours already seen.
import { writeStorage } from "../../appShell/storage";

export type TourMode = "ranger" | "create";

export interface TourStep {
  selector: string;
  /** Dictionary keys. */
  title: string;
  text: string;
}

export const tourDoneKey = (mode: TourMode) => `vantry_tour_done_${mode}`;

export const RUN_BUTTON_SELECTORS: Readonly<Record<TourMode, string>> = {
  ranger: '[data-spotlight="ranger-run"]',
  create: '[data-spotlight="create-run"]',
};

/** An open dialog of the interface kit: the tour waits until none is shown. */
export const OPEN_MODAL_SELECTOR = ".fixed.inset-0.z-50";

const step = (selector: string, title: string, text: string): TourStep => ({ selector, title, text });

export const TOUR_STEPS: Readonly<Record<TourMode, readonly TourStep[]>> = {
  ranger: [
    step('[data-tour="mode-switch"]', "tourModeTitle", "tourModeText"),
    step('[data-tour="sidebar-list"]', "tourFoldersTitle", "tourFoldersText"),
    step('[data-tour="ranger-presets"]', "tourPresetsTitle", "tourPresetsText"),
    step('[data-tour="ranger-preview"]', "tourPreviewTitle", "tourRangerPreviewText"),
    step(RUN_BUTTON_SELECTORS.ranger, "tourRunTitle", "tourRunText"),
    step('[data-tour="history"]', "tourHistoryTitle", "tourRangerHistoryText"),
    step('[data-tour="auto-sort"]', "tourAutoTitle", "tourAutoText"),
    step('[data-tour="ai"]', "tourAITitle", "tourRangerAIText"),
  ],
  create: [
    step('[data-tour="mode-switch"]', "tourModeTitle", "tourModeText"),
    step('[data-tour="sidebar-list"]', "tourCategoriesTitle", "tourCategoriesText"),
    step('[data-tour="create-project"]', "tourProjectTitle", "tourProjectText"),
    step('[data-tour="create-structures"]', "tourStructuresTitle", "tourStructuresText"),
    step('[data-tour="create-preview"]', "tourPreviewTitle", "tourCreatePreviewText"),
    step(RUN_BUTTON_SELECTORS.create, "tourCreateRunTitle", "tourCreateRunText"),
    step('[data-tour="history"]', "tourHistoryTitle", "tourCreateHistoryText"),
    step('[data-tour="ai"]', "tourAITitle", "tourCreateAIText"),
  ],
};

/** Seen, or unreadable (then no tour starts). */
export function isTourDone(mode: TourMode): boolean {
  try {
    const value = localStorage.getItem(tourDoneKey(mode));
    return value !== null && value !== "";
  } catch {
    return true;
  }
}

export function markTourDone(mode: TourMode): void {
  writeStorage(tourDoneKey(mode), "1");
}

export function resetTours(): void {
  for (const mode of ["ranger", "create"] as const) {
    try {
      localStorage.removeItem(tourDoneKey(mode));
    } catch {
      /* ignored: the tour then simply does not replay */
    }
  }
}
