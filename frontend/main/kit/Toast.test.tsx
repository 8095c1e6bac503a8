import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Toast, type ToastAction } from "./Toast";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const ACTIONS: ToastAction[] = [{ label: "Undo", onClick: () => {} }];

describe("Toast closing by itself", () => {
  it.each([
    ["absent", undefined, undefined, true],
    ["absent", undefined, true, true],
    ["absent", undefined, false, false],
    ["empty", [], undefined, false],
    ["empty", [], true, true],
    ["empty", [], false, false],
    ["present", ACTIONS, undefined, false],
    ["present", ACTIONS, true, true],
    ["present", ACTIONS, false, false],
  ])("actions %s, autoClose %s: closes itself %s", (_label, actions, autoClose, closes) => {
    const onClose = vi.fn();
    render(<Toast isVisible message="Saved" actions={actions} autoClose={autoClose} duration={1000} onClose={onClose} />);
    act(() => vi.advanceTimersByTime(999));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it("waits 7000 ms by default and stops counting once hidden", () => {
    const onClose = vi.fn();
    const { rerender } = render(<Toast isVisible message="Saved" onClose={onClose} />);
    act(() => vi.advanceTimersByTime(6999));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledTimes(1);

    onClose.mockClear();
    rerender(<Toast isVisible={false} message="Saved" onClose={onClose} />);
    rerender(<Toast isVisible message="Again" onClose={onClose} />);
    act(() => vi.advanceTimersByTime(3000));
    rerender(<Toast isVisible={false} message="Again" onClose={onClose} />);
    act(() => vi.advanceTimersByTime(10000));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("Toast actions", () => {
  it.each([
    ["succeeds", () => Promise.resolve()],
    ["throws", () => Promise.reject(new Error("boom"))],
  ])("closes after an action that %s", async (_label, onClick) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const onClose = vi.fn();
    render(<Toast isVisible title="Moved" actions={[{ label: "Undo", onClick }]} onClose={onClose} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("heads with the title, else the message, and shows the description", () => {
    render(<Toast isVisible title="Title" message="Message" description="Details" onClose={() => {}} />);
    expect(screen.getByText("Title")).toBeTruthy();
    expect(screen.queryByText("Message")).toBeNull();
    expect(screen.getByText("Details")).toBeTruthy();
  });
});
