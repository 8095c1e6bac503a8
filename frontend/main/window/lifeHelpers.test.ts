// The window, quit, update, tray and start-at-log-on helpers over a fake bridge.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({
  desktop: true,
  calls: [] as string[],
  failing: new Set<string>(),
  startedInBackground: false as boolean | "fail",
  trays: new Map<string, { menu: unknown; tooltip: string | null }>(),
  menus: [] as { rid: number; items: unknown[] }[],
  trayAction: undefined as undefined | ((e: unknown) => void),
  autostart: false as boolean | "fail",
}));

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

vi.mock("../../appShell/ipc", () => ({ isDesktopShell: () => bridge.desktop }));
vi.mock("../../appShell/commands", () => ({
  commands: {
    started_in_background: async () => {
      bridge.calls.push("started_in_background");
      if (bridge.startedInBackground === "fail") throw "boom";
      return bridge.startedInBackground;
    },
    quit_app: async () => {
      bridge.calls.push("quit_app");
      return null;
    },
  },
}));
vi.mock("../../appShell/services/window", () => {
  const step = (name: string) => async () => {
    bridge.calls.push(name);
    if (bridge.failing.has(name)) throw `${name} failed`;
  };
  const win = { show: step("show"), unminimize: step("unminimize"), setFocus: step("setFocus"), hide: step("hide") };
  return { getCurrentWindow: () => win };
});
vi.mock("../../appShell/services/app", () => ({ defaultWindowIcon: async () => ({ png: "x" }) }));
vi.mock("../../appShell/services/menu", () => ({
  Menu: {
    new: async (options: { items: unknown[] }) => {
      await tick();
      const menu = { rid: bridge.menus.length + 1, items: options.items };
      bridge.menus.push(menu);
      return menu;
    },
  },
}));
vi.mock("../../appShell/services/tray", () => {
  const handle = (id: string) => ({
    setMenu: async (menu: unknown) => {
      bridge.trays.get(id)!.menu = menu;
    },
    setTooltip: async (tooltip: string) => {
      bridge.trays.get(id)!.tooltip = tooltip;
    },
  });
  return {
    TrayIcon: {
      getById: async (id: string) => {
        await tick();
        return bridge.trays.has(id) ? handle(id) : null;
      },
      new: async (o: { id: string; menu: unknown; tooltip: string; action: (e: unknown) => void }) => {
        await tick();
        bridge.calls.push(`tray.new:${o.id}`);
        bridge.trays.set(o.id, { menu: o.menu, tooltip: o.tooltip });
        bridge.trayAction = o.action;
        return handle(o.id);
      },
    },
  };
});
vi.mock("../../appShell/services/updater", () => ({ check: vi.fn() }));
vi.mock("../../appShell/services/process", () => ({
  relaunch: async () => {
    bridge.calls.push("relaunch");
  },
}));
vi.mock("../../appShell/services/autostart", () => ({
  isEnabled: async () => {
    if (bridge.autostart === "fail") throw "no entry";
    return bridge.autostart;
  },
  enable: async () => void bridge.calls.push("autostart.enable"),
  disable: async () => void bridge.calls.push("autostart.disable"),
}));

const { check } = await import("../../appShell/services/updater");
const { setRangerBusyHandle } = await import("../shared/busy");
const { showMainWindow, revealMainWindowAtStart } = await import("./windowHelpers");
const { setQuitGuard, runQuitGuard, quitApp, createTidyQuitGuard } = await import("./quit");
const { checkForUpdate, installUpdate } = await import("./updates");
const { updateTray } = await import("./tray");
const { isAutostartEnabled, setAutostart } = await import("./autostart");

beforeEach(() => {
  bridge.desktop = true;
  bridge.calls = [];
  bridge.failing.clear();
  bridge.trays.clear();
  bridge.menus = [];
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  setQuitGuard(null);
  setRangerBusyHandle(null);
  vi.useRealTimers();
});

const handle = (moving: boolean, undoing: boolean) => ({
  busy: moving || undoing,
  cancellable: false,
  cancel: () => {},
  moving,
  undoing,
  stopAndRestore: () => {},
});

