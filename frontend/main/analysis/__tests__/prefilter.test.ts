import { describe, expect, it } from "vitest";
import { buildAnalysisCorpus } from "../../../../bench/analysisCorpus";
import { DOCUMENT_TYPES } from "../catalogueData";
import { extractEntities } from "../entities";
import { foldText } from "../fold";
import { BOUNDARY_MARK, RunMatcher, requiredRuns } from "../prefilter";
import { scoreWith } from "../scoring";
import { excerptOf } from "./excerpt";
import { WHOLE_PAPERS } from "./fixtures/wholePapers";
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

describe("runs that hold word boundaries", () => {
  const marked = (runs: string[] | null) => runs?.map((run) => run.replaceAll(BOUNDARY_MARK, "|"));
  it.each([
    ["\\bans\\b", ["|ans|"]],
    ["\\btype p\\b", ["|type| |p|"]],
    ["facture d.acompte", ["facture| |d", "acompte"]],
    // The boundary after an optional letter is not the run's.
    ["\\bcomptes?\\b", ["|compte"]],
    ["\\bs?ans", ["ans"]],
    // An escaped backslash is a character, not a boundary.
    ["a\\\\bcd", ["a|\\|bcd"]],
  ])("%s", (src, runs) => {
    expect(marked(requiredRuns(src, true))).toEqual(runs);
  });

  it.each([
    ["a whole word", "cout: ans.", "\\bans\\b", true],
    ["at both ends of the text", "ans", "\\bans\\b", true],
    ["inside a longer word", "dans plusieurs", "\\bans\\b", false],
    ["after an underscore, a word character", "x_ans", "\\bans\\b", false],
    ["after an accented letter, which is none", "\u00e9ans", "\\bans\\b", true],
    ["across a space", "retard de paiement", "retard de paiement", true],
  ])("finds %s", (_why, text, src, found) => {
    const runs = requiredRuns(src, true)!;
    const matcher = new RunMatcher(runs, undefined, true).scan(text);
    expect(matcher.presence().every((flag) => flag === 1)).toBe(found);
    expect(new RegExp(src).test(text)).toBe(found);
  });
});

describe("the prefiltered scorer", () => {
  // The plain scorer searches every pattern: a bound for a hung run, far above an honest one on a loaded machine.
  it("classifies exactly like the plain one", { timeout: 600_000 }, () => {
    const texts = [
      ...TYPE_SAMPLES.map((s) => excerptOf(s.text)),
      ...NEAR_MISSES.map((n) => excerptOf(n.text)),
      ...WHOLE_PAPERS.map((p) => excerptOf(p.text)),
      // Long texts: a part of the bench's.
      ...buildAnalysisCorpus().slice(0, 40),
      "bu11etin de sa1aire net a payer", "Chère Julie, je t'embrasse", "",
    ];
    for (const text of texts) {
      const entities = extractEntities(text);
      expect(scoreWith(text, entities, true)).toEqual(scoreWith(text, entities, false));
    }
  });
});
