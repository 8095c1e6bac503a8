import { describe, expect, it } from "vitest";
import { analyzeDocument } from "../analyze";

describe("analyzeDocument", () => {
  it("gives every field on an empty text, with the single reason 'unreadable'", () => {
    const result = analyzeDocument("", { knownNames: ["Martin Dupont"] });
    expect(result).toMatchObject({
      type: null, typeConfidence: 0, date: null, amount: null, reference: null, people: [], issuer: null,
      domain: null, client: { best: null, ambiguous: false, others: [] }, review: { needed: true, reasons: ["unreadable"] },
      parties: { sender: null, recipient: null },
    });
    expect(result.entities.ibans).toEqual([]);
    expect(result.classification).toEqual({ best: null, ranked: [], confidence: 0 });
  });

  it("a 20-character text is only unreadable, even with known names", () => {
    expect(analyzeDocument("Facture Martin Dupon", { knownNames: ["Martin Dupont"] }).review.reasons).toEqual(["unreadable"]);
  });

  it("a weak type is kept but flagged, and its domain comes from the issuer only", () => {
    // recipe 3 tied with quote 3: confidence 0.2
    const result = analyzeDocument("-".repeat(60) + " recette du jour et devis, SFR");
    expect(result.type?.id).toBe("quote");
    expect(result.typeConfidence).toBeLessThan(0.55);
    expect(result.review.reasons).toEqual(["unknown_type"]);
    expect(result.domain).toBe("housing");
    expect(analyzeDocument("-".repeat(60) + " recette du jour et devis").domain).toBeNull();
  });

  it("types a licence photo the catalogue cannot read, leaving the scoring as it was", () => {
    const text = "pernis de condvire\nAM A1 A2 B1 BE\n4a. 12.03.2019 4b. 11.03.2034";
    const result = analyzeDocument(text, { photo: true });
    expect(result.type?.id).toBe("driving_licence");
    expect(result.typeConfidence).toBe(0.8);
    expect(result.classification.best?.id ?? null).not.toBe("driving_licence");
    expect(analyzeDocument(text).type?.id).not.toBe("driving_licence");
  });

  it.each([
    ["a plumber's invoice", "Facture n° 12\nTravaux de plomberie\nTotal TTC : 120,00 €", "housing"],
    ["an EDF invoice", "EDF\nFacture n° 12 du 03/02/2024\nTotal TTC : 120,00 €\nMontant HT 100 € TVA 20 %", "housing"],
    ["a school canteen invoice", "Facture n° 12\nRestauration scolaire — mars\nTotal TTC : 48,00 €", "education"],
    ["a physiotherapist's invoice", "Facture n° 12\nSéances de kinésithérapie\nTotal TTC : 80,00 €", "health"],
    ["any other invoice", "Facture n° 12\nCâble HDMI 2 m\nTotal TTC : 12,00 €", "purchases"],
    ["a letter", "Chère Emma,\nMerci pour ta lettre. Je t'embrasse, bises.", "letters"],
    ["a tax notice", "Avis d'impôt 2024 — impôt sur le revenu\nRevenu fiscal de référence : 30 000 €", "tax"],
  ])("domain of %s", (_why, text, domain) => {
    expect(analyzeDocument(text).domain).toBe(domain);
  });

  it("takes the reference by kind priority", () => {
    const text = "Facture\nN° client : 45127\nCommande n° C-889\nFacture n° F-2024-7\nTotal TTC : 10 €";
    expect(analyzeDocument(text).reference).toBe("F-2024-7");
  });

  it.each([
    ["a confident client", "Facture n° 4\nClient : M. Martin Dupont\nTotal TTC : 10 €", ["Martin Dupont", "Lucie Roy"], []],
    ["an ambiguous client", "Facture n° 4\nClient : M. Martin Dupont\nTotal TTC : 10 €", ["Martin Dupont", "Dupont"], ["ambiguous_client"]],
    ["an uncertain client", "Facture n° 4 pour Dupont\nTotal TTC : 10 €", ["Dupont"], ["uncertain_client"]],
    ["no client", "Facture n° 4 pour Durand\nTotal TTC : 10 €", ["Dupont"], ["no_client"]],
  ])("client reasons: %s", (_why, text, names, reasons) => {
    expect(analyzeDocument(text, { knownNames: names }).review.reasons).toEqual(reasons);
  });

  it("does not throw on hostile texts", () => {
    for (const text of ["\u0000\ud800", "<".repeat(500), "Client : ".repeat(500), "Nom : ".repeat(900), "M. ".repeat(1500), "Mairie de ".repeat(400)]) {
      expect(() => analyzeDocument(text, { knownNames: ["A B", "😀", ""] })).not.toThrow();
    }
  });
});
