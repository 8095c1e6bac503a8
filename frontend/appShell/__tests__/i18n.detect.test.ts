import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// Detection runs when the module loads, so every case loads a fresh copy.
async function loadWith(storage: Record<string, string>, languages: readonly string[] | undefined, language = "") {
  localStorage.clear();
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  vi.spyOn(navigator, "languages", "get").mockReturnValue(languages as readonly string[]);
  vi.spyOn(navigator, "language", "get").mockReturnValue(language);
  vi.resetModules();
  return import("../i18n");
}

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

describe("first language of a window", () => {
  it.each([
    // stored choice, preferred languages, single language, expected, stored afterwards
    [{ vantry_language: "en" }, ["fr-FR"], "", "en", "en"],
    [{ vantry_language: "fr" }, ["en-US"], "", "fr", "fr"],
    [{ vantry_language: "EN" }, ["en-US"], "", "fr", "EN"],
    [{ vantry_language: "de" }, ["en-US"], "", "fr", "de"],
    [{ vantry_settings: "{}" }, ["en-US"], "", "fr", null],
    [{}, ["fr-CA", "en"], "", "fr", "fr"],
    [{}, ["en-US"], "", "en", "en"],
    [{}, ["de-DE", "fr-FR"], "", "en", "en"],
    [{}, ["FR-be"], "", "fr", "fr"],
    [{}, [], "", "fr", "fr"],
    [{}, [""], "en-GB", "en", "en"],
    [{}, undefined, "fr", "fr", "fr"],
    [{ other_app: "x" }, ["en"], "", "en", "en"],
  ] as const)("storage %j with %j / %j gives %s", async (storage, languages, single, expected, stored) => {
    const { getLanguage } = await loadWith(storage, languages, single);
    expect(getLanguage()).toBe(expected);
    expect(localStorage.getItem("vantry_language")).toBe(stored);
  });

  it("falls back to French and writes nothing when the storage cannot be read", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const { getLanguage } = await loadWith({}, ["en-US"]);
    expect(getLanguage()).toBe("fr");
    expect(setItem).not.toHaveBeenCalledWith("vantry_language", expect.anything());
  });
});

describe("changing the language", () => {
  it("does nothing when the language is already current", async () => {
    const { changeLanguage, subscribeLanguage } = await loadWith({ vantry_language: "fr" }, ["fr"]);
    const listener = vi.fn();
    subscribeLanguage(listener);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    changeLanguage("fr");
    expect(listener).not.toHaveBeenCalled();
    expect(setItem).not.toHaveBeenCalled();
  });

  it("refuses a language other than French and English", async () => {
    const { changeLanguage, getLanguage } = await loadWith({ vantry_language: "en" }, ["en"]);
    changeLanguage("de" as never);
    expect(getLanguage()).toBe("en");
    expect(localStorage.getItem("vantry_language")).toBe("en");
  });

  it("stores the new language and tells the listeners in subscription order", async () => {
    const { changeLanguage, subscribeLanguage, getLanguage } = await loadWith({ vantry_language: "fr" }, ["fr"]);
    const calls: string[] = [];
    subscribeLanguage(() => calls.push(`first:${getLanguage()}`));
    const stop = subscribeLanguage(() => calls.push("removed"));
    subscribeLanguage(() => calls.push(`last:${getLanguage()}`));
    stop();
    changeLanguage("en");
    expect(calls).toEqual(["first:en", "last:en"]);
    expect(localStorage.getItem("vantry_language")).toBe("en");
  });

  it("still switches the window when the storage is full", async () => {
    const { changeLanguage, getLanguage } = await loadWith({ vantry_language: "fr" }, ["fr"]);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const raised = vi.fn();
    window.addEventListener("vantry:storage-error", raised);
    changeLanguage("en");
    window.removeEventListener("vantry:storage-error", raised);
    expect(getLanguage()).toBe("en");
    expect(raised).toHaveBeenCalledTimes(1);
  });
});
