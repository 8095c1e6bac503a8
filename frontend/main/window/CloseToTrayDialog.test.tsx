import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";

const hide = vi.fn(async () => undefined);
vi.mock("./windowHelpers", () => ({ hideMainWindow: () => hide() }));
const quitApp = vi.fn(async () => undefined);
vi.mock("./quit", () => ({ quitApp: () => quitApp() }));

import { CloseToTrayDialog } from "./CloseToTrayDialog";
import { tx } from "../../appShell/__tests__/testText";

function closeRequest() {
  act(() => {
    window.dispatchEvent(new Event("vantry:close-to-tray-intro"));
  });
}

beforeEach(() => {
  localStorage.clear();
  hide.mockClear();
  quitApp.mockClear();
});
afterEach(cleanup);

describe("close-to-tray dialog", () => {
  it("stays hidden until the window is closed", () => {
    render(<CloseToTrayDialog />);
    expect(screen.queryByText(tx("asCloseTitle"))).toBeNull();
    closeRequest();
    expect(screen.getByText(tx("asCloseTitle"))).toBeTruthy();
    expect((screen.getByRole("checkbox") as HTMLInputElement).checked).toBe(true);
  });

  it.each([
    [true, "1"],
    [false, null],
  ])("with the box ticked %s, Got it hides the window and remembers %j", (ticked, stored) => {
    render(<CloseToTrayDialog />);
    closeRequest();
    if (!ticked) fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: tx("asCloseOk") }));
    expect(hide).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem("vantry_close_to_tray_ack")).toBe(stored);
    expect(screen.queryByText(tx("asCloseTitle"))).toBeNull();
  });

  it("keeps the box's state for the next opening, and Escape only closes", () => {
    render(<CloseToTrayDialog />);
    closeRequest();
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByText(tx("asCloseTitle"))).toBeNull();
    expect(hide).not.toHaveBeenCalled();
    closeRequest();
    expect((screen.getByRole("checkbox") as HTMLInputElement).checked).toBe(false);
  });

  it("quits through the guard and stays open", () => {
    render(<CloseToTrayDialog />);
    closeRequest();
    fireEvent.click(screen.getByRole("button", { name: tx("asCloseQuit") }));
    expect(quitApp).toHaveBeenCalledTimes(1);
    expect(screen.getByText(tx("asCloseTitle"))).toBeTruthy();
  });
});
