import { describe, expect, it } from "vitest";
import { DOCUMENT_TYPES } from "../catalogueData";
import { extractEntities } from "../entities";
import { scoreDocumentTypes } from "../scoring";
import { ENGLISH_SAMPLES, NEAR_MISSES, OCR_SAMPLES, TYPE_SAMPLES } from "./fixtures/typeSamples";
import { excerptOf } from "./excerpt";

// Each head as the excerpt the analysis reads.
const classify = (raw: string) => {
  const text = excerptOf(raw);
  return scoreDocumentTypes(text, extractEntities(text));
};

describe("every catalogue type is recognised from the head of its paper", () => {
  it("has a sample for every type", () => {
    const covered = new Set(TYPE_SAMPLES.map((s) => s.id));
    expect(DOCUMENT_TYPES.filter((t) => !covered.has(t.id)).map((t) => t.id)).toEqual([]);
  });

  it.each(TYPE_SAMPLES.map((s) => [s.id, s] as const))("%s", (id, sample) => {
    const result = classify(sample.text);
    expect(result.best?.id, JSON.stringify(result.ranked.map((r) => [r.id, r.score]))).toBe(id);
    expect(result.confidence).toBeGreaterThanOrEqual(sample.minConfidence ?? 0.55);
  });
});

describe("look-alike papers are told apart", () => {
  it.each(NEAR_MISSES.map((n) => [n.why, n] as const))("%s", (_why, sample) => {
    const result = classify(sample.text);
    const ranked = JSON.stringify(result.ranked.map((r) => [r.id, r.score]));
    expect(result.best?.id ?? null, ranked).toBe(sample.expected);
    expect(result.best?.id, ranked).not.toBe(sample.notExpected);
  });
});

describe("damaged and English papers", () => {
  it.each([...OCR_SAMPLES, ...ENGLISH_SAMPLES].map((s) => [s.id, s] as const))("%s", (id, sample) => {
    const result = classify(sample.text);
    expect(result.best?.id, JSON.stringify(result.ranked.map((r) => [r.id, r.score]))).toBe(id);
    expect(result.confidence).toBeGreaterThanOrEqual(sample.minConfidence ?? 0.55);
  });
});
