// The overlays open in this window, in opening order: the topmost one alone answers Escape
// and holds the keyboard, and the title bar lowers its mode switch under them. Dialogs that
// open of their own accord (an offer, a prompt) take turns: one at a time, and only while no
// other overlay is open.
import { useEffect, useState, useSyncExternalStore } from "react";

let stack: readonly symbol[] = [];
// Toasts showing an action (an undo): no dialog opens over them of its own accord.
let actionToasts = 0;
// The waiting dialog given the turn, from the moment it is given until that dialog closes.
let turnHolder: symbol | null = null;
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

function releaseTurn(layer: symbol): void {
  if (turnHolder !== layer) return;
  turnHolder = null;
  publish(stack);
}

/** Counts the calling toast as one whose action a dialog must not cover, while `showing` holds. */
export function useActionToast(showing: boolean): void {
  useEffect(() => {
    if (!showing) return;
    actionToasts++;
    publish(stack);
    return () => {
      actionToasts--;
      publish(stack);
    };
  }, [showing]);
}

/**
 * For a dialog that opens of its own accord: true once it may show, which is when `due` holds,
 * no overlay is open, no toast shows an action and no other such dialog holds the turn. It then keeps the turn (whatever
 * opens over it) until `due` ends or the caller unmounts.
 */
export function useOverlayTurn(due: boolean): boolean {
  const [layer] = useState(() => Symbol("turn"));
  const [turn, setTurn] = useState(false);
  const free = useSyncExternalStore(subscribe, () => stack.length === 0 && actionToasts === 0 && turnHolder === null, () => false);
  const holding = due && turn;

  useEffect(() => {
    if (!due && turn) setTurn(false);
    if (!due || turn || stack.length > 0 || actionToasts > 0 || turnHolder !== null) return;
    turnHolder = layer;
    publish(stack);
    setTurn(true);
  }, [due, turn, free, layer]);

  useEffect(() => {
    if (!holding) return;
    turnHolder = layer;
    return () => releaseTurn(layer);
  }, [holding, layer]);

  // Unmounted between being given the turn and holding it.
  useEffect(() => () => releaseTurn(layer), [layer]);

  return holding;
}
