import { describe, expect, it } from "vitest";
import { DOCUMENT_TYPE_GROUPS, DOCUMENT_TYPES } from "../catalogueData";
import { emptyEntities, extractEntities } from "../entities";
import { boundedEditDistance, foldText, normalizeLines, ocrFold } from "../fold";
import { compileDocumentTypes, guessPhotoDocumentType, scoreDocumentTypes } from "../scoring";
import type { DocumentEntities, MrzRecord } from "../types";

const classify = (text: string) => scoreDocumentTypes(text, extractEntities(text));
const scoreOf = (text: string, id: string, entities?: DocumentEntities) =>
  scoreDocumentTypes(text, entities).ranked.find((r) => r.id === id) ??
  scoreDocumentTypes(text, entities);

const passportZone: MrzRecord = {
  format: "TD3", kind: "passport", country: "FRA", surname: "DURAND", givenNames: "LOUISE", number: "19AB12345",
  nationality: "FRA", birthDate: "1990-01-01", expiryDate: "2030-01-01", sex: "F", checksPassed: 5,
  checksTotal: 5, reliable: true,
};

describe("text forms", () => {
  it.each([
    ["accents, ligatures and case", "Œuvre ÉTÉ Cæsar", "oeuvre ete caesar"],
    ["typographic apostrophes", "l’état d`ici d´un dʼun", "l'etat d'ici d'un d'un"],
    ["odd spaces and tabs", "a\u00a0\u202fb\t\tc\u2009d", "a b c d"],
    ["line breaks kept", "A\n\nB", "a\n\nb"],
  ])("foldText: %s", (_why, input, expected) => {
    expect(foldText(input)).toBe(expected);
  });

  it.each([
    ["line ends, case and accents", "Été\r\nNoël\rA\u00a0 \tB", "Été\nNoël\nA B"],
    ["runs at both ends, lone spaces kept", "\t a b  c\u2007", " a b c "],
    ["a lone odd space or tab", "a\u202fb\tc\u2009\nd", "a b c \nd"],
    ["nothing to unify", "a b\nc", "a b\nc"],
  ])("normalizeLines: %s", (_why, input, expected) => {
    expect(normalizeLines(input)).toBe(expected);
  });

  it("ocrFold reads look-alike characters as letters", () => {
    expect(ocrFold("bu11etin |!0 5")).toBe("buiietin iio s");
  });

  it.each([
    ["kitten", "sitting", 3, 3],
    ["same", "same", 3, 0],
    ["abc", "abcdefg", 3, 4],
    ["permls", "permis", 1, 1],
    ["condulre", "conduire", 1, 1],
    ["abcdef", "ghijkl", 2, 3],
    ["", "ab", 3, 2],
  ])("boundedEditDistance(%s, %s, %i) = %i", (a, b, max, expected) => {
    expect(boundedEditDistance(a, b, max)).toBe(expected);
  });
});

