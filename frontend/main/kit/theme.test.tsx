import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { loadTheme, useTheme } from "./theme";

// A system colour-scheme preference the test can change.
function systemScheme(dark: boolean) {
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const query = {
    matches: dark,
    addEventListener: (_: string, l: (e: MediaQueryListEvent) => void) => listeners.add(l),
    removeEventListener: (_: string, l: (e: MediaQueryListEvent) => void) => listeners.delete(l),
  };
  vi.stubGlobal("matchMedia", () => query);
  return {
    set(next: boolean) {
      query.matches = next;
      act(() => listeners.forEach((l) => l({ matches: next } as MediaQueryListEvent)));
    },
    listeners,
  };
}

const isDark = () => document.documentElement.classList.contains("dark");

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = "";
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("theme", () => {
  it.each([
    [null, "auto"],
    ["dark", "dark"],
    ["light", "light"],
    ["sepia", "auto"],
  ])("stored %j reads as %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem("vantry_theme", stored);
    expect(loadTheme()).toBe(expected);
  });

  it("follows the system live while on auto, and no longer once a theme is chosen", () => {
    const system = systemScheme(true);
    const { result } = renderHook(() => useTheme());
    expect(isDark()).toBe(true);
    system.set(false);
    expect(isDark()).toBe(false);

    act(() => result.current.changeTheme("dark"));
    expect(isDark()).toBe(true);
    expect(localStorage.getItem("vantry_theme")).toBe("dark");
    expect(system.listeners.size).toBe(0);
    system.set(false);
    expect(isDark()).toBe(true);
  });

  it("applies a stored light theme on a dark system", () => {
    systemScheme(true);
    localStorage.setItem("vantry_theme", "light");
    document.documentElement.classList.add("dark");
    renderHook(() => useTheme());
    expect(isDark()).toBe(false);
  });

  describe("transitions are off only while the look switches", () => {
    const switching = () => document.documentElement.classList.contains("theme-switching");

    it("comes back after the switch's frames", async () => {
      systemScheme(false);
      const { result } = renderHook(() => useTheme());
      act(() => result.current.changeTheme("dark"));
      expect(switching()).toBe(true);
      await waitFor(() => expect(switching()).toBe(false));
      expect(isDark()).toBe(true);
    });

    it("comes back at once when the page goes, leaving no frame waiting", () => {
      systemScheme(false);
      const frames = vi.spyOn(window, "requestAnimationFrame");
      const cancels = vi.spyOn(window, "cancelAnimationFrame");
      const { result, unmount } = renderHook(() => useTheme());
      act(() => result.current.changeTheme("dark"));
      const waiting = frames.mock.results.at(-1)?.value as number;
      unmount();
      expect(switching()).toBe(false);
      expect(cancels).toHaveBeenCalledWith(waiting);
    });
  });
});
