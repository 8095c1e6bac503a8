import { describe, expect, it } from "vitest";
import { extractEntities } from "../entities";
import type { DocumentEntities } from "../types";
import { oneLine } from "../fold";

type Field = "cards" | "sirets" | "sirens" | "bics" | "plates" | "vins" | "vatNumbers";

// Valid numbers: SIREN 412298754 and 552081317 (Luhn), their SIRETs 41229875400018 and
// 55208131700034; 14458712345671 is Luhn-valid too, as any 14-digit number may be.
describe("identifiers: what each number is", () => {
  it.each<[string, string, Field, string[]]>([
    ["a SIRET run together is no card", "SARL Dupont — SIRET 41229875400018 — APE 4322A", "cards", []],
    ["a SIRET run together, unlabelled, is no card", "Dupont Plomberie 41229875400018 Tours", "cards", []],
    ["a SIRET with its label", "SIRET 41229875400018", "sirets", ["41229875400018"]],
    ["a card in groups of four", "Paiement par carte 4970 1012 3456 7893", "cards", ["•••• 7893"]],
    ["a card by its label, run together", "N° de carte : 4970101234567893", "cards", ["•••• 7893"]],
    ["a bare run of digits is no card", "Transaction 4970101234567893 acceptée", "cards", []],
    ["an electricity delivery point is no SIRET", "Point de livraison (PDL) : 14458712345671", "sirets", []],
    ["a PRM is no SIRET", "N° PRM 14458712345671", "sirets", []],
    ["a customer number is no SIRET", "N° client : 14458712345671", "sirets", []],
    ["a SIREN after the register and its city", "RCS Lyon 552 081 317", "sirens", ["552081317"]],
    ["a SIREN before the register", "SAS au capital de 10 000 € — 552 081 317 R.C.S. Lyon", "sirens", ["552081317"]],
    ["a SIREN before RCS without dots", "412 298 754 RCS Nanterre", "sirens", ["412298754"]],
    ["a SIREN failing its check", "552 081 318 RCS Lyon", "sirens", []],
    ["a BIC in the row after its IBAN", "IBAN                                   BIC\nFR76 3000 6000 0112 3456 7890 189      AGRIFRPP882", "bics", ["AGRIFRPP882"]],
    ["no BIC without a BIC label", "IBAN\nFR76 3000 6000 0112 3456 7890 189 PARISFRA", "bics", []],
    ["a word after an IBAN is no BIC unless its country is real", "IBAN BIC\nFR76 3000 6000 0112 3456 7890 189 TOURNEZX", "bics", []],
    ["no plate inside an accented word", "IBUPROFÈNE 400 MG, 3 fois par jour", "plates", []],
    ["no plate after an accented capital", "ÉTÉ 123 AB", "plates", []],
    ["a plate still found", "Véhicule immatriculé GH-456-JK", "plates", ["GH-456-JK"]],
    ["a BIC after a dot leader", "IBAN ........ FR76 1100 6000 2162 7791 3068 205 BIC ........ AGRIFRPP810", "bics", ["AGRIFRPP810"]],
    ["a BIC in a table row after its IBAN, labels above", "Code banque Code guichet IBAN BIC 30003 01550 FR76 3000 3015 5026 6152 9766 379 SOGEFRPP Domiciliation", "bics", ["SOGEFRPP"]],
    ["a SIREN after the register's long town", "immatriculée au RCS de Saint-Quentin-en-Yvelines sous le numéro 552 081 317", "sirens", ["552081317"]],
    ["a serial number after the car's model", "Véhicule : Peugeot 208 VF3CCHMZ6KT123456 immatriculé GH-456-JK", "vins", ["VF3CCHMZ6KT123456"]],
    ["a serial number under its label", "E VF7CR5FEAJW123456 F.2 1680", "vins", ["VF7CR5FEAJW123456"]],
    ["no serial number without a vehicle", "Référence de commande ABCDEFGHJK1234567 du 12/03/2024", "vins", []],
    ["a foreign VAT number is mostly digits", "Total TTC 103,40 € TVA incluse 86,17 €", "vatNumbers", []],
  ])("%s", (_why, text, field, expected) => {
    expect((extractEntities(oneLine(text)) as DocumentEntities)[field]).toEqual(expected);
  });

  it("a payslip with the employer's SIRET run together carries no card mark", () => {
    const text = "BULLETIN DE PAIE\nEmployeur : Boulangerie Martin SARL\nSIRET 41229875400018 — URSSAF Rhône-Alpes\nNet payé 1 650,00 €";
    expect(extractEntities(oneLine(text)).sensitive).not.toContain("card");
  });
});