describe("scoring rules", () => {
  it("an invoice head scores 15 with its identifier hints", () => {
    const text = "Facture n° 2024-001\nPrestation de conseil\nTotal TTC 120,00 €\nTVA 20 %";
    const invoice = classify(text).ranked.find((r) => r.id === "invoice");
    expect(invoice?.score).toBe(15);
    expect(invoice?.evidence).toEqual(["facture", "facture n", "en-tête", "ref:invoice", "montant dû"]);
  });

  it("gives the head bonus once however many strong finds sit in the head", () => {
    const text = "Bulletin de paie — bulletin de salaire — fiche de paie\n" + "x ".repeat(200);
    const payslip = scoreOf(text, "payslip");
    expect("score" in payslip && payslip.score).toBe(11);
  });

  it("gives no head bonus to a find past the head", () => {
    const text = "x ".repeat(100) + "\nbulletin de salaire";
    const payslip = scoreOf(text, "payslip");
    expect("score" in payslip && payslip.score).toBe(3);
  });

  it.each([
    ["24 non-space characters", "facture abcdefghijklmnopq", null],
    ["25 non-space characters", "facture abcdefghijklmnopqr", "invoice"],
  ])("%s", (_why, text, best) => {
    const result = scoreDocumentTypes(text);
    expect(result.best?.id ?? null).toBe(best);
    if (!best) expect(result).toEqual({ best: null, ranked: [], confidence: 0 });
  });

  it("scores a short text when a machine-readable zone was found", () => {
    const entities = { ...emptyEntities(), mrz: passportZone };
    const result = scoreDocumentTypes("P<FRA", entities);
    expect(result.best?.id).toBe("passport");
    expect(result.confidence).toBe(1);
  });

  it("a reliable passport zone raises a weak passport reading to 0.97", () => {
    // passport 6 (strong, head, one weak) against residence_permit 5: confidence 0.6
    const text = "Passeport\n" + "-".repeat(60) + "\ntitre de séjour, préfecture, nationalité";
    expect(scoreDocumentTypes(text).confidence).toBe(0.6);
    const entities = { ...emptyEntities(), mrz: { ...passportZone } };
    const result = scoreDocumentTypes(text, entities);
    expect(result.best?.id).toBe("passport");
    expect(result.confidence).toBeGreaterThanOrEqual(0.97);
    const unreliable = scoreDocumentTypes("Passeport  lieu de naissance : Lille, nationalité", {
      ...emptyEntities(), mrz: { ...passportZone, reliable: false, checksPassed: 3 },
    });
    expect(unreliable.best?.id).toBe("passport");
  });

  it.each([
    ["best 3 tied with a runner-up at 3", "-".repeat(60) + " recette du jour et devis", 0.2],
    ["best 9 with a runner-up at 2", "releve de compte\nextrait de compte\nsolde crediteur\nnotre prochaine date valeur", 1],
  ])("confidence: %s", (_why, text, confidence) => {
    const result = scoreDocumentTypes(text + " ".repeat(3) + "remplissage du texte");
    expect(result.confidence).toBe(confidence);
  });

  it("reads 'bu11etin de sa1aire' through its reading-tolerant form", () => {
    const result = classify("bu11etin de sa1aire\nPériode : mars 2024\nNet à payer : 1 500,00 €");
    expect(result.best?.id).toBe("payslip");
    expect(result.best?.evidence).toContain("lu : buiietin de saiaire");
  });

  it("an against find drops a type from the ranking", () => {
    const text = "Relevé d'identité bancaire\nRelevé de compte, solde au 31/03";
    const rib = scoreDocumentTypes(text).ranked.find((r) => r.id === "rib");
    // 3 strong + 2 head - 6 against = -1
    expect(rib).toBeUndefined();
  });

  it.each([
    ["at the very start", "Chère Madame,\nje vous écris pour vous dire combien", "letter"],
    ["anywhere else", "Le document dit : cher monsieur le client qui lit ceci", null],
  ])("'^ch(?:er|ere) ' only matches %s", (_why, text, best) => {
    expect(scoreDocumentTypes(text).best?.id ?? null).toBe(best);
  });

  it("breaks ties by catalogue order", () => {
    // One strong find each: terms and conditions come before the NDA in the catalogue.
    const result = scoreDocumentTypes("-".repeat(60) + " voir nos conditions generales et notre accord de confidentialite");
    expect(result.best?.id).toBe("terms_conditions");
    const cv = result.ranked.findIndex((r) => r.id === "terms_conditions");
    const cover = result.ranked.findIndex((r) => r.id === "nda");
    expect(result.ranked[cv].score).toBe(result.ranked[cover].score);
    expect(cv).toBeLessThan(cover);
  });

  it("keeps at most 5 ranked types and none below 3 as best", () => {
    const result = scoreDocumentTypes("loyer charges depenses revenus epargne courses total budget familial");
    expect(result.ranked.length).toBeLessThanOrEqual(5);
    expect(scoreDocumentTypes("nationalite, taille, signature du titulaire, nom d'usage").best).toBeNull();
  });
});

