import { describe, expect, it } from "vitest";
import { clientNameTokens, matchClients } from "../clients";
import { detectDesignKind } from "../designKind";
import { extractEntities } from "../entities";
import type { DocumentFacts } from "../facts";
import { applyOwner, detectOwner } from "../owner";
import { extractPeople } from "../people";
import { oneLine } from "../fold";

describe("owner of a folder", () => {
  const paper = (typeId: string, person: string): DocumentFacts => ({ typeId, person });
  const bill = (sender: string, recipient: string | null = "Client SARL"): DocumentFacts => ({ typeId: "invoice", sender, recipient });

  it.each([
    ["two personal papers", [paper("passport", "Vadud Zizur"), paper("payslip", "ZIZUR Vadud")], "Vadud Zizur"],
    ["two bills sent and nothing else", [bill("Vadud Zizur"), bill("Vadud Zizur")], null],
    ["three bills sent", [bill("Vadud Zizur"), bill("Vadud Zizur"), bill("Vadud Zizur")], "Vadud Zizur"],
    ["a payslip and a bill", [paper("payslip", "Vadud Zizur"), bill("Vadud Zizur EI")], "Vadud Zizur"],
    ["the individual-entrepreneur mark removed", [paper("rib", "Lina Moreau"), bill("Lina Moreau micro-entrepreneur")], "Lina Moreau"],
    ["a company sender does not count", [paper("rib", "Lina Moreau"), bill("Moreau Plomberie")], null],
    ["papers outweigh bills", [paper("passport", "Ana Silva"), paper("rib", "Ana Silva"), bill("Luc Petit"), bill("Luc Petit"), bill("Luc Petit")], "Ana Silva"],
    ["not a personal paper", [paper("invoice", "Ana Silva"), paper("letter", "Ana Silva")], null],
    ["missing fields and null entries", [null, {}, { typeId: "passport" }, { person: "Ana Silva" }], null],
  ] as const)("%s", (_why, list, expected) => {
    expect(detectOwner(list as unknown as DocumentFacts[], null)).toBe(expected);
  });

  it("takes the user's own company first", () => {
    expect(detectOwner([paper("passport", "Vadud Zizur"), paper("rib", "Vadud Zizur")], "  Studio Nord  ")).toBe("Studio Nord");
  });

  it.each([
    ["a bill sent by the owner", { typeId: "invoice", sender: "Vadud Zizur", recipient: "Client SARL", issuer: "Vadud Zizur", domain: "purchases" },
      { typeId: "invoice", sender: "Vadud Zizur", recipient: "Client SARL", issuer: "Client SARL", domain: "work", emitted: true }],
    ["a bill sent by the owner to nobody named", { typeId: "quote", sender: "Zizur Vadud", recipient: null },
      { typeId: "quote", sender: "Zizur Vadud", recipient: null, issuer: null, domain: "work", emitted: true }],
    ["a bill without sender whose issuer is the owner", { typeId: "invoice", issuer: "Vadud Zizur" },
      { typeId: "invoice", issuer: null, domain: "work", emitted: true }],
    ["a bill received", { typeId: "invoice", sender: "EDF", issuer: "EDF" },
      { typeId: "invoice", sender: "EDF", issuer: "EDF", emitted: false }],
    ["a payslip issued by the owner's company", { typeId: "payslip", issuer: "Vadud Zizur" }, { typeId: "payslip", issuer: null }],
    ["a payslip from an employer", { typeId: "payslip", issuer: "Boulangerie Martin" }, { typeId: "payslip", issuer: "Boulangerie Martin" }],
  ])("applyOwner: %s", (_why, facts, expected) => {
    expect(applyOwner(facts as DocumentFacts, "Vadud Zizur")).toEqual(expected);
  });

  it("leaves facts untouched without an owner", () => {
    const facts = { typeId: "invoice", sender: "X" };
    expect(applyOwner(facts, null)).toBe(facts);
  });
});

