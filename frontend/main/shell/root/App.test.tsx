import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { setRangerBusyHandle, type RangerBusyHandle } from "../../tidy/busy";
import { App } from "./App";
import { runQuitGuard } from "../window/quit";
import { tx } from "../testText";

// The root's own decisions are tried against handles set here; the Tidy page, which registers
// its own handle on every render, has its tests beside it.
vi.mock("../../tidy/RangerPage", () => ({ RangerPage: () => null }));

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

beforeEach(() => {
  localStorage.clear();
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
