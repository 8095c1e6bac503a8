import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The throttle lives in the module, so each case starts from a freshly loaded copy.
async function freshStorage() {
  vi.resetModules();
  return import("../storage");
}

function failWrites() {
  return vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new DOMException("quota", "QuotaExceededError");
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-01T10:00:00Z"));
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("writeStorage", () => {
  it("stores the value and answers true", async () => {
    const { writeStorage } = await freshStorage();
    expect(writeStorage("vantry_theme", "dark")).toBe(true);
    expect(localStorage.getItem("vantry_theme")).toBe("dark");
  });

  it("answers false, logs the key and raises at most one storage error every 10 s", async () => {
    const { writeStorage, onStorageError } = await freshStorage();
    failWrites();
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const keys: string[] = [];
    onStorageError((key) => keys.push(key));

    expect(writeStorage("vantry_a", "1")).toBe(false);
    vi.advanceTimersByTime(3000);
    expect(writeStorage("vantry_b", "2")).toBe(false);
    vi.advanceTimersByTime(7000); // exactly 10 s after the first raise: still quiet
    expect(writeStorage("vantry_c", "3")).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(writeStorage("vantry_d", "4")).toBe(false);

    expect(keys).toEqual(["vantry_a", "vantry_d"]);
    expect(log).toHaveBeenCalledTimes(4);
    expect(log.mock.calls[0][0]).toBe("❌ Écriture impossible (vantry_a):");
    expect(log.mock.calls[0][1]).toBeInstanceOf(DOMException);
  });

  it("never throws when the window cannot take the event either", async () => {
    const { writeStorage } = await freshStorage();
    failWrites();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(window, "dispatchEvent").mockImplementation(() => {
      throw new Error("gone");
    });
    expect(writeStorage("vantry_a", "1")).toBe(false);
  });
});

describe("onStorageError", () => {
  it("stops calling back once unsubscribed", async () => {
    const { writeStorage, onStorageError } = await freshStorage();
    failWrites();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const callback = vi.fn();
    const stop = onStorageError(callback);
    stop();
    writeStorage("vantry_a", "1");
    expect(callback).not.toHaveBeenCalled();
  });
});
