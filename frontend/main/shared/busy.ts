// The Tidy page's busy state, published through one module-level slot so that the root's
// mode switch and quit guard and the update prompt can ask it without owning the page.

export interface RangerBusyHandle {
  /** A rule run or an undo is running, or the AI flow is analysing, organising or proposing. */
  busy: boolean;
  /** The AI flow is open, no undo runs, and it is analysing, organising or proposing. */
  cancellable: boolean;
  /** Leaves the AI flow. */
  cancel: () => void;
  /** A rule run is running or the AI flow is moving files. */
  moving: boolean;
  /** An undo is running. */
  undoing: boolean;
  /** Stops the running move, which then puts back what it had moved. */
  stopAndRestore: () => void;
}

let slot: RangerBusyHandle | null = null;

export function setRangerBusyHandle(handle: RangerBusyHandle | null): void {
  slot = handle;
}

export function getRangerBusyHandle(): RangerBusyHandle | null {
  return slot;
}
