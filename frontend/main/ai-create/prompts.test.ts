import { describe, expect, it } from "vitest";
import { foldersPrompt, planPrompt, refinePrompt } from "./prompts";

const goldens = import.meta.glob<string>("./__golden__/*.txt", { query: "?raw", import: "default", eager: true });
const golden = (name: string) => goldens[`./__golden__/${name}.txt`];

describe("system prompts", () => {
  it.each([
    ["plan", planPrompt, 21],
    ["folders", foldersPrompt, 23],
    ["refine", refinePrompt, 32],
  ] as const)("%s prompt matches its golden text in both languages", (name, prompt, lines) => {
    for (const language of ["fr", "en"] as const) {
      const text = prompt(language);
      expect(text).toBe(golden(`${name}.${language}`));
      expect(text.split("\n")).toHaveLength(lines);
      expect(text).not.toMatch(/[\u00a0\u202f]/);
    }
  });

  it("changes only the language rule between languages", () => {
    const fr = refinePrompt("fr").split("\n");
    const en = refinePrompt("en").split("\n");
    expect(fr.filter((line, i) => line !== en[i])).toEqual([expect.stringMatching(/^LANGUE : FRANÇAIS, en vouvoyant/)]);
  });
});
