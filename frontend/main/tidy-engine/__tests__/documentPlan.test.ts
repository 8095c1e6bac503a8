import { beforeEach, describe, expect, it } from "vitest";
import { businessArea, domainSearchWords } from "../domains";
import { planDocumentFolders, type PlanOptions } from "../documentPlan";
import {
  LEARNED_STORAGE_KEY,
  findLearnedFolder,
  learnedFolderPath,
  loadLearnedFolders,
  upsertLearnedFolder,
  type LearnedFolder,
} from "../learned";
import type { DocumentFacts } from "../readerTypes";
import { documentTitle } from "../titles";
import { rulesWithOwner } from "./rules";

const personal: PlanOptions = { profile: "personal", lang: "fr", detailed: true, years: true, existingFolders: [], owner: null };
const pro: PlanOptions = { ...personal, profile: "pro" };

function plan(facts: DocumentFacts[], options: PlanOptions = personal): string[][] {
  const docs = facts.map((f, i) => ({ key: `/r/doc${i}.pdf`, facts: f }));
  const result = planDocumentFolders(docs, options, rulesWithOwner());
  return docs.map((d) => result.get(d.key)!);
}

const many = (n: number, make: (i: number) => DocumentFacts) => Array.from({ length: n }, (_, i) => make(i));
const bank = (date: string): DocumentFacts => ({ domain: "bank", typeId: "bank_statement", typeLabel: "Relevé", issuer: "Crédit Mutuel", date });

describe("planDocumentFolders", () => {
  it.each([
    ["6 statements of one bank over 2 years: no year under an issuer", many(6, (i) => bank(i < 3 ? "2023-01-02" : "2024-01-02")), personal, [["Banque et épargne", "Crédit Mutuel"]]],
    ["4 statements of one year", many(4, () => bank("2024-01-02")), personal, [["Banque et épargne"]]],
    ["4 statements over 2 years", many(4, (i) => bank(i < 2 ? "2023-05-01" : "2024-05-01")), personal, [["Banque et épargne", "2023"], ["Banque et épargne", "2024"]]],
    ["years off", many(4, (i) => bank(i < 2 ? "2023-05-01" : "2024-05-01")), { ...personal, years: false }, [["Banque et épargne"]]],
    ["not detailed", many(6, () => bank("2024-01-02")), { ...personal, detailed: false }, [["Banque et épargne"]]],
    ["an existing folder Banques is reused", many(2, () => bank("2024-01-02")), { ...personal, existingFolders: ["Photos", "Banques"] }, [["Banques"]]],
    ["an existing numbered folder in English", many(2, () => bank("2024-01-02")), { ...personal, existingFolders: ["02 - Banking"] }, [["02 - Banking"]]],
    ["the domain other has no folder", [{ domain: "other" }, {}], personal, [[]]],
    ["English labels", [{ domain: "health" }], { ...personal, lang: "en" }, [["Health"]]],
    ["issued invoices in the personal profile", [{ domain: "purchases", emitted: true, issuer: "Moi" }], personal, [["Achats et garanties", "Factures émises"]]],
    [
      "pro, three invoices of EDF: an issuer folder from 2 documents",
      many(3, () => ({ domain: "housing", typeId: "invoice", typeLabel: "Facture", issuer: "EDF", date: "2024-02-01" })),
      pro,
      [["Factures", "EDF"]],
    ],
    ["pro, an issuer written EDF/GDF is one folder", many(2, () => ({ typeId: "invoice", issuer: "EDF/GDF" })), pro, [["Factures", "EDF GDF"]]],
    ["pro, an issuer .. never becomes a level", many(2, () => ({ typeId: "invoice", issuer: ".." })), pro, [["Factures"]]],
    ["pro, an issuer CON is not a device name", many(2, () => ({ typeId: "invoice", issuer: "CON" })), pro, [["Factures", "CON_"]]],
    ["pro, an issuer ../../x stays one level", many(2, () => ({ typeId: "invoice", issuer: "../../x" })), pro, [["Factures", ".. .. x"]]],
    ["pro, controls and a long issuer are cleaned and cut", many(2, () => ({ typeId: "invoice", issuer: "a\u0007b\u202e" + "c".repeat(5000) })), pro, [["Factures", ("a b\u202e" + "c".repeat(200)).slice(0, 120)]]],
    ["projects from 2 documents", many(2, () => ({ domain: "projects", project: "Villa Rose" })), personal, [["Projets", "Villa Rose"]]],
    ["a lone project stays in the top folder", [{ domain: "projects", project: "Villa Rose" }], personal, [["Projets"]]],
    ["design kinds from 2 documents", many(2, () => ({ domain: "creative", designKind: "logo" })), personal, [["Création et design", "Logos et identités"]]],
    ["letters never get an issuer folder", many(6, () => ({ domain: "letters", issuer: "Mairie" })), personal, [["Courriers"]]],
    ["an empty issuer string", many(6, () => ({ domain: "bank", issuer: "" })), personal, [["Banque et épargne"]]],
  ] as [string, DocumentFacts[], PlanOptions, string[][]][])("%s", (_label, facts, options, expected) => {
    expect([...new Map(plan(facts, options).map((p) => [JSON.stringify(p), p])).values()]).toEqual(expected);
  });

  it("makes person folders under identity papers, capitalising names written in capitals", () => {
    const out = plan([
      { domain: "identity", person: "Vadud" },
      { domain: "identity", person: "JEAN DUPONT" },
      { domain: "identity", person: "Dupont Jean" },
      { domain: "identity", person: "JEAN-PIERRE O'NEIL" },
    ]);
    expect(out).toEqual([
      ["Identité et famille", "Vadud"],
      ["Identité et famille", "Jean Dupont"],
      ["Identité et famille", "Jean Dupont"],
      ["Identité et famille", "Jean-Pierre O'Neil"],
    ]);
  });

  it("gives the health files of a professional's patients to the client files, not the owner's own", () => {
    const facts = many(20, (i): DocumentFacts =>
      i < 10 ? { domain: "health", person: i < 2 ? "Marie Curie" : `Patient ${i}` } : { domain: "bank" },
    );
    const result = planDocumentFolders(
      facts.map((f, i) => ({ key: `/r/${i}.pdf`, facts: f })),
      { ...pro, detailed: false, owner: "Curie Marie" },
      rulesWithOwner(),
    );
    const tops = facts.map((_, i) => result.get(`/r/${i}.pdf`)![0]);
    expect(tops.slice(0, 2)).toEqual(["Personnel", "Personnel"]);
    expect(tops.slice(2, 10).every((t) => t === "Clients et projets")).toBe(true);
  });

  it("files versions of one document alike", () => {
    const result = planDocumentFolders(
      [
        { key: "/r/Bail.pdf", facts: { domain: "housing" } },
        { key: "/r/Bail (2).pdf", facts: { domain: "other" } },
        { key: "/r/Bail_v3.pdf", facts: {} },
      ],
      { ...personal, detailed: false },
      rulesWithOwner(),
    );
    expect([...result.values()]).toEqual([["Logement"], ["Logement"], ["Logement"]]);
  });
});

