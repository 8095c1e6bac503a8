import { describe, expect, it } from "vitest";
import { translate } from "../../appShell/i18n";
import { exportFileName, readingSpeedText, resetWordMatches, technicalLines, type ReadingStats } from "./settingsText";

describe("reset word", () => {
  it.each([
    ["RESE", "en", false],
    ["reset ", "en", true],
    ["reinitialiser", "fr", true],
    ["RÉINITIALISE", "fr", false],
    ["re\u0301initialiser", "fr", true],
    ["réinitialiser", "en", false],
    ["", "en", false],
  ] as const)("%j in %s: %s", (typed, language, unlocked) => {
    expect(resetWordMatches(typed, language)).toBe(unlocked);
  });
});

const stats = (s: Partial<ReadingStats>): ReadingStats => ({ byAI: 8, byRules: 3, aiSeconds: 42.4, gpu: null, cpu: "Ryzen", ...s });

describe("reading speed and technical lines", () => {
  it.each([
    ["fr", stats({}), { time: "42 s", per: "5,3", device: translate("fr", "setAiOnCpu", { name: "Ryzen" }) }],
    ["en", stats({}), { time: "42 s", per: "5.3", device: translate("en", "setAiOnCpu", { name: "Ryzen" }) }],
    ["en", stats({ aiSeconds: 754, gpu: "Radeon" }), { time: "13 min", per: "94", device: translate("en", "setAiOnGpu", { name: "Radeon" }) }],
    ["en", stats({ cpu: "", aiSeconds: 0.2 }), { time: "1 s", per: "0.0", device: translate("en", "setAiOnCpu", { name: "?" }) }],
  ] as const)("%s %j", (language, s, parts) => {
    expect(readingSpeedText(s, language)).toBe(translate(language, "setAiSpeedDesc", { ai: s.byAI, rules: s.byRules, ...parts }));
  });

  it("shows no speed and no AI line without a document read by the model", () => {
    expect(readingSpeedText(null, "fr")).toBe(translate("fr", "setAiSpeedNone"));
    expect(readingSpeedText(stats({ byAI: 0 }), "en")).toBe(translate("en", "setAiSpeedNone"));
    expect(technicalLines("en", "X11; Linux x86_64", "Linux x86_64", stats({ byAI: 0 }))).toHaveLength(3);
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows NT 10.0"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "Mac OS X 10_15_7"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "Linux"],
    ["Something else", "Plat"],
  ])("system of %j is %j", (ua, system) => {
    expect(technicalLines("en", ua, "Plat")[2]).toBe(`System : ${system}`);
  });

  it("adds the AI line when the model read documents", () => {
    expect(technicalLines("fr", "Linux", "", stats({ gpu: "Radeon" }))).toEqual([
      "Vantry v1.0.6",
      "Langue : FR",
      "Système : Linux",
      "Vantry AI : 5,3 s/doc · 8 docs · 3 par les règles · Radeon",
    ]);
  });
});

describe("export file name", () => {
  it("takes the UTC date, whatever the local zone", () => {
    expect(exportFileName(new Date("2025-03-05T23:30:00Z"))).toBe("vantry-config-2025-03-05.vantryconfig");
  });
});
