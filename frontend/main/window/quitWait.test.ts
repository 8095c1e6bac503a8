import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const quitApp = vi.fn(async () => null);
vi.mock("../../appShell/commands", () => ({ commands: { quit_app: () => quitApp() } }));

import { setRangerBusyHandle, type RangerBusyHandle } from "../shared/busy";
import { quitWhenIdle } from "./quit";

function busyHandle(): RangerBusyHandle & { stops: number } {
  const h = {
    busy: true,
    cancellable: false,
    cancel: () => undefined,
    moving: true,
    undoing: false,
    stops: 0,
    stopAndRestore: () => {
      h.stops += 1;
      h.moving = false;
      h.undoing = true;
    },
  };
  return h;
}

beforeEach(() => {
  vi.useFakeTimers();
  quitApp.mockClear();
});
afterEach(() => {
  setRangerBusyHandle(null);
  vi.useRealTimers();
});

describe("quitting once everything is put back", () => {
  it("asks the move to stop, then quits after three calm readings 400 ms apart", async () => {
    const handle = busyHandle();
    setRangerBusyHandle(handle);
    quitWhenIdle();
    expect(handle.stops).toBe(1);

    await vi.advanceTimersByTimeAsync(400 * 2); // still undoing
    handle.undoing = false;
    await vi.advanceTimersByTimeAsync(400 * 2);
    expect(quitApp).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(400);
    expect(quitApp).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(4000);
    expect(quitApp).toHaveBeenCalledTimes(1);
  });

  it("starts counting again when the page reports moving between calm readings", async () => {
    const handle = busyHandle();
    setRangerBusyHandle(handle);
    quitWhenIdle();
    handle.undoing = false;
    await vi.advanceTimersByTimeAsync(800); // two calm readings
    handle.moving = true;
    await vi.advanceTimersByTimeAsync(400); // reset
    handle.moving = false;
    await vi.advanceTimersByTimeAsync(800);
    expect(quitApp).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(400);
    expect(quitApp).toHaveBeenCalledTimes(1);
  });

  it("counts a Tidy page that went away as calm", async () => {
    setRangerBusyHandle(busyHandle());
    quitWhenIdle();
    setRangerBusyHandle(null);
    await vi.advanceTimersByTimeAsync(1199);
    expect(quitApp).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(quitApp).toHaveBeenCalledTimes(1);
  });

  it("stops polling when the root goes away", async () => {
    setRangerBusyHandle(null);
    const stop = quitWhenIdle();
    await vi.advanceTimersByTimeAsync(800);
    stop();
    await vi.advanceTimersByTimeAsync(4000);
    expect(quitApp).not.toHaveBeenCalled();
  });
});
