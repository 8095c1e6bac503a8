import { describe, expect, it } from "vitest";
import { buildAnalysisCorpus } from "../../../../bench/analysisCorpus";
import { DOCUMENT_TYPES } from "../catalogueData";
import { extractEntities } from "../entities";
import { foldText } from "../fold";
import { requiredRuns } from "../prefilter";
import { scoreWith } from "../scoring";
import { NEAR_MISSES, TYPE_SAMPLES } from "./fixtures/typeSamples";

describe("literal runs a pattern requires", () => {
  it.each([
    ["\\bfacture\\b", ["facture"]],
    ["facture d.acompte", ["facture d", "acompte"]],
    ["releve d.identite bancaire", ["releve d", "identite bancaire"]],
    ["republique francaise.{0,40}carte", ["republique francaise", "carte"]],
    ["comptes?", ["compte"]],
    ["forfait (?:mobile|free|\\d+ ?go)", ["forfait "]],
    ["p\\.j", ["p.j"]],
    ["ab+cde", ["ab", "cde"]],
    ["abc{2,3}def", ["abc", "def"]],
    ["^ch(?:er|ere) ", ["ch"]],
    ["hertz (?:france|location)|hertz\\.fr", null],
    ["[abc]xyz[0-9]{2}tail", ["xyz", "tail"]],
    ["(?<![a-z])mois?", ["moi"]],
  ])("%s", (src, runs) => {
    expect(requiredRuns(src)).toEqual(runs);
  });

  it("every run of every catalogue pattern occurs in the text of each of its matches", () => {
    const texts = [...TYPE_SAMPLES, ...NEAR_MISSES].map((s) => foldText(s.text));
    for (const type of DOCUMENT_TYPES) {
      for (const src of [...type.strong, ...type.weak, ...type.against]) {
        const re = new RegExp(src);
        const runs = requiredRuns(src) ?? [];
        for (const text of texts) {
          const m = re.exec(text);
          if (m) for (const run of runs) expect(m[0], src).toContain(run);
        }
      }
    }
  });
});

describe("the prefiltered scorer", () => {
  it("classifies exactly like the plain one", { timeout: 60_000 }, () => {
    const texts = [
      ...TYPE_SAMPLES.map((s) => s.text),
      ...NEAR_MISSES.map((n) => n.text),
      ...buildAnalysisCorpus(),
      "bu11etin de sa1aire net a payer", "Chère Julie, je t'embrasse", "",
    ];
    for (const text of texts) {
      const entities = extractEntities(text);
      expect(scoreWith(text, entities, true)).toEqual(scoreWith(text, entities, false));
    }
  });
});
