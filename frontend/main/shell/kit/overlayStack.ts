// The overlays open in this window, in opening order: the topmost one alone answers Escape
// and holds the keyboard, and the title bar lowers its mode switch under them.
import { useEffect, useSyncExternalStore } from "react";

let stack: readonly symbol[] = [];
const listeners = new Set<() => void>();

function publish(next: readonly symbol[]): void {
  stack = next;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Whether `layer` is the topmost open overlay. */
export function isTopOverlay(layer: symbol): boolean {
  return stack[stack.length - 1] === layer;
}

/** Counts the calling component as an open overlay while it is mounted (and `open` holds). */
export function useOverlayLayer(layer: symbol, open = true): void {
  useEffect(() => {
    if (!open) return;
    publish([...stack, layer]);
    return () => publish(stack.filter((entry) => entry !== layer));
  }, [layer, open]);
}

/** True while any overlay is open. */
export function useOverlayOpen(): boolean {
  return useSyncExternalStore(subscribe, () => stack.length > 0, () => false);
}
