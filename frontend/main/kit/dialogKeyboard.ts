// The keyboard of an open dialog: focus moves in when it opens and goes back when it closes,
// Tab cycles inside, and Escape closes. Only the topmost dialog answers; it also counts as an
// open overlay, which lowers the title bar's mode switch under it.
import { useEffect, useRef, useState, type RefObject } from "react";
import { isTopOverlay, useOverlayLayer } from "./overlayStack";

const FOCUSABLE =
  "a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex='-1'])";

function focusables(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => !el.closest("[hidden], [inert]"));
}

export interface DialogKeyboardOptions {
  /** Where focus goes on opening: the first control (other than `skip`) or the panel itself. */
  initialFocus?: "first" | "panel";
  /** A control the first focus passes over, such as the header's close cross. */
  skip?: RefObject<HTMLElement | null>;
  /** The control that takes the focus on opening, when there is one (a confirmation's answer). */
  focus?: RefObject<HTMLElement | null>;
}

/** `panel` must be focusable itself (tabIndex -1), for dialogs with no control. */
export function useDialogKeyboard(
  panel: RefObject<HTMLElement | null>,
  onClose: () => void,
  { initialFocus = "first", skip, focus }: DialogKeyboardOptions = {},
): void {
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  const [overlay] = useState(() => Symbol("dialog"));
  useOverlayLayer(overlay);

  useEffect(() => {
    const node = panel.current;
    const before = document.activeElement;
    if (node && !node.contains(document.activeElement)) {
      const first = initialFocus === "first" ? focusables(node).find((el) => el !== skip?.current) : undefined;
      (focus?.current ?? first ?? node).focus();
    }
    return () => {
      if (before instanceof HTMLElement && before.isConnected && before !== document.body) before.focus();
    };
    // Once per opening.
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isTopOverlay(overlay) || event.defaultPrevented) return;
      if (event.key === "Escape") {
        latestClose.current();
        return;
      }
      const node = panel.current;
      if (event.key !== "Tab" || !node) return;
      const items = focusables(node);
      const active = document.activeElement;
      const inside = active instanceof HTMLElement && node.contains(active);
      if (items.length === 0) {
        event.preventDefault();
        node.focus();
      } else if (!inside) {
        event.preventDefault();
        (event.shiftKey ? items[items.length - 1] : items[0]).focus();
      } else if (event.shiftKey && (active === items[0] || active === node)) {
        event.preventDefault();
        items[items.length - 1].focus();
      } else if (!event.shiftKey && active === items[items.length - 1]) {
        event.preventDefault();
        items[0].focus();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [overlay, panel]);
}
