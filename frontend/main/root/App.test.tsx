import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { setRangerBusyHandle, type RangerBusyHandle } from "../shared/busy";
import { App } from "./App";
import { AICreatePage, OnboardingQuestionnaire } from "./lazyAreas";
import { runQuitGuard } from "../window/quit";
import { tx } from "../../appShell/__tests__/testText";

// The root's own decisions are tried against handles set here; the Tidy page, which registers
// its own handle on every render, has its tests beside it.
vi.mock("./RangerPage", () => ({ RangerPage: () => null }));
const native = vi.hoisted(() => ({ open: vi.fn(), create: vi.fn() }));
vi.mock("../../appShell/services/dialog", async (real) => ({ ...(await real<object>()), open: native.open }));
vi.mock("../../appShell/commands", async (real) => {
  const actual = await real<{ commands: object }>();
  return { commands: { ...actual.commands, create_folder_structure: native.create, open_in_explorer: vi.fn(async () => "") } };
});

function busy(fields: Partial<RangerBusyHandle>): RangerBusyHandle {
  return {
    busy: true,
    cancellable: false,
    cancel: vi.fn(),
    moving: false,
    undoing: false,
    stopAndRestore: vi.fn(),
    ...fields,
  };
}

function modeButton(key: "modeRanger" | "modeStructurer"): HTMLElement {
  return screen.getByRole("button", { name: tx(key) });
}

function activeCategory(): string | null {
  return document.querySelector("[data-sidebar-item] [aria-current='true']")?.textContent ?? null;
}

async function goTo(hash: string) {
  await act(async () => {
    window.location.hash = hash;
    await new Promise((r) => setTimeout(r, 0));
  });
}

/** A user past the first start who switched the welcome dialog off. */
function settleUser(): void {
  localStorage.setItem("vantry_onboarding_done", "true");
  localStorage.setItem("vantry_settings", JSON.stringify({ showDeleteConfirmation: true, showWelcomeOnStartup: false }));
}

beforeEach(() => {
  localStorage.clear();
  settleUser();
  window.history.replaceState(null, "", "/index.html");
});
afterEach(() => {
  cleanup();
  setRangerBusyHandle(null);
});

describe("start and default route", () => {
  it.each([
    [{}, "#/category/personnel?tab=presets", "true"],
    [{ vantry_last_mode: "ranger" }, "#/ranger", "false"],
    [{ vantry_last_mode: "structurer", vantry_create_last_category: "design" }, "#/category/design?tab=presets", "true"],
  ])("with %j the empty address becomes %s without a new history entry", async (stored, route, createPressed) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    const entries = window.history.length;
    render(<App />);
    await waitFor(() => expect(window.location.hash).toBe(route));
    expect(window.history.length).toBe(entries);
    expect(modeButton("modeStructurer").getAttribute("aria-pressed")).toBe(createPressed);
  });

  it("opens the category of the address in the sidebar", async () => {
    window.history.replaceState(null, "", "/index.html#/category/design");
    render(<App />);
    await waitFor(() => expect(activeCategory()).toBe(tx("design")));
  });
});

describe("settings routes", () => {
  it("leave the address on the previous route", async () => {
    window.history.replaceState(null, "", "/index.html#/category/office?tab=presets");
    render(<App />);
    await goTo("#/settings");
    await waitFor(() => expect(window.location.hash).toBe("#/category/office?tab=presets"));
    await goTo("#/help");
    await waitFor(() => expect(window.location.hash).toBe("#/category/office?tab=presets"));
  });

  it("fall back to the default route when no route was applied before", async () => {
    localStorage.setItem("vantry_last_mode", "ranger");
    window.history.replaceState(null, "", "/index.html#/settings");
    render(<App />);
    await waitFor(() => expect(window.location.hash).toBe("#/ranger"));
  });
});

