// A desktop window should not behave like a browser tab: no page context menu, no reload,
// print, find or history shortcuts, no back and forward mouse buttons.

const NON_TEXT_INPUTS = new Set(["checkbox", "radio", "button", "submit", "range", "color", "file"]);
const ALWAYS_BLOCKED = new Set(["F5", "F3", "F7", "BrowserBack", "BrowserForward", "BrowserRefresh"]);
const ALT_BLOCKED = new Set(["ArrowLeft", "ArrowRight", "Home"]);
const CTRL_BLOCKED = new Set(["r", "p", "s", "f", "g", "u", "j", "h", "o", "n", "t", "w"]);

/** True for targets where the editing context menu belongs: text fields, text areas, editable content. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target.tagName === "TEXTAREA") return true;
  if (target.tagName === "INPUT") return !NON_TEXT_INPUTS.has((target as HTMLInputElement).type.toLowerCase());
  return false;
}

/** True for key combinations whose browser default action must not run. */
export function isBlockedShortcut(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey">): boolean {
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (ALWAYS_BLOCKED.has(key)) return true;
  if (event.altKey && ALT_BLOCKED.has(key)) return true;
  if ((event.ctrlKey || event.metaKey) && !event.altKey && CTRL_BLOCKED.has(key)) return true;
  return false;
}

/** Installs the guards on this window; call once, before the first render. */
export function installBrowserGuards(): void {
  if (typeof window === "undefined") return;
  window.addEventListener("contextmenu", (event) => {
    if (!isEditableTarget(event.target)) event.preventDefault();
  });
  // Capture phase: the page's own handlers still get the key, only the default is dropped.
  window.addEventListener(
    "keydown",
    (event) => {
      if (isBlockedShortcut(event)) event.preventDefault();
    },
    true,
  );
  const dropBackForward = (event: MouseEvent) => {
    if (event.button === 3 || event.button === 4) event.preventDefault();
  };
  window.addEventListener("mousedown", dropBackForward);
  window.addEventListener("mouseup", dropBackForward);
}