describe("showing the window", () => {
  it("tries every step even when one fails, and never throws", async () => {
    bridge.failing.add("show");
    await expect(showMainWindow()).resolves.toBeUndefined();
    expect(bridge.calls).toEqual(["show", "unminimize", "setFocus"]);
    expect(console.error).toHaveBeenCalledWith("[Fenêtre] Premier plan impossible :", "show failed");
  });

  it("reveals at start once per page load, asking started_in_background once", async () => {
    bridge.startedInBackground = false;
    await Promise.all([revealMainWindowAtStart(), revealMainWindowAtStart()]);
    await revealMainWindowAtStart();
    expect(bridge.calls).toEqual(["started_in_background", "show", "unminimize", "setFocus"]);
  });
});

describe("revealing at start, fresh page loads", () => {
  beforeEach(() => vi.resetModules());
  it.each([
    [false, true],
    [true, false],
    ["fail", true],
  ] as const)("started in background %s: window shown %s", async (answer, shown) => {
    bridge.startedInBackground = answer;
    const fresh = await import("./windowHelpers");
    await fresh.revealMainWindowAtStart();
    expect(bridge.calls.includes("show")).toBe(shown);
  });

  it("does nothing outside the desktop shell", async () => {
    bridge.desktop = false;
    const fresh = await import("./windowHelpers");
    await fresh.revealMainWindowAtStart();
    expect(bridge.calls).toEqual([]);
  });
});

describe("quit guard", () => {
  it.each([
    ["no guard", null, undefined, true],
    ["guard, no busy handle", "tidy", null, true],
    ["guard, idle page", "tidy", handle(false, false), true],
    ["guard, page moving", "tidy", handle(true, false), false],
    ["guard, page undoing", "tidy", handle(false, true), false],
    ["a guard that throws", "throws", null, true],
  ] as const)("%s: quits %s", async (_case, guard, busy, quits) => {
    const onBusy = vi.fn();
    if (guard === "tidy") setQuitGuard(createTidyQuitGuard(onBusy));
    if (guard === "throws") setQuitGuard(async () => Promise.reject(new Error("broken")));
    if (busy !== undefined) setRangerBusyHandle(busy);
    expect(await runQuitGuard()).toBe(quits);
    await quitApp();
    expect(bridge.calls.filter((c) => c === "quit_app")).toHaveLength(quits ? 1 : 0);
    expect(onBusy).toHaveBeenCalledTimes(guard === "tidy" && !quits ? 2 : 0);
  });

  it("a newer guard replaces the older one", async () => {
    setQuitGuard(async () => false);
    setQuitGuard(async () => true);
    expect(await runQuitGuard()).toBe(true);
  });
});

describe("update check", () => {
  const checkMock = vi.mocked(check);
  it.each([
    ["an offered package", async () => ({ version: "1.1.0", body: "Fixes" }), { kind: "available", version: "1.1.0", notes: "Fixes" }],
    ["a package without notes", async () => ({ version: "1.1.0", body: null }), { kind: "available", version: "1.1.0", notes: "" }],
    ["no package", async () => null, { kind: "none" }],
    ["a failure", async () => Promise.reject("network"), { kind: "error" }],
  ])("%s", async (_case, answer, expected) => {
    checkMock.mockImplementation(answer as never);
    expect(await checkForUpdate()).toMatchObject(expected);
    expect(checkMock).toHaveBeenCalledWith({ timeout: 15000 });
  });

  it("gives up after 15 s", async () => {
    vi.useFakeTimers();
    checkMock.mockImplementation(() => new Promise(() => {}));
    const result = checkForUpdate();
    await vi.advanceTimersByTimeAsync(15000);
    expect(await result).toEqual({ kind: "error" });
  });

  it("answers none outside the desktop shell without asking", async () => {
    bridge.desktop = false;
    checkMock.mockClear();
    expect(await checkForUpdate()).toEqual({ kind: "none" });
    expect(checkMock).not.toHaveBeenCalled();
  });
});

