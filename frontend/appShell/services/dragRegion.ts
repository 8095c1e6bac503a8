// Drag regions of the frameless window: pressing on an element marked with
// `data-drag-region` (or inside one) moves the window, a double click maximizes or restores
// it. Controls inside a region keep their own clicks.
import { getCurrentWindow, type AppWindow } from "./window";

export const DRAG_REGION_ATTRIBUTE = "data-drag-region";

const CONTROLS = "button, a, input, select, textarea, label, [role='button'], [contenteditable=''], [contenteditable='true']";

/** The drag region a press on `target` belongs to, or null (outside, or on a control). */
export function dragRegionOf(target: EventTarget | null): Element | null {
  if (!(target instanceof Element)) return null;
  const region = target.closest(`[${DRAG_REGION_ATTRIBUTE}]`);
  if (!region || region.getAttribute(DRAG_REGION_ATTRIBUTE) === "false") return null;
  const control = target.closest(CONTROLS);
  if (control && region.contains(control)) return null;
  return region;
}

/** Starts handling drag regions in this document; returns the function that stops it. */
export function installDragRegions(doc: Document = document, win: AppWindow = getCurrentWindow()): () => void {
  const onMouseDown = (e: MouseEvent) => {
    if (e.button !== 0 || !dragRegionOf(e.target)) return;
    e.preventDefault();
    const action = e.detail === 2 ? win.internalToggleMaximize() : win.startDragging();
    action.catch((error) => console.error("[Fenêtre] window move failed:", error));
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}
