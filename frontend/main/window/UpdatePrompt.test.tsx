import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";

const state = vi.hoisted(() => ({
  desktop: true,
  check: vi.fn(),
  install: vi.fn(),
}));
vi.mock("../../appShell/ipc", () => ({ isDesktopShell: () => state.desktop }));
vi.mock("./updates", async (original) => ({
  ...(await original<typeof import("./updates")>()),
  checkForUpdate: () => state.check(),
  installUpdate: (update: unknown, onProgress: (p: number | null) => void) => state.install(update, onProgress),
}));

const { UpdatePrompt } = await import("./UpdatePrompt");
const { useOverlayLayer } = await import("../kit/overlayStack");
const { setRangerBusyHandle } = await import("../shared/busy");
const { tx } = await import("../../appShell/__tests__/testText");

const OFFER = { kind: "available", version: "1.1.0", notes: "  Faster scans\nFixes  ", update: { id: 1 } };

beforeEach(() => {
  vi.useFakeTimers();
  state.desktop = true;
  state.check.mockReset();
  state.install.mockReset();
});
afterEach(() => {
  cleanup();
  setRangerBusyHandle(null);
  vi.useRealTimers();
});

async function mountAndWait(ms = 8000) {
  render(<UpdatePrompt />);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe("UpdatePrompt", () => {
  it.each([
    ["none", { kind: "none" }],
    ["error", { kind: "error" }],
  ])("stays hidden when the check answers %s", async (_case, result) => {
    state.check.mockResolvedValue(result);
    await mountAndWait();
    expect(state.check).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("checks once, 8 s after mounting, and shows the offer with trimmed notes", async () => {
    state.check.mockResolvedValue(OFFER);
    await mountAndWait(7999);
    expect(state.check).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(screen.getByText(tx("updPromptTitle"))).toBeTruthy();
    expect(screen.getByText((_, el) => el?.textContent === "Faster scans\nFixes")).toBeTruthy();
  });

  it("checks nothing outside the desktop shell or when unmounted early", async () => {
    state.desktop = false;
    await mountAndWait();
    state.desktop = true;
    cleanup();
    render(<UpdatePrompt />);
    cleanup();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10000);
    });
    expect(state.check).not.toHaveBeenCalled();
  });

  it("holds a found offer while another dialog is open and shows it once that dialog closes", async () => {
    state.check.mockResolvedValue(OFFER);
    function OtherDialog({ open }: { open: boolean }) {
      const [layer] = useState(() => Symbol("other"));
      useOverlayLayer(layer, open);
      return null;
    }
    const { rerender } = render(
      <>
        <OtherDialog open />
        <UpdatePrompt />
      </>,
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(8000);
    });
    expect(state.check).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(
      <>
        <OtherDialog open={false} />
        <UpdatePrompt />
      </>,
    );
    expect(screen.getByText(tx("updPromptTitle"))).toBeTruthy();
  });

  it("refuses to install while the Tidy page is busy", async () => {
    state.check.mockResolvedValue(OFFER);
    await mountAndWait();
    setRangerBusyHandle({ busy: true, cancellable: false, cancel: () => {}, moving: true, undoing: false, stopAndRestore: () => {} });
    fireEvent.click(screen.getByRole("button", { name: tx("updInstall") }));
    expect(state.install).not.toHaveBeenCalled();
    expect(screen.getByText(tx("updBusy"))).toBeTruthy();
  });

  it("cannot be closed while installing, shows progress, and offers a new attempt after a failure", async () => {
    state.check.mockResolvedValue(OFFER);
    let finish: (ok: boolean) => void = () => {};
    let progress: (p: number | null) => void = () => {};
    state.install.mockImplementation((_u: unknown, onProgress: (p: number | null) => void) => {
      progress = onProgress;
      return new Promise<boolean>((resolve) => (finish = resolve));
    });
    await mountAndWait();
    fireEvent.click(screen.getByRole("button", { name: tx("updInstall") }));
    expect(state.install).toHaveBeenCalledWith(OFFER.update, expect.any(Function));
    expect(screen.getByText(tx("updInstalling").replace("{percent}", "0"))).toBeTruthy();
    act(() => progress(42));
    expect(screen.getByText(tx("updInstalling").replace("{percent}", "42"))).toBeTruthy();

    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: tx("close") }));
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect((screen.getByRole("button", { name: tx("updLater") }) as HTMLButtonElement).disabled).toBe(true);

    await act(async () => finish(false));
    expect(screen.getByText(tx("updFailed"))).toBeTruthy();
    expect((screen.getByRole("button", { name: tx("updInstall") }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
