// The profile choice shows an example path; it must be one the tidy engine really builds.
import { describe, expect, it } from "vitest";
import { planDocumentFolders, type PlanOptions } from "../../main/tidy-engine/documentPlan";
import type { DocumentFacts } from "../../main/tidy-engine/readerTypes";
import { translate, type Language } from "../i18n";

const rules = { namesMatch: () => false, DESIGN_KIND_FOLDERS: {} };
const statements = (domain: string, issuer: string, n: number): DocumentFacts[] =>
  Array.from({ length: n }, (_, i) => ({ domain, issuer, date: i % 2 ? "2026-03-01" : "2025-03-01" }) as DocumentFacts);

describe("profile examples", () => {
  it.each([
    ["personal", "rgProfilePersonalEx", statements("housing", "EDF", 6)],
    ["pro", "rgProfileProEx", statements("bank", "Qonto", 4)],
  ] as const)("the %s example is a path the engine plans, in both languages", (profile, key, facts) => {
    for (const lang of ["fr", "en"] as Language[]) {
      const options: PlanOptions = { profile, lang, detailed: true, years: true, existingFolders: [], owner: null };
      const docs = facts.map((f, i) => ({ key: `/d/doc${i}.pdf`, facts: f }));
      const planned = new Set([...planDocumentFolders(docs, options, rules).values()].map((path) => path.join(" › ")));
      expect(planned).toContain(translate(lang, key));
    }
  });
});
