import { afterEach, describe, expect, it, vi } from "vitest";

// A fake command channel: records calls, and lets the test deliver events to listeners.
let desktop = true;
const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
const answers = new Map<string, (args: Record<string, unknown>) => unknown>();
const listeners = new Map<string, Set<(e: { event: string; payload: unknown }) => void>>();

vi.mock("../../ipc", () => ({
  isDesktopShell: () => desktop,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    if (!desktop) throw "desktop shell unavailable";
    calls.push({ cmd, args });
    const answer = answers.get(cmd);
    return answer ? answer(args) : null;
  },
  listen: async (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
    if (!desktop) throw "desktop shell unavailable";
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event)!.add(handler);
    return () => listeners.get(event)?.delete(handler);
  },
}));

const { getCurrentWindow, getWindowByLabel, physicalPosition, logicalSize, CLOSE_REQUESTED_EVENT, DRAG_EVENTS } =
  await import("../window");
const { createWebviewWindow, WEBVIEW_CREATED_EVENT, WEBVIEW_ERROR_EVENT } = await import("../webview");
const { Menu, MENU_EVENT } = await import("../menu");
const { TrayIcon } = await import("../tray");
const { open, save, message } = await import("../dialog");
const { installDragRegions, dragRegionOf } = await import("../dragRegion");

async function deliver(event: string, payload: unknown) {
  for (const h of [...(listeners.get(event) ?? [])]) h({ event, payload });
  await new Promise((r) => setTimeout(r, 0));
}
const commands = () => calls.map((c) => c.cmd);

afterEach(() => {
  desktop = true;
  calls.length = 0;
  answers.clear();
});

