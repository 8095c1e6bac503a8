// Where a toast may sit: centred at the bottom of the window (clear of the notifier window in the
// screen's corner), raised above every control marked as one the user may need while it shows
// (an undo, the run buttons) and above the toasts shown before it.
import { useLayoutEffect, useState, type RefObject } from "react";

/** Marks a control no toast may cover. */
export const TOAST_AVOID = { "data-toast-avoid": "" } as const;
export const TOAST_BOTTOM = 24;
const GAP = 12;

export interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

const crosses = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/**
 * How far above its resting place (bottom `TOAST_BOTTOM` in a window `height` high) a toast of
 * this box must rise to clear every obstacle, or 0 when clearing them would push it off the top.
 */
export function toastLift(toast: Box, obstacles: readonly Box[], height: number): number {
  const tall = toast.bottom - toast.top;
  let bottom = height - TOAST_BOTTOM;
  for (let moved = true; moved; ) {
    moved = false;
    // Fields by name: a DOMRect's are getters that a spread would drop.
    const at = { left: toast.left, right: toast.right, top: bottom - tall, bottom };
    for (const o of obstacles) {
      if (o.bottom <= o.top || o.right <= o.left || !crosses(at, o)) continue;
      bottom = o.top - GAP;
      moved = true;
      break;
    }
    if (bottom - tall < 0) return 0;
  }
  return height - TOAST_BOTTOM - bottom;
}

/** The lift of the toast in `ref`, followed as the page changes under it. */
export function useToastLift(ref: RefObject<HTMLElement | null>, visible: boolean): number {
  const [lift, setLift] = useState(0);
  useLayoutEffect(() => {
    if (!visible) return;
    const place = () => {
      const own = ref.current;
      if (!own) return;
      const obstacles = [...document.querySelectorAll("[data-toast-avoid], [data-toast]")]
        .filter((o) => o !== own && (o.hasAttribute("data-toast-avoid") || o.compareDocumentPosition(own) & Node.DOCUMENT_POSITION_FOLLOWING))
        .map((o) => o.getBoundingClientRect());
      const next = toastLift(own.getBoundingClientRect(), obstacles, window.innerHeight);
      setLift((prev) => (prev === next ? prev : next));
    };
    place();
    const observer = new MutationObserver(place);
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["class", "style", "hidden"] });
    window.addEventListener("resize", place);
    document.addEventListener("scroll", place, true);
    // Layout also moves without any change the observer sees (a list growing above a control,
    // a transition): while it shows, the toast checks its place once a frame.
    let frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(function follow() {
      place();
      frame = requestAnimationFrame(follow);
    }) : 0;
    return () => {
      if (frame) cancelAnimationFrame(frame);
      observer.disconnect();
      window.removeEventListener("resize", place);
      document.removeEventListener("scroll", place, true);
    };
  }, [ref, visible]);
  return lift;
}
