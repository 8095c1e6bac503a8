import { afterEach, describe, expect, it, vi } from "vitest";
import { AICreatePage, loadStartArea, OnboardingQuestionnaire, RangerPage, SettingsDialog } from "./lazyAreas";

const AREAS = { questionnaire: OnboardingQuestionnaire, ranger: RangerPage, aiCreate: AICreatePage, settings: SettingsDialog };
const DONE = { vantry_onboarding_done: "true" };

afterEach(() => vi.restoreAllMocks());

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
