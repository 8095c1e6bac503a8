import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderHook } from "@testing-library/react";
import { StrictMode } from "react";
import { useTimers } from "./useTimers";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("a component's own timers", () => {
  it("runs a delay once, after its time, unless cancelled", () => {
    const { result } = renderHook(() => useTimers());
    const kept = vi.fn();
    const dropped = vi.fn();
    result.current.after(1000, kept);
    const cancel = result.current.after(1000, dropped);
    cancel();
    vi.advanceTimersByTime(999);
    expect(kept).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(kept).toHaveBeenCalledTimes(1);
    expect(dropped).not.toHaveBeenCalled();
  });

  it("clears what is pending at unmount and starts nothing afterwards", () => {
    const { result, unmount } = renderHook(() => useTimers());
    const timers = result.current;
    const run = vi.fn();
    timers.after(1000, run);
    unmount();
    timers.after(10, run); // a flow that ends after its page is gone
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(5000);
    expect(run).not.toHaveBeenCalled();
  });

  it("keeps working after the double mount of development mode", () => {
    const { result } = renderHook(() => useTimers(), { wrapper: StrictMode });
    const run = vi.fn();
    result.current.after(100, run);
    vi.advanceTimersByTime(100);
    expect(run).toHaveBeenCalledTimes(1);
    expect(result.current.signal.aborted).toBe(false);
  });

  it("signals the end of its owner to the flows it started", () => {
    const { result, unmount } = renderHook(() => useTimers());
    const signal = result.current.signal;
    const ended = vi.fn();
    signal.addEventListener("abort", ended);
    expect(signal.aborted).toBe(false);
    unmount();
    expect(ended).toHaveBeenCalledTimes(1);
    expect(result.current.signal.aborted).toBe(true);
  });
});
