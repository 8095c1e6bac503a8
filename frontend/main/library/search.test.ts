import { describe, expect, it } from "vitest";
import { isOneEditAway, parseLibraryQuery, searchLibrary } from "./search";
import { doc } from "./__tests__/testDocs";

const LIBRARY = [
  doc("avis-impot-2023.pdf", { typeId: "tax_notice", typeLabel: "Avis d'imposition", issuer: "DGFiP", date: "2023-08-30", domain: "tax" }),
  doc("avis-impot-2024.pdf", { typeId: "tax_notice", typeLabel: "Avis d'imposition", issuer: "DGFiP", date: "2024-08-29", domain: "tax" }),
  doc("impots-2022.pdf", { typeId: "tax_notice", date: "2022-09-01", domain: "tax" }),
  doc("scan-2023.pdf", { typeId: "tax_return", date: "2024-05-20", domain: "tax" }),
  doc("bulletin-janvier.pdf", { typeId: "payslip", issuer: "Acme", date: "2024-01-31" }),
  doc("bulletin-fevrier.pdf", { typeId: "payslip", issuer: "Acme", date: "2024-02-29" }),
  doc("bulletin-mars.pdf", { typeId: "payslip", issuer: "Acme", date: "2024-03-31" }),
  doc("bulletin-avril.pdf", { typeId: "payslip", issuer: "Acme", date: "2024-04-30" }),
  doc("facture-edf.pdf", { typeId: "energy_bill", typeLabel: "Facture d'électricité", issuer: "EDF", date: "2024-05-12" }),
  doc("facture-mai.pdf", { typeId: "invoice", issuer: "Garage Martin", date: "2023-05-02" }),
  doc("passeport-julie.pdf", { typeId: "passport", person: "Julie Martin", date: "2021-03-01", expiry: "2031-02-28" }),
  doc("passeport-jp.pdf", { typeId: "passport", person: "Jean-Pierre Durand", date: "2019-06-01" }),
  doc("rib.pdf", { typeId: "rib", issuer: "Banque Populaire" }),
  doc("carte-id.pdf", { typeId: "identity_card", person: "Julie Martin" }),
];
const names = (query: string) => searchLibrary(LIBRARY, query).map((h) => [h.doc.name, h.score]);

describe("plain-language queries", () => {
  it.each([
    // dated 2023, or 2023 in the name; equal scores, latest date first
    ["impôts 2023", [["scan-2023.pdf", 4], ["avis-impot-2023.pdf", 4]]],
    ["IMPOTS 2023", [["scan-2023.pdf", 4], ["avis-impot-2023.pdf", 4]]],
    ["dernier avis d'imposition", [["avis-impot-2024.pdf", 6]]],
    ["dernier avis d’imposition", [["avis-impot-2024.pdf", 6]]],
    ["3 derniers bulletins de paie", [["bulletin-avril.pdf", 6], ["bulletin-mars.pdf", 6], ["bulletin-fevrier.pdf", 6]]],
    ["facture électricité", [["facture-edf.pdf", 6]]],
    ["facture electricite", [["facture-edf.pdf", 6]]],
    ["pasport", [["passeport-julie.pdf", 3], ["passeport-jp.pdf", 3]]],
    ["facure edf", [["facture-edf.pdf", 6]]],
    ["impts 2022", [["impots-2022.pdf", 4]]],
    ["pasprt", []],
    ["factrue", []],
    ["pass", [["passeport-julie.pdf", 3], ["passeport-jp.pdf", 3]]],
    ["id", [["carte-id.pdf", 3]]],
    ["rip", []],
    ["février 2024", [["bulletin-fevrier.pdf", 2]]],
    ["août", [["avis-impot-2024.pdf", 1], ["avis-impot-2023.pdf", 1]]],
    ["mai", [["facture-mai.pdf", 1]]],
    ["mai 2024", [["scan-2023.pdf", 2], ["facture-edf.pdf", 2]]],
    ["mars", [["bulletin-mars.pdf", 1], ["passeport-julie.pdf", 1]]],
    ["mes documents", []],
    ["", []],
    ["  ", []],
    ["3 derniers", []],
    ["je cherche mon passeport", [["passeport-julie.pdf", 3], ["passeport-jp.pdf", 3]]],
    ["passeport jean-pierre", [["passeport-jp.pdf", 9]]],
    ["pierre jean passeport", [["passeport-jp.pdf", 9]]],
    ["🙂 passeport julie", [["passeport-julie.pdf", 6]]],
    ["x".repeat(500), []],
  ])("%j", (query, expected) => {
    expect(names(query)).toEqual(expected);
  });
});

describe("query parsing and word distance", () => {
  it.each([
    ["3 derniers bulletins", { terms: ["bulletins"], latest: true, limit: 3 }],
    ["dernier", { terms: [], latest: true, limit: null }],
    ["dec 2023", { terms: [], month: 12, year: "2023" }],
    ["dec", { terms: ["dec"], month: null }],
    ["2019 2021", { year: "2021" }],
  ])("%j", (text, expected) => {
    expect(parseLibraryQuery(text)).toMatchObject(expected);
  });

  it.each([
    ["passport", "pasport", true],
    ["facture", "factrue", false],
    ["abc", "abcd", true],
    ["abc", "abcde", false],
    ["abcd", "abce", true],
    ["", "a", true],
  ])("%s / %s → %s", (a, b, expected) => {
    expect([isOneEditAway(a, b), isOneEditAway(b, a)]).toEqual([expected, expected]);
  });
});
