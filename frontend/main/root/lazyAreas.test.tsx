import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { AICreatePage, area, loadStartArea, OnboardingQuestionnaire, RangerPage, SettingsDialog } from "./lazyAreas";

const AREAS = { questionnaire: OnboardingQuestionnaire, ranger: RangerPage, aiCreate: AICreatePage, settings: SettingsDialog };
const DONE = { vantry_onboarding_done: "true" };

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount(count + 1)}>{`${label} ${count}`}</button>;
}

describe("an area", () => {
  it("shows nothing until it arrives, then keeps its state through the renders that follow", async () => {
    let arrive = (_: typeof Counter) => undefined as void;
    const Area = area(() => new Promise<typeof Counter>((resolve) => (arrive = resolve)));
    const { rerender } = render(<Area label="a" />);
    expect(screen.queryByRole("button")).toBeNull();
    await act(async () => arrive(Counter));
    fireEvent.click(screen.getByRole("button", { name: "a 0" }));
    rerender(<Area label="b" />);
    expect(screen.getByRole("button").textContent).toBe("b 1");
  });

  it("renders in the first pass once loaded beforehand", async () => {
    const Area = area(async () => Counter);
    await Area.load();
    render(<Area label="c" />);
    expect(screen.getByRole("button").textContent).toBe("c 0");
  });
});

// The window is shown once the root has rendered: an area not loaded by then would show blank.
describe("the start screen's area is loaded before the first render", () => {
  it.each([
    ["a first start", {}, "", "questionnaire"],
    ["Tidy used last", { ...DONE, vantry_last_mode: "ranger" }, "", "ranger"],
    ["Create used last", { ...DONE, vantry_last_mode: "structurer" }, "", null],
    ["earlier use without the done flag", { vantry_used_ranger: "true" }, "", null],
    ["a reload on the Tidy page", DONE, "#/ranger", "ranger"],
    ["a reload on AI Create", { ...DONE, vantry_last_mode: "ranger" }, "#/ai/structures", "aiCreate"],
    ["a reload on a Create category", { ...DONE, vantry_last_mode: "ranger" }, "#/category/design?tab=custom", null],
    ["a reload on the help", DONE, "#/help", "settings"],
  ])("%s", async (_, stored: Record<string, string>, hash, expected) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    window.history.replaceState(null, "", `/index.html${hash}`);
    const loads = Object.entries(AREAS).map(([name, area]) => [name, vi.spyOn(area, "load").mockResolvedValue(undefined)] as const);
    await loadStartArea();
    expect(loads.filter(([, load]) => load.mock.calls.length > 0).map(([name]) => name)).toEqual(expected ? [expected] : []);
  });
});
