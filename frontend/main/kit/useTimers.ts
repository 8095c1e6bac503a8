// Delays a component starts and owns: those still pending when it unmounts are cleared, and none
// starts once it is gone, so nothing runs or sets state after it.
import { useEffect, useState } from "react";

export interface Timers {
  /** Runs `run` after `ms` unless cancelled or the owner unmounted first; returns the cancel. */
  after(ms: number, run: () => void): () => void;
  /** Aborted when the owner unmounts: a flow it started ends its own ticking with it. */
  readonly signal: AbortSignal;
}

interface OwnedTimers extends Timers {
  mount(): void;
  unmount(): void;
}

export function ownedTimers(): OwnedTimers {
  const pending = new Set<ReturnType<typeof setTimeout>>();
  let mounted = true;
  let ending = new AbortController();
  return {
    after(ms, run) {
      if (!mounted) return () => {};
      const timer = setTimeout(() => {
        pending.delete(timer);
        run();
      }, ms);
      pending.add(timer);
      return () => {
        clearTimeout(timer);
        pending.delete(timer);
      };
    },
    get signal() {
      return ending.signal;
    },
    mount() {
      mounted = true;
      if (ending.signal.aborted) ending = new AbortController();
    },
    unmount() {
      mounted = false;
      ending.abort();
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    },
  };
}

/** The component's own timers, the same object for its whole life. */
export function useTimers(): Timers {
  const [timers] = useState(ownedTimers);
  useEffect(() => {
    timers.mount();
    return () => timers.unmount();
  }, [timers]);
  return timers;
}