describe("mode switch", () => {
  it("changes the address and remembers the mode", async () => {
    render(<App />);
    await waitFor(() => expect(window.location.hash).toBe("#/category/personnel?tab=presets"));
    fireEvent.click(modeButton("modeRanger"));
    await waitFor(() => expect(window.location.hash).toBe("#/ranger"));
    expect(localStorage.getItem("vantry_last_mode")).toBe("ranger");
    fireEvent.click(modeButton("modeStructurer"));
    await waitFor(() => expect(window.location.hash).toBe("#/category/personnel?tab=presets"));
    expect(localStorage.getItem("vantry_last_mode")).toBe("structurer");
  });

  it("only asks to wait while a task that cannot be cancelled runs", async () => {
    window.history.replaceState(null, "", "/index.html#/ranger");
    render(<App />);
    setRangerBusyHandle(busy({}));
    fireEvent.click(modeButton("modeStructurer"));
    expect(await screen.findByText(tx("rgWaitBusy"))).toBeTruthy();
    expect(window.location.hash).toBe("#/ranger");
    expect(modeButton("modeRanger").getAttribute("aria-pressed")).toBe("true");
  });

  it("asks before cancelling a task that can be cancelled, and switches once confirmed", async () => {
    window.history.replaceState(null, "", "/index.html#/ranger");
    render(<App />);
    const handle = busy({ cancellable: true });
    setRangerBusyHandle(handle);
    fireEvent.click(modeButton("modeStructurer"));
    expect(await screen.findByText(tx("rgLeaveAIText"))).toBeTruthy();
    expect(screen.queryByRole("checkbox")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: tx("cancel") }));
    expect(handle.cancel).not.toHaveBeenCalled();
    expect(window.location.hash).toBe("#/ranger");

    fireEvent.click(modeButton("modeStructurer"));
    fireEvent.click(await screen.findByRole("button", { name: tx("confirm") }));
    expect(handle.cancel).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(window.location.hash).toBe("#/category/personnel?tab=presets"));
  });
});

describe("toast", () => {
  it("closes 7 s after it opened, also when the root renders again meanwhile", async () => {
    window.history.replaceState(null, "", "/index.html#/ranger");
    const { rerender } = render(<App />);
    setRangerBusyHandle(busy({}));
    vi.useFakeTimers();
    try {
      fireEvent.click(modeButton("modeStructurer"));
      await act(async () => {});
      expect(screen.getByText(tx("rgWaitBusy"))).toBeTruthy();
      act(() => vi.advanceTimersByTime(5000));
      rerender(<App />);
      act(() => vi.advanceTimersByTime(2100));
      expect(screen.queryByText(tx("rgWaitBusy"))).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("storage full", () => {
  it("opens the error dialog with the storage-full texts", async () => {
    render(<App />);
    act(() => {
      window.dispatchEvent(new CustomEvent("vantry:storage-error", { detail: { key: "vantry_settings" } }));
    });
    expect(await screen.findByText(tx("storageFullTitle"))).toBeTruthy();
    expect(screen.getByText((_, el) => el?.tagName === "P" && el.textContent === tx("storageFullText"))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: tx("understood") }));
    expect(screen.queryByText(tx("storageFullTitle"))).toBeNull();
  });
});

describe("quit guard", () => {
  it("lets the program quit when nothing moves", async () => {
    render(<App />);
    setRangerBusyHandle(busy({ busy: true }));
    await expect(runQuitGuard()).resolves.toBe(true);
  });

  it.each([
    ["moving", { moving: true }, "quitBusyText", "quitBusyConfirm"],
    ["undoing", { undoing: true }, "quitBusyUndoText", "quitBusyUndoConfirm"],
  ])("while %s refuses, asks, and after confirming waits with a toast", async (_name, fields, text, confirm) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined); // no window to show here
    render(<App />);
    const handle = busy(fields);
    setRangerBusyHandle(handle);
    let answer: boolean | undefined;
    await act(async () => {
      answer = await runQuitGuard();
    });
    expect(answer).toBe(false);
    expect(screen.getByText(tx("quitBusyTitle"))).toBeTruthy();
    expect(screen.getByText(tx(text))).toBeTruthy();
    expect(screen.getByRole("button", { name: tx("quitBusyStay") })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: tx(confirm) }));
    expect(await screen.findByText(tx("quitBusyWaiting"))).toBeTruthy();
    expect(handle.stopAndRestore).toHaveBeenCalled();
  });

  it("is removed when the root goes away", async () => {
    const { unmount } = render(<App />);
    setRangerBusyHandle(busy({ moving: true }));
    unmount();
    await expect(runQuitGuard()).resolves.toBe(true);
  });
});

