import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";

vi.mock("../texts", () => ({
  texts: {
    fr: { both: "Bonjour", frOnly: "Seulement en français", emptyEn: "Texte français", twice: "{n} et {n}", pair: "{name} · {n}", size: "{size} Go" },
    en: { both: "Hello", emptyEn: "", twice: "{n} and {n}", pair: "{name} · {n}", size: "{size} GB" },
  },
}));

const { translate, useLocale, changeLanguage, getLanguage, localizedText } = await import("../i18n");

describe("translate", () => {
  it.each([
    ["en", "both", undefined, "Hello"],
    ["fr", "both", undefined, "Bonjour"],
    ["en", "frOnly", undefined, "Seulement en français"],
    ["en", "emptyEn", undefined, "Texte français"],
    ["en", "nowhere", undefined, "nowhere"],
    ["fr", "nowhere", { n: 1 }, "nowhere"],
    ["en", "twice", { n: 2 }, "2 and 2"],
    ["en", "twice", undefined, "{n} and {n}"],
    ["en", "twice", { other: 1 }, "{n} and {n}"],
    ["en", "pair", { name: "{n}", n: 2 }, "2 · 2"],
    ["en", "pair", { n: 2, name: "{n}" }, "{n} · 2"],
    ["en", "pair", { name: "x" }, "x · {n}"],
    ["fr", "size", { size: 1.5 }, "1.5 Go"],
    ["fr", "size", { size: 12000 }, "12000 Go"],
    ["fr", "size", { size: "1,5" }, "1,5 Go"],
    ["en", "toString", undefined, "toString"],
    ["fr", "constructor", { n: 1 }, "constructor"],
    ["en", "hasOwnProperty", { n: 1 }, "hasOwnProperty"],
    ["fr", "__proto__", undefined, "__proto__"],
  ] as const)("%s %s with %j gives %j", (language, key, params, expected) => {
    expect(translate(language, key, params)).toBe(expected);
  });
});

describe("useLocale", () => {
  it("keeps t between renders and renews it when the language changes", () => {
    changeLanguage("fr");
    const { result, rerender } = renderHook(() => useLocale());
    const first = result.current.t;
    expect(first("both")).toBe("Bonjour");
    rerender();
    expect(result.current.t).toBe(first);

    act(() => result.current.changeLanguage("en"));
    expect(result.current.language).toBe("en");
    expect(result.current.t).not.toBe(first);
    expect(result.current.t("both")).toBe("Hello");
    expect(getLanguage()).toBe("en");
  });
});

describe("localizedText", () => {
  it.each([
    ["Mes factures", "en", "Mes factures"],
    [{ fr: "Autres", en: "Others" }, "en", "Others"],
    [{ fr: "Autres", en: "" }, "en", "Autres"],
    [{ fr: "", en: "" }, "fr", ""],
    [undefined, "fr", ""],
  ] as const)("%j in %s reads %j", (value, language, expected) => {
    expect(localizedText(value, language)).toBe(expected);
  });
});