describe("photos of damaged papers", () => {
  it.each([
    ["a licence with its categories", "permls de condulre ... AM A1 A2 B1 BE", { id: "driving_licence", score: 5 }],
    ["a licence with field codes", "PERMlS DE C0NDUIRE 4a. 12.03.2019 4b. 11.03.2034 4c: Prefecture", { id: "driving_licence", score: 4 }],
    ["a registration certificate", "certiflcat d immatricu1ation D.1 RENAULT D.2 CLIO C.1 DUPONT carrosserle CI", { id: "vehicle_registration", score: 5 }],
    ["a family record book", "LIVRET DE FAMlLLE epoux epouse mariaqe enfant", { id: "family_record_book", score: 6 }],
    ["too little", "permis", null],
    ["two profiles too close", "permis conduire livret famille mariage", null],
  ])("%s", (_why, text, expected) => {
    expect(guessPhotoDocumentType(text)).toEqual(expected);
  });
});

describe("catalogue", () => {
  it("has unique ids, labels, and uses every group", () => {
    expect(new Set(DOCUMENT_TYPES.map((t) => t.id)).size).toBe(DOCUMENT_TYPES.length);
    const used = new Set(DOCUMENT_TYPES.map((t) => t.group));
    expect(DOCUMENT_TYPE_GROUPS.filter((g) => !used.has(g.id))).toEqual([]);
    expect(DOCUMENT_TYPES.every((t) => t.fr && t.en && DOCUMENT_TYPE_GROUPS.some((g) => g.id === t.group))).toBe(true);
  });

  it("gives every type at least 3 strong and 2 weak patterns, each compiling and already folded", () => {
    for (const type of DOCUMENT_TYPES) {
      expect(type.strong.length, type.id).toBeGreaterThanOrEqual(3);
      expect(type.weak.length, type.id).toBeGreaterThanOrEqual(2);
      for (const src of [...type.strong, ...type.weak, ...type.against]) {
        expect(() => new RegExp(src), src).not.toThrow();
        expect(foldText(src), `${type.id}: ${src}`).toBe(src);
        expect(src, `${type.id}: upper-case escape`).not.toMatch(/\\[DSWB]/);
      }
    }
  });

  it("gives against lists to exactly the look-alike types", () => {
    const withAgainst = DOCUMENT_TYPES.filter((t) => t.against.length).map((t) => t.id).sort();
    expect(withAgainst).toEqual([
      "association", "brand_guidelines", "budget", "contract", "credit_note", "cv", "health_reimbursement",
      "insurance_notice", "insurance_policy", "invoice", "letter", "management_mandate", "official_letter",
      "payment_reminder", "postal", "power_of_attorney", "prescription", "purchase_order", "quote", "rib",
      "shareholder_minutes", "social_contributions", "social_security", "statement_of_facts", "tax_notice",
      "travel_ticket",
    ]);
  });

  it("has no nested unbounded quantifier in any pattern", () => {
    // A group holding + or * (or an unbounded {n,}) that is itself repeated without bound.
    const nested = /\((?:[^()]|\([^()]*\))*(?:[+*]|\{\d+,\})(?:[^()]|\([^()]*\))*\)(?:[+*]|\{\d+,\})/;
    for (const type of DOCUMENT_TYPES) {
      for (const src of [...type.strong, ...type.weak, ...type.against]) expect(src, type.id).not.toMatch(nested);
    }
  });

  it("is compiled once", () => {
    expect(compileDocumentTypes()).toBe(compileDocumentTypes());
  });
});

describe("folding fast path", () => {
  it("folds like the whole-text rules on every kind of text", () => {
    const whole = (t: string) => t.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
      .replace(/[\u2018\u2019\u02bc`\u00b4]/g, "'").replace(/[\u00a0\u202f\u2007\u2009]/g, " ")
      .replace(/œ/g, "oe").replace(/æ/g, "ae").replace(/[ \t]+/g, " ");
    const texts = [
      "ÉTÉ à Noël — Œuvre « Cæsar » l’été\u00a0\u202f 12\t\t€",
      "  Tabs\t \t and   spaces \n\n next  ",
      "e\u0301te\u0301 décomposé", "ΟΔΟΣ ΣΑΣ", "İstanbul ǅemal ß ﬁn",
      "\ud800 lone \udc00 😀 emoji", "\u0000\u0007 control \ufeff", "عربي 中文 Русский",
      "A`B´C", "",
    ];
    for (const text of texts) expect(foldText(text), JSON.stringify(text)).toBe(whole(text));
  });
});