describe("root operations used by the pages and the settings", () => {
  it.each([
    ["asks while confirmations are on", {}, true],
    ["runs at once once this confirmation was switched off", { vantry_confirm_skip: '["create-run"]' }, false],
    ["runs at once with confirmations off", { vantry_settings: '{"showDeleteConfirmation":false,"showWelcomeOnStartup":false}' }, false],
  ])("confirmThenRun %s", async (_name, stored, asks) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    native.open.mockResolvedValue("/home/u/Documents");
    native.create.mockResolvedValue([]);
    window.history.replaceState(null, "", "/index.html#/category/office?tab=presets");
    render(<App />);
    fireEvent.change(await screen.findByPlaceholderText(tx("projectNamePlaceholder")), { target: { value: "P" } });
    fireEvent.click(screen.getByRole("button", { name: tx("selectFolder") }));
    await screen.findByText("~/Documents");
    fireEvent.click(screen.getByRole("button", { name: tx("createStructure") }));
    if (asks) {
      expect(await screen.findByText(tx("cfCreateTitle", { name: "P" }))).toBeTruthy();
      expect(native.create).not.toHaveBeenCalled();
      fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: tx("cfCreateOk") }));
    }
    await waitFor(() => expect(native.create).toHaveBeenCalledWith("/home/u/Documents/P", expect.any(Array)));
  });

  it.each([
    ["ranger", {}, "#/ranger"],
    ["structurer", {}, "#/category/office?tab=presets"],
  ] as const)("the settings' %s button opens that mode without the busy test", async (mode, _stored, route) => {
    window.history.replaceState(null, "", "/index.html#/category/office?tab=presets");
    render(<App />);
    await goTo("#/settings");
    await goTo("#/help");
    fireEvent.click(await screen.findByRole("button", { name: tx(mode === "ranger" ? "helpOpenRanger" : "helpOpenCreate") }));
    await waitFor(() => expect(window.location.hash).toBe(route));
    expect(screen.queryByRole("button", { name: tx("helpOpenRanger") })).toBeNull();
  });
});

describe("first start", () => {
  it("a fresh storage shows only the questionnaire; Skip writes only the done flag", async () => {
    // Loaded before the root renders, as the window's start-up does.
    await OnboardingQuestionnaire.load();
    localStorage.clear();
    localStorage.setItem("vantry_language", "en");
    render(<App />);
    expect(screen.getByText("Choose your language", { exact: false })).toBeTruthy();
    expect(screen.queryByRole("button", { name: tx("modeRanger") })).toBeNull();
    const before = new Set(Object.keys(localStorage));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: tx("onbSkip") }));
      await new Promise((r) => setTimeout(r, 0));
    });
    await waitFor(() => expect(localStorage.getItem("vantry_onboarding_done")).toBe("true"));
    const written = Object.keys(localStorage).filter((k) => !before.has(k));
    expect(written.filter((k) => k.startsWith("vantry_ranger") || k.startsWith("vantry_presets") || k === "vantry_custom_categories")).toEqual([]);
    // The welcome dialog stays shut after a first start.
    expect(screen.queryByText(tx("welcomeTitle"))).toBeNull();
    expect(modeButton("modeRanger")).toBeTruthy();
  });

  it("the welcome dialog opens at start when the setting says so", async () => {
    localStorage.setItem("vantry_settings", JSON.stringify({ showDeleteConfirmation: true, showWelcomeOnStartup: true }));
    render(<App />);
    await waitFor(() => expect(screen.getByText(tx("welcomeSubtitle"))).toBeTruthy());
  });
});

describe("AI Create page", () => {
  it("opens from the Create sidebar's AI button and goes back to the Create page on leaving", async () => {
    window.history.replaceState(null, "", "/index.html#/category/design?tab=presets");
    render(<App />);
    await waitFor(() => expect(activeCategory()).toBe(tx("design")));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: tx("customizeAI") }));
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(window.location.hash).toBe("#/ai");
    expect(await screen.findByRole("textbox", { name: tx("aiDescribeTitle") })).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: tx("rgQuit") }));
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(window.location.hash).toBe("#/");
    expect(screen.queryByRole("textbox", { name: tx("aiDescribeTitle") })).toBeNull();
  });

  it.each([
    ["#/ai/structures", "structurer", true],
    ["#/ai", "ranger", false],
  ])("%s in %s mode shows the page: %s", async (hash, mode, shown) => {
    // Loaded beforehand, so a page that should not show has had every chance to.
    await AICreatePage.load();
    localStorage.setItem("vantry_last_mode", mode);
    render(<App />);
    await goTo(hash);
    expect(screen.queryByRole("textbox", { name: tx("aiDescribeTitle") }) !== null).toBe(shown);
  });
});