describe("businessArea", () => {
  it.each([
    [{ typeId: "invoice", issuer: "Acme" }, "ACME", "sales"],
    [{ typeId: "invoice", issuer: "Acme" }, "", "invoices"],
    [{ typeId: "invoice", issuer: "Other" }, "ACME", "purchases"],
    [{ typeId: "quote", emitted: false }, "ACME", "purchases"],
    [{ typeId: "payslip", emitted: true }, "", "sales"],
    [{ domain: "purchases" }, "", "invoices"],
    [{ typeId: "payslip" }, "", "payroll"],
    [{ typeId: "cv" }, "", "personal"],
    [{ typeId: "expense_report" }, "", "travel"],
    [{ typeId: "kbis" }, "", "company"],
    [{ typeId: "vat_return" }, "", "tax"],
    [{ domain: "housing" }, "", "purchases"],
    [{ domain: "creative" }, "", "projects"],
    [{ domain: "health" }, "", "personal"],
    [{ domain: "other" }, "", null],
    [{ domain: "__proto__" }, "", null],
    [{}, "", null],
  ] as [DocumentFacts, string, string | null][])("%j with %s -> %s", (facts, own, expected) => {
    expect(businessArea(facts, own)).toBe(expected);
  });
});

describe("documentTitle", () => {
  const invoice: DocumentFacts = { typeId: "invoice", typeLabel: "Facture", issuer: "EDF", date: "2024-03-15" };
  it.each([
    [invoice, false, "2024-03 – Facture – EDF"],
    [{ ...invoice, issuer: null }, true, null],
    [{ ...invoice, issuer: null }, false, "2024-03 – Facture"],
    [{ ...invoice, issuer: null, date: null }, false, null],
    [{ ...invoice, typeLabel: null }, false, null],
    [{ typeId: "passport", typeLabel: "Passeport", person: "Jean Dupont", issuer: "Préfecture" }, true, "Passeport – Jean Dupont"],
    [{ typeId: "invoice", typeLabel: "Facture", person: "Jean Dupont", issuer: "EDF" }, true, "Facture – EDF"],
    [{ typeLabel: "Facture", issuer: "EDF/GDF: a<b>" }, true, "Facture – EDF GDF a b"],
    [{ typeLabel: "Facture", issuer: "x".repeat(500) }, true, ("Facture – " + "x".repeat(500)).slice(0, 120)],
    [{ typeLabel: 42, issuer: "EDF" } as unknown as DocumentFacts, true, null],
  ] as [DocumentFacts, boolean, string | null][])("%j", (facts, requireWho, expected) => {
    expect(documentTitle(facts, { requireWho })).toBe(expected);
  });
});