describe("design kinds", () => {
  it.each([
    ["Charte_graphique_v2.pdf", null, null, "brand"],
    ["logo-final.png", null, null, "logo"],
    ["polices de caracteres.zip", null, null, "type"],
    ["logo-eleves.pdf", null, null, null],
    ["rapport.pdf", "la charte graphique", null, "brand"],
    ["x.pdf", "", "charte_graphique", "brand"],
    ["x.pdf", "facture", "charte_graphique", null],
    ["x.pdf", null, "brand_guidelines", "brand"],
    ["typo-titres.pdf", "guide typescript", null, null],
    ["brief.pdf", "brief", null, null],
    ["moodboard.jpg", "note de service", null, null],
    ["Brand_Book-2024.indd", "compte rendu", null, "brand"],
    ["scan.pdf", "les logos de la marque", null, "logo"],
    ["scan.pdf", "une typographie et une charte graphique", null, "brand"],
  ])("%s / %j / %j → %j", (file, topic, docType, expected) => {
    expect(detectDesignKind(file, topic, docType)).toBe(expected);
  });
});

describe("client matching", () => {
  const match = (raw: string, names: string[]) => {
    const text = oneLine(raw);
    return matchClients(text, names, extractPeople(text, extractEntities(text)));
  };

  it("a civility makes both names people, and the match ambiguous", () => {
    const result = match("Facture pour M. Martin Dupont, 4 rue Haute", ["Martin Dupont", "Dupont"]);
    expect(result.best).toEqual({ name: "Martin Dupont", score: 1, matchedTokens: ["martin", "dupont"] });
    expect(result.others).toEqual([{ name: "Dupont", score: 0.9, matchedTokens: ["dupont"] }]);
    expect(result.ambiguous).toBe(true);
  });

  it("without civility or label a single token is held to 0.7", () => {
    const result = match("Facture pour Martin Dupont, 4 rue Haute", ["Martin Dupont", "Dupont"]);
    expect(result.best?.score).toBe(1);
    expect(result.others[0]).toMatchObject({ name: "Dupont", score: 0.7 });
    expect(result.ambiguous).toBe(false);
  });

  it.each([
    ["a typo in a 6-letter token", "Facture Dupond", ["Dupont Lambert"], 0.4],
    ["a typo in a 4-letter token", "Facture Roux Lambert", ["Rous Lambert"], 0.5],
    ["a typo in the first letter", "Facture Tupont Lambert", ["Dupont Lambert"], 0.5],
    ["tokens 4 apart get the bonus", "Lambert a b c Dupont", ["Dupont Lambert"], 1],
    ["tokens 5 apart do not", "Lambert a b c d Dupont", ["Dupont Lambert"], 1],
  ])("%s", (_why, text, names, score) => {
    const result = match(text, names);
    expect((result.best ?? result.others[0])?.score ?? 0).toBe(score);
  });

  it("scores adjacency only within 4 tokens", () => {
    expect(match("Lambert a b c Dupont Zed", ["Dupont Lambert Zorro"]).best?.score).toBe(0.77);
    expect(match("Lambert a b c d Dupont Zed", ["Dupont Lambert Zorro"]).best?.score).toBe(0.67);
  });

  it("never matches a name made of stop words", () => {
    expect(clientNameTokens("SARL Le Cabinet")).toEqual([]);
    expect(match("SARL Le Cabinet", ["SARL Le Cabinet"]).best).toBeNull();
  });

  it("keeps at most 4 candidates besides none, and duplicates, emoji and many names do not throw", () => {
    const names = ["Alpha Beta Un", "Alpha Gamma Un", "Alpha Delta Un", "Alpha Epsilon Un", "Alpha Zeta Un", "Alpha Beta Un", "😀 Studio", ""];
    const result = match("Alpha", names);
    expect(result.best).toBeNull();
    expect(result.others.length).toBe(4);
    const many = Array.from({ length: 500 }, (_, i) => `Client Numero${i} Famille${i}`);
    expect(match("Famille42 et Numero42", many).best?.name).toBe("Client Numero42 Famille42");
  });
});