describe("update installation", () => {
  type Ev = { event: string; data: Record<string, number | null> };
  const fakeUpdate = (events: Ev[], fail?: "download" | "install") => ({
    download: async (onEvent: (e: Ev) => void) => {
      events.forEach(onEvent);
      if (fail === "download") throw "network";
    },
    install: async () => {
      bridge.calls.push("install");
      if (fail === "install") throw "signature";
    },
  });

  it.each([
    [1000, [333, 333, 400], [33, 67, 100]],
    [null, [10, 20], [null, null]],
    [0, [10], [null]],
    [100, [50, 70], [50, 100]],
  ])("total %s with chunks %j reports %j", async (total, chunks, expected) => {
    vi.useFakeTimers();
    const events: Ev[] = [
      { event: "Started", data: { contentLength: total } },
      ...chunks.map((n) => ({ event: "Progress", data: { chunkLength: n } })),
      { event: "Finished", data: {} },
    ];
    const progress: (number | null)[] = [];
    const done = installUpdate(fakeUpdate(events) as never, (p) => progress.push(p));
    await vi.advanceTimersByTimeAsync(1999);
    expect(bridge.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await done).toBe(true);
    expect(progress).toEqual(expected);
    expect(bridge.calls).toEqual(["install", "relaunch"]);
  });

  it.each(["download", "install"] as const)("a failing %s answers false and relaunches nothing", async (fail) => {
    vi.useFakeTimers();
    const done = installUpdate(fakeUpdate([], fail) as never, () => {});
    await vi.advanceTimersByTimeAsync(2000);
    expect(await done).toBe(false);
    expect(bridge.calls).not.toContain("relaunch");
    expect(console.error).toHaveBeenCalledWith("[Mises à jour] Installation refusée ou impossible :", expect.anything());
  });
});

describe("tray", () => {
  const texts = { tooltip: "Vantry", open: "Open", pause: "Pause", resume: "Resume", quit: "Quit" };
  const menuTexts = (m: { items: unknown[] }) => m.items.map((i) => (i as { text?: string }).text ?? "—");

  it("two back-to-back calls create one icon; the second only replaces menu and tooltip", async () => {
    const first = updateTray(texts, false, () => {});
    const second = updateTray({ ...texts, tooltip: "Vantry (paused)" }, true, () => {});
    await Promise.all([first, second]);
    expect(bridge.calls.filter((c) => c.startsWith("tray.new"))).toEqual(["tray.new:vantry-tray"]);
    const tray = bridge.trays.get("vantry-tray")!;
    expect(tray.tooltip).toBe("Vantry (paused)");
    expect(menuTexts(tray.menu as { items: unknown[] })).toEqual(["Open", "Resume", "—", "Quit"]);
    expect(menuTexts(bridge.menus[0])).toEqual(["Open", "Pause", "—", "Quit"]);
  });

  it("keeps going after a failing call", async () => {
    const failing = updateTray(null as never, false, () => {});
    const next = updateTray(texts, false, () => {});
    await expect(failing).resolves.toBeUndefined();
    await next;
    expect(console.error).toHaveBeenCalledWith("[Rangement auto] Icône impossible :", expect.anything());
    expect(bridge.trays.has("vantry-tray")).toBe(true);
  });

  it("wires the entries: open shows, pause calls back, quit asks the guard", async () => {
    const onPause = vi.fn();
    await updateTray(texts, false, onPause);
    const items = bridge.menus[0].items as { id?: string; action?: () => void }[];
    expect(items.map((i) => i.id ?? "sep")).toEqual(["vantry-open", "vantry-pause", "sep", "vantry-quit"]);
    setQuitGuard(async () => false);
    items[0].action!();
    items[1].action!();
    items[3].action!();
    await tick();
    expect(onPause).toHaveBeenCalledTimes(1);
    expect(bridge.calls).toContain("show");
    expect(bridge.calls).not.toContain("quit_app");
  });

  it.each([
    [{ type: "Click", button: "Left", buttonState: "Up" }, true],
    [{ type: "Click", button: "Middle", buttonState: "Up" }, true],
    [{ type: "Click", button: "Left", buttonState: "Down" }, false],
    [{ type: "Click", button: "Right", buttonState: "Up" }, false],
    [{ type: "DoubleClick", button: "Left", buttonState: "Up" }, false],
  ])("a click %j shows the window: %s", async (event, shown) => {
    await updateTray(texts, false, () => {});
    bridge.calls = [];
    bridge.trayAction!({ id: "vantry-tray", ...event });
    await tick();
    expect(bridge.calls.includes("show")).toBe(shown);
  });
});

describe("start at log-on", () => {
  it.each([
    [true, true, true],
    [true, false, false],
    [true, "fail", false],
    [false, true, false],
  ] as const)("desktop %s, registration %s: enabled %s", async (desktop, registered, expected) => {
    bridge.desktop = desktop;
    bridge.autostart = registered;
    expect(await isAutostartEnabled()).toBe(expected);
  });

  it("registers and removes inside the desktop shell only", async () => {
    await setAutostart(true);
    await setAutostart(false);
    bridge.desktop = false;
    await setAutostart(true);
    expect(bridge.calls).toEqual(["autostart.enable", "autostart.disable"]);
  });
});
