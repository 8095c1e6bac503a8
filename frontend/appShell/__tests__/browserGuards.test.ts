import { beforeAll, describe, expect, it, vi } from "vitest";
import { installBrowserGuards, isBlockedShortcut, isEditableTarget } from "../browserGuards";

function element(html: string): HTMLElement {
  const host = document.createElement("div");
  host.innerHTML = html;
  document.body.append(host);
  return host.firstElementChild as HTMLElement;
}

describe("isEditableTarget", () => {
  it.each([
    ['<input type="text">', true],
    ["<input>", true],
    ['<input type="search">', true],
    ['<input type="number">', true],
    ['<input type="checkbox">', false],
    ['<input type="radio">', false],
    ['<input type="button">', false],
    ['<input type="submit">', false],
    ['<input type="range">', false],
    ['<input type="color">', false],
    ['<input type="file">', false],
    ["<textarea></textarea>", true],
    ['<div contenteditable="true">x</div>', true],
    ["<button>x</button>", false],
    ["<p>text</p>", false],
  ])("%s → %s", (html, expected) => {
    const el = element(html);
    // jsdom has no layout engine: it reports content-editable only through the attribute
    if (el.getAttribute("contenteditable") === "true") Object.defineProperty(el, "isContentEditable", { value: true });
    expect(isEditableTarget(el)).toBe(expected);
  });

  it("is false for targets that are not elements", () => {
    expect(isEditableTarget(null)).toBe(false);
    expect(isEditableTarget(window)).toBe(false);
    expect(isEditableTarget(document.createTextNode("x"))).toBe(false);
  });
});

describe("isBlockedShortcut", () => {
  const key = (k: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {}) => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...mods,
  });
  it.each([
    ["F5", key("F5"), true],
    ["F3", key("F3"), true],
    ["F7", key("F7"), true],
    ["BrowserBack", key("BrowserBack"), true],
    ["BrowserForward", key("BrowserForward"), true],
    ["BrowserRefresh", key("BrowserRefresh"), true],
    ["Alt+Left", key("ArrowLeft", { altKey: true }), true],
    ["Alt+Right", key("ArrowRight", { altKey: true }), true],
    ["Alt+Home", key("Home", { altKey: true }), true],
    ["Left alone", key("ArrowLeft"), false],
    ["Ctrl+R", key("r", { ctrlKey: true }), true],
    ["Shift+Ctrl+R", key("R", { ctrlKey: true, shiftKey: true }), true],
    ["Meta+P", key("p", { metaKey: true }), true],
    ...["s", "f", "g", "u", "j", "h", "o", "n", "t", "w"].map((k) => [`Ctrl+${k}`, key(k, { ctrlKey: true }), true] as const),
    ["Ctrl+Alt+R", key("r", { ctrlKey: true, altKey: true }), false],
    ["Ctrl+A", key("a", { ctrlKey: true }), false],
    ["Ctrl+C", key("c", { ctrlKey: true }), false],
    ["Ctrl+V", key("v", { ctrlKey: true }), false],
    ["Ctrl+X", key("x", { ctrlKey: true }), false],
    ["Ctrl+Y", key("y", { ctrlKey: true }), false],
    ["Ctrl+Z", key("z", { ctrlKey: true }), false],
    ["r alone", key("r"), false],
    ["Ctrl+F4", key("F4", { ctrlKey: true }), false],
  ] as const)("%s", (_name, event, expected) => {
    expect(isBlockedShortcut(event)).toBe(expected);
  });
});

describe("installBrowserGuards", () => {
  beforeAll(() => installBrowserGuards());

  const contextMenuOn = (el: Element) => {
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    el.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it.each([
    ["<input>", false],
    ["<textarea></textarea>", false],
    ['<input type="checkbox">', true],
    ["<button>b</button>", true],
    ["<span>plain text</span>", true],
  ])("context menu on %s suppressed: %s", (html, suppressed) => {
    expect(contextMenuOn(element(html))).toBe(suppressed);
  });

  it("drops the default of a blocked shortcut but lets the page's own handler see it", () => {
    const field = element("<input>");
    const pageHandler = vi.fn();
    field.addEventListener("keydown", pageHandler);
    const save = new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(save);
    expect(save.defaultPrevented).toBe(true);
    expect(pageHandler).toHaveBeenCalledTimes(1);

    const undo = new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(undo);
    expect(undo.defaultPrevented).toBe(false);
  });

  it.each([
    ["mousedown", 3, true],
    ["mouseup", 4, true],
    ["mousedown", 0, false],
    ["mouseup", 2, false],
  ] as const)("%s of button %i suppressed: %s", (type, button, suppressed) => {
    const event = new MouseEvent(type, { button, bubbles: true, cancelable: true });
    element("<div>x</div>").dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
  });
});