describe("close requests", () => {
  it("closes only when no handler prevents it, answering the request it was asked about", async () => {
    const win = getCurrentWindow();
    const seen: string[] = [];
    let keepOpen = true;
    const stopA = await win.onCloseRequested((e) => {
      seen.push("a");
      if (keepOpen) e.preventDefault();
    });
    const stopB = await win.onCloseRequested(() => void seen.push("b"));

    await deliver(CLOSE_REQUESTED_EVENT, { requestId: 7 });
    expect(seen).toEqual(["a", "b"]);
    expect(commands()).not.toContain("plugin:window|close");

    keepOpen = false;
    await deliver(CLOSE_REQUESTED_EVENT, { requestId: 8 });
    expect(calls.filter((c) => c.cmd === "plugin:window|close")).toEqual([
      { cmd: "plugin:window|close", args: { requestId: 8 } },
    ]);

    // With every handler gone nobody is asked any more: the native side closes by itself.
    stopA();
    expect(listeners.get(CLOSE_REQUESTED_EVENT)?.size).toBe(1);
    stopB();
    await new Promise((r) => setTimeout(r, 0));
    expect(listeners.get(CLOSE_REQUESTED_EVENT)?.size ?? 0).toBe(0);
  });

  it("a throwing handler does not keep the window open", async () => {
    const stop = await getCurrentWindow().onCloseRequested(() => {
      throw new Error("boom");
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await deliver(CLOSE_REQUESTED_EVENT, { requestId: 3 });
    expect(calls.at(-1)).toEqual({ cmd: "plugin:window|close", args: { requestId: 3 } });
    stop();
  });
});

describe("window calls", () => {
  it("act on the calling window unless a label is given, with typed sizes and positions", async () => {
    await getCurrentWindow().setSize(logicalSize(408, 120));
    await getWindowByLabel("vantry-notifier").setPosition(physicalPosition(1500, 900));
    expect(calls).toEqual([
      { cmd: "plugin:window|set_size", args: { value: { type: "Logical", width: 408, height: 120 } } },
      {
        cmd: "plugin:window|set_position",
        args: { label: "vantry-notifier", value: { type: "Physical", x: 1500, y: 900 } },
      },
    ]);
  });

  it("outside the desktop shell queries are neutral, actions reject and listeners do nothing", async () => {
    desktop = false;
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const win = getCurrentWindow();
    expect(await win.isVisible()).toBe(false);
    expect(await win.currentMonitor()).toBeNull();
    await expect(win.show()).rejects.toBe("desktop shell unavailable");
    const stop = await win.onDragDropEvent(() => undefined);
    stop();
    expect(await open({ directory: true })).toBeNull();
    expect(await save({ defaultPath: "export.json" })).toBeNull();
    expect(await message("x")).toBe(false);
  });

  it("drag-and-drop events reach the handler with paths and positions", async () => {
    const got: unknown[] = [];
    const stop = await getCurrentWindow().onDragDropEvent((e) => got.push(e));
    await deliver(DRAG_EVENTS.enter, { paths: ["/a"], position: { x: 4, y: 6 } });
    await deliver(DRAG_EVENTS.drop, { paths: ["/a"], position: { x: 8, y: 9 } });
    await deliver(DRAG_EVENTS.leave, null);
    expect(got).toEqual([
      { type: "enter", paths: ["/a"], position: { x: 4, y: 6 } },
      { type: "drop", paths: ["/a"], position: { x: 8, y: 9 } },
      { type: "leave" },
    ]);
    stop();
  });
});

describe("web-view windows", () => {
  it("resolves on its created event and rejects with its error event", async () => {
    answers.set("plugin:webview|create_webview_window", () => new Promise(() => undefined)); // answer never comes
    const created = createWebviewWindow("vantry-notifier", { url: "notifier.html", visible: false });
    await new Promise((r) => setTimeout(r, 0));
    await deliver(WEBVIEW_CREATED_EVENT, { label: "someone-else" });
    await deliver(WEBVIEW_CREATED_EVENT, { label: "vantry-notifier" });
    expect((await created).label).toBe("vantry-notifier");
    expect(calls[0].args).toEqual({ options: { url: "notifier.html", visible: false, label: "vantry-notifier" } });

    const failed = expect(createWebviewWindow("vantry-notifier")).rejects.toBe(
      "a window with label `vantry-notifier` already exists",
    );
    await new Promise((r) => setTimeout(r, 0));
    await deliver(WEBVIEW_ERROR_EVENT, { label: "vantry-notifier", error: "a window with label `vantry-notifier` already exists" });
    await failed;
    expect(listeners.get(WEBVIEW_CREATED_EVENT)?.size ?? 0).toBe(0);
  });
});

describe("menus and tray", () => {
  it("a click runs the action of the menu it came from", async () => {
    let rid = 0;
    answers.set("plugin:menu|new", () => ++rid);
    const ran: string[] = [];
    const first = await Menu.new({ items: [{ id: "vantry-pause", text: "Pause", action: () => ran.push("old pause") }] });
    const second = await Menu.new({
      items: [
        { id: "vantry-pause", text: "Reprendre", action: () => ran.push("new pause") },
        { separator: true },
        { id: "vantry-quit", text: "Quitter", action: (id) => ran.push(id) },
      ],
    });
    expect(calls[1].args).toEqual({
      items: [{ id: "vantry-pause", text: "Reprendre", enabled: true }, { separator: true }, { id: "vantry-quit", text: "Quitter", enabled: true }],
    });
    await deliver(MENU_EVENT, { menu: second.rid, id: "vantry-pause" });
    await deliver(MENU_EVENT, { menu: first.rid, id: "vantry-pause" });
    await deliver(MENU_EVENT, { menu: second.rid, id: "vantry-quit" });
    expect(ran).toEqual(["new pause", "old pause", "vantry-quit"]);

    answers.set("plugin:tray|new", (args) => (args.options as { id: string }).id);
    const tray = await TrayIcon.new({ id: "vantry-tray", icon: "app", tooltip: "Vantry", menu: second, showMenuOnLeftClick: false });
    expect(tray.id).toBe("vantry-tray");
    expect(calls.find((c) => c.cmd === "plugin:tray|new")?.args).toEqual({
      options: { id: "vantry-tray", icon: "app", tooltip: "Vantry", title: null, menu: second.rid },
    });
    expect(commands()).toContain("plugin:tray|set_show_menu_on_left_click");
  });
});

describe("drag regions", () => {
  it("a press in a region moves the window, a double press toggles maximize, controls keep their clicks", async () => {
    document.body.innerHTML = `
      <header data-drag-region><img id="logo"><span id="spacer" data-drag-region></span>
        <button id="close"><svg id="icon"></svg></button></header>
      <main id="page"></main>`;
    const stop = installDragRegions(document, getCurrentWindow());
    const press = (id: string, init: MouseEventInit) =>
      document.getElementById(id)!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, ...init }));

    press("spacer", { button: 0, detail: 1 });
    press("logo", { button: 0, detail: 2 });
    press("icon", { button: 0, detail: 1 });
    press("page", { button: 0, detail: 1 });
    press("spacer", { button: 2, detail: 1 });
    await new Promise((r) => setTimeout(r, 0));
    expect(commands()).toEqual(["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]);
    expect(dragRegionOf(document.getElementById("icon"))).toBeNull();
    stop();
    press("spacer", { button: 0, detail: 1 });
    expect(commands()).toHaveLength(2);
  });
});