describe("learned placements", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["Documents\\Maison\\Énergie", "Maison/Énergie"],
    ["Documents/Maison//Énergie/", "Maison/Énergie"],
    ["Documents", null],
    ["documents/Maison", null],
    ["Images/x", null],
  ])("learnedFolderPath(%s) -> %s", (destination, expected) => {
    expect(learnedFolderPath(destination)).toBe(expected);
  });

  it("puts the newest first, replaces the same key and keeps 300", () => {
    const edf: DocumentFacts = { issuer: "É.D.F", typeId: "invoice" };
    let list: LearnedFolder[] = [];
    list = upsertLearnedFolder(list, { typeId: "payslip" }, "Travail", 1);
    list = upsertLearnedFolder(list, edf, " Maison \\ Énergie/ ", 2);
    expect(list[0]).toEqual({ key: "i:e d f", folder: "Maison/Énergie", at: 2 });
    list = upsertLearnedFolder(list, edf, "Maison/Gaz", 3);
    expect(list.map((e) => e.key)).toEqual(["i:e d f", "t:payslip"]);
    expect(findLearnedFolder({ issuer: "e d f" }, list)).toBe("Maison/Gaz");
    expect(findLearnedFolder({ issuer: "Orange", typeId: "payslip" }, list)).toBe("Travail");
    expect(upsertLearnedFolder(list, {}, "x", 4)).toEqual(list);
    expect(upsertLearnedFolder(list, edf, " / ", 4)).toEqual(list);
    let full: LearnedFolder[] = [];
    for (let i = 0; i < 301; i++) full = upsertLearnedFolder(full, { typeId: `t${i}` }, "x", i);
    expect(full).toHaveLength(300);
    expect(full[0].key).toBe("t:t300");
    expect(full.some((e) => e.key === "t:t0")).toBe(false);
  });

  it.each([
    ["not JSON", "{oops"],
    ["not an array", '{"key":"i:edf","folder":"x"}'],
    ["elements of the wrong type", '[1, "x", null, [], {"key": 1, "folder": "x"}, {"key": "i:a"}]'],
  ])("reads a store that is %s as []", (_label, stored) => {
    localStorage.setItem(LEARNED_STORAGE_KEY, stored);
    expect(loadLearnedFolders()).toEqual([]);
  });

  it("keeps the good elements and at most 300 of 10,000", () => {
    const many = Array.from({ length: 10_000 }, (_, i) => ({ key: `t:${i}`, folder: "../x", at: i }));
    localStorage.setItem(LEARNED_STORAGE_KEY, JSON.stringify([{ key: "i:a", folder: "A" }, 5, ...many]));
    const list = loadLearnedFolders();
    expect(list).toHaveLength(300);
    expect(list[0]).toEqual({ key: "i:a", folder: "A", at: 0 });
  });

  it("lists the search words of a domain", () => {
    expect(domainSearchWords("tax")).toEqual(["Impôts", "Taxes", "impot", "impots et taxe", "fiscalite", "taxe", "tax", "taxes"]);
    expect([domainSearchWords("other"), domainSearchWords(null), domainSearchWords("constructor")]).toEqual([[], [], []]);
  });
});
