import { afterEach, describe, expect, it, vi } from "vitest";
import { findAmounts, pickAmount } from "../amounts";
import { findDates, pickDocumentDate } from "../dates";
import { extractEntities } from "../entities";
import { foldText, oneLine } from "../fold";
import type { DocumentEntities } from "../types";

type Field = keyof DocumentEntities;

describe("identifiers found in text", () => {
  const cases: Array<[string, string, Field, unknown]> = [
    ["grouped IBAN", "IBAN : FR76 3000 6000 0112 3456 7890 189", "ibans", [{ value: "FR7630006000011234567890189", repaired: false }]],
    ["IBAN with O read for 0", "IBAN FR76 3OOO 6000 0112 3456 7890 189", "ibans", [{ value: "FR7630006000011234567890189", repaired: true }]],
    ["IBAN run on into the next word", "IBAN FR76 3000 6000 0112 3456 7890 189BIC AGRIFRPP", "ibans", [{ value: "FR7630006000011234567890189", repaired: false }]],
    ["IBAN with hyphens, lower case", "iban fr76-3000-6000-0112-3456-7890-189", "ibans", [{ value: "FR7630006000011234567890189", repaired: false }]],
    ["foreign IBAN", "IBAN: GB82 WEST 1234 5698 7654 32", "ibans", [{ value: "GB82WEST12345698765432", repaired: false }]],
    ["IBAN failing its check", "IBAN FR76 3000 6000 0112 3456 7890 188", "ibans", []],
    ["RIB from IBAN and written out, listed once", "IBAN FR76 3000 6000 0112 3456 7890 189\nBanque 30006 Guichet 00001 Compte 12345678901 Clé 89\n30006 00001 12345678901 89", "ribs", ["30006 00001 12345678901 89"]],
    ["RIB with letters in the account", "20041 01005 0500013M026 06", "ribs", ["20041 01005 0500013M026 06"]],
    ["RIB with a wrong key", "30006 00001 12345678901 88", "ribs", []],
    ["BIC after its label", "BIC / SWIFT : AGRIFRPP882\nCode BIC: BNPAFRPPXXX", "bics", ["AGRIFRPP882", "BNPAFRPPXXX"]],
    ["BIC code label", "SWIFT CODE: DEUTDEFF", "bics", ["DEUTDEFF"]],
    ["SIRET with label", "SIRET : 732 829 320 00074", "sirets", ["73282932000074"]],
    ["SIREN from the SIRET", "SIRET : 732 829 320 00074", "sirens", ["732829320"]],
    ["SIRET without label", "Boulangerie 732 829 320 00074 Tours", "sirets", ["73282932000074"]],
    ["RCS gives the SIREN", "RCS Nanterre B 732 829 320", "sirens", ["732829320"]],
    ["SIRET failing Luhn", "SIRET 732 829 320 00075", "sirets", []],
    ["La Poste establishment", "SIRET 356 000 000 49837", "sirets", ["35600000049837"]],
    ["French VAT", "N° TVA intracommunautaire : FR 40 303 265 045", "vatNumbers", [{ value: "FR40303265045", valid: true }]],
    ["French VAT with a bad key", "TVA FR41303265045", "vatNumbers", []],
    ["foreign VAT after its label", "TVA : BE0123456789", "vatNumbers", [{ value: "BE0123456789", valid: false }]],
    ["foreign VAT after the usual French label", "N° TVA intracommunautaire : IT 12345678901", "vatNumbers", [{ value: "IT12345678901", valid: false }]],
    ["a label word is not a VAT number", "Numéro de TVA : voir nos conditions générales", "vatNumbers", []],
    ["foreign VAT does not swallow the next word", "VAT: DE 123456789 RCS Paris", "vatNumbers", [{ value: "DE123456789", valid: false }]],
    ["NIR with 2A", "N° SS : 2 69 05 2A 004 012 28", "nirs", ["269052A00401228"]],
    ["NIR without its key", "N° SS : 2 69 05 2A 004 012", "nirs", []],
    ["NIR lower-case department", "269052a00401228", "nirs", ["269052A00401228"]],
    ["card grouped", "Carte 4970 1012 3456 7893 exp 12/27", "cards", ["•••• 7893"]],
    ["card with hyphens", "4111-1111-1111-1111", "cards", ["•••• 1111"]],
    ["Luhn-valid number starting with 9", "9111 1111 1111 1119", "cards", []],
    ["card failing Luhn", "4970 1012 3456 7894", "cards", []],
    ["e-mails lower-cased once", "Contact : Jean.Dupont@Exemple.FR ou jean.dupont@exemple.fr", "emails", ["jean.dupont@exemple.fr"]],
    ["phones in French forms", "Tél. 01 23 45 67 89 — +33 6 12 34 56 78 — 0033 (0)? 0033 7.12.34.56.78", "phones", ["0123456789", "0612345678", "0712345678"]],
    ["phone among longer digits", "Réf 0123456789012", "phones", []],
    ["postal codes with CEDEX", "12 rue de la Paix\n75002 PARIS CEDEX 02\n69003 Lyon, France", "postalCodes", [{ code: "75002", city: "PARIS" }, { code: "69003", city: "Lyon" }]],
    ["postal code out of range", "99000 Nowhere\n00100 Rome", "postalCodes", []],
    ["plates without I, O, U", "Véhicule AB-123-CD et GH 456 JK, pas IO-123-UU", "plates", ["AB-123-CD", "GH-456-JK"]],
    ["plate inside a longer code", "XAB-123-CDE", "plates", []],
    ["plates in a row, joined or glued to digits", "AB123CD GH-456 JK,XY 789-ZZ 1234AB-567-CD EF-1234-GH", "plates", ["AB-123-CD", "GH-456-JK", "XY-789-ZZ"]],
    ["a plate after a longer code's start", "XAB-123-CD AB-123-CD", "plates", ["AB-123-CD"]],
    ["references after an underscore or inside a word", "lot_facture FA-2024-17\nsurfacture n° 88\nréf.: AZ-77", "references", [{ kind: "invoice", value: "FA-2024-17" }, { kind: "other", value: "AZ-77" }]],
    ["VIN after its label", "E. VF1RJA00012345678\nN° de série : wvwzzz1jzxw000001", "vins", ["VF1RJA00012345678", "WVWZZZ1JZXW000001"]],
    ["VIN with a forbidden letter", "VIN : VF1RJA0001234567O", "vins", []],
    ["VIN closing the text, in lower case", "Châssis:vf1rja00012345678", "vins", ["VF1RJA00012345678"]],
  ];
  it.each(cases)("%s", (_why, text, field, expected) => {
    expect(extractEntities(oneLine(text))[field]).toEqual(expected);
  });

  it.each([
    ["IBAN", "FR76 3000 6000 0112 3456 7890 189", ["iban"]],
    ["NIR and card", "NIR 269052A00401228 carte 4970101234567893", ["nir", "card"]],
    ["passport zone", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10", ["identity"]],
    ["nothing", "Bonjour", []],
  ])("marks sensitive kinds: %s", (_why, text, expected) => {
    expect(extractEntities(oneLine(text)).sensitive).toEqual(expected);
  });
});

describe("dates", () => {
  afterEach(() => vi.useRealTimers());
  const at = (iso: string) => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(iso));
  };
  const dates = (text: string) => findDates(foldText(text)).map(({ iso, kind, monthOnly }) =>
    monthOnly ? { iso, kind, monthOnly } : { iso, kind });

  it.each([
    ["né le 12/03/1985", [{ iso: "1985-03-12", kind: "birth" }]],
    ["Date d'émission : 05/01/2024", [{ iso: "2024-01-05", kind: "issue" }]],
    ["À payer avant le 31/01/2024", [{ iso: "2024-01-31", kind: "due" }]],
    ["Valable jusqu'au 30.06.2030", [{ iso: "2030-06-30", kind: "expiry" }]],
    ["Décret n° 2020-123 du 12/02/2020", [{ iso: "2020-02-12", kind: "reference" }]],
    ["Période du 01/03/2024 au 31/03/2024", [{ iso: "2024-03-01", kind: "period" }, { iso: "2024-03-31", kind: "period" }]],
    ["Rennes, le 4 avril 2024", [{ iso: "2024-04-04", kind: "issue" }]],
    ["Rendez-vous 12/03/2024", [{ iso: "2024-03-12", kind: "other" }]],
    ["mars 2024", [{ iso: "2024-03-01", kind: "other", monthOnly: true }]],
    ["1er mars 2024", [{ iso: "2024-03-01", kind: "other" }]],
    ["March 5th, 2024", [{ iso: "2024-03-05", kind: "other" }]],
    ["2024-02-29", [{ iso: "2024-02-29", kind: "other" }]],
    ["Renov 2024, juin2024, 31/02/2024, 00/13/2024, 2023-02-29", []],
    ["lot 1mars 2024 ref_juin 2023 -may 2, 2024 amars 2024", [{ iso: "2024-03-01", kind: "other", monthOnly: true }, { iso: "2023-06-01", kind: "other", monthOnly: true }, { iso: "2024-05-02", kind: "other" }]],
    ["05/01/24", [{ iso: "2024-01-05", kind: "other" }]],
    ["01/01/99", [{ iso: "1999-01-01", kind: "other" }]],
    ["01/01/35 et 01/01/36", [{ iso: "2035-01-01", kind: "other" }, { iso: "1936-01-01", kind: "other" }]],
    ["12 / 03 / 2024", [{ iso: "2024-03-12", kind: "other" }]],
    ["1.2.2024, 2024-03-05 et 7 -8- 24", [{ iso: "2024-02-01", kind: "other" }, { iso: "2024-03-05", kind: "other" }, { iso: "2024-08-07", kind: "other" }]],
    ["x12/03/2024 112/03/2024 1/2/24/5 2024-1-05 02024-03-05", [{ iso: "2024-03-12", kind: "other" }]],
    ["05-06-2024-07-08 1.2.3.4.2024", []],
  ])("in 2025: %s", (text, expected) => {
    at("2025-06-15T12:00:00Z");
    expect(dates(text)).toEqual(expected);
  });

  it("two-digit years follow the clock", () => {
    at("2031-03-01T12:00:00Z");
    expect(dates("01/01/41 01/01/42").map((d) => d.iso)).toEqual(["2041-01-01", "1942-01-01"]);
  });

  it.each([
    ["issue before other", [{ iso: "2024-01-02", kind: "other", index: 0 }, { iso: "2024-03-04", kind: "issue", index: 9 }], "2024-03-04"],
    ["other before period", [{ iso: "2024-01-31", kind: "period", index: 0 }, { iso: "2024-02-05", kind: "other", index: 9 }], "2024-02-05"],
    ["birth, due, expiry and reference never", [
      { iso: "1980-01-01", kind: "birth", index: 0 }, { iso: "2024-05-01", kind: "due", index: 1 },
      { iso: "2030-01-01", kind: "expiry", index: 2 }, { iso: "2020-01-01", kind: "reference", index: 3 }], null],
    ["month only as YYYY-MM", [{ iso: "2024-03-01", kind: "other", index: 0, monthOnly: true }], "2024-03"],
    ["a day beats a month", [{ iso: "2024-03-01", kind: "issue", index: 0, monthOnly: true }, { iso: "2024-02-05", kind: "period", index: 9 }], "2024-02-05"],
  ] as const)("pickDocumentDate: %s", (_why, list, expected) => {
    expect(pickDocumentDate(list as never)).toBe(expected);
  });
});

describe("amounts", () => {
  const amounts = (text: string) => findAmounts(foldText(text)).map(({ value, currency, isTotal, isDue }) => ({ value, currency, isTotal, isDue }));
  const plain = (value: number, currency = "EUR") => ({ value, currency, isTotal: false, isDue: false });

  it.each([
    ["Net à payer : 1 234,56 €", [{ value: 1234.56, currency: "EUR", isTotal: true, isDue: true }]],
    ["1.234 €", [plain(1234)]],
    ["12,5 €", [plain(12.5)]],
    ["$ 20", [plain(20, "USD")]],
    ["€ 12,50", [plain(12.5)]],
    ["1,234,567.89 $", [plain(1234567.89, "USD")]],
    ["1.234.567,89 euros", [plain(1234567.89)]],
    ["CHF 1'200 ou 45 CHF", [plain(1, "CHF"), plain(45, "CHF")]],
    ["£12.99 et 8 GBP", [plain(12.99, "GBP"), plain(8, "GBP")]],
    ["Total : 80,00 EUR", [{ value: 80, currency: "EUR", isTotal: true, isDue: false }]],
    ["Montant total HT : 100,00 €", [{ value: 100, currency: "EUR", isTotal: true, isDue: false }]],
    ["Amount due: $45.00", [{ value: 45, currency: "USD", isTotal: true, isDue: true }]],
    ["1.2.3 €", []],
    ["valeur 12 sans devise, 3 europe", []],
  ])("%s", (text, expected) => {
    expect(amounts(text)).toEqual(expected);
  });

  it("pickAmount takes the last amount due, else the largest total", () => {
    const due = findAmounts(foldText("Total TTC : 100,00 €\nAcompte : 30 €\nReste à payer : 70,00 €"));
    expect(pickAmount(due)?.value).toBe(70);
    const totals = findAmounts(foldText("Total : 12,00 €\nTotal général : 150,00 €\nTotal : 20,00 €"));
    expect(pickAmount(totals)?.value).toBe(150);
    expect(pickAmount(findAmounts(foldText("12 € et 30 €")))).toBeNull();
  });
});

describe("references", () => {
  it.each([
    ["Facture n° 2024-001", [{ kind: "invoice", value: "2024-001" }]],
    ["Facture : 12/03/2024", []],
    ["Réf : ABC", []],
    ["Réf. : DX-4512.", [{ kind: "other", value: "DX-4512" }]],
    ["Devis N° D2024/31 — Avoir no AV-12 — Commande #A1234", [{ kind: "quote", value: "D2024/31" }, { kind: "credit", value: "AV-12" }, { kind: "order", value: "A1234" }]],
    ["Bon de livraison : BL7781 ; Contrat n° C-45 ; Police 8845120", [{ kind: "delivery", value: "BL7781" }, { kind: "contract", value: "C-45" }, { kind: "policy", value: "8845120" }]],
    ["N° client : 45127 ; Numéro allocataire : 1234567 ; Dossier 2024", [{ kind: "customer", value: "45127" }, { kind: "customer", value: "1234567" }]],
    ["Sinistre S-2024-1 ; Quittance n° Q12 ; Invoice #INV-9", [{ kind: "claim", value: "S-2024-1" }, { kind: "receipt", value: "Q12" }, { kind: "invoice", value: "INV-9" }]],
    ["Facture F-12 ... facture F-12", [{ kind: "invoice", value: "F-12" }]],
    // On the excerpt's one line a value under its label is read with it.
    ["Facture\nF-12", [{ kind: "invoice", value: "F-12" }]],
  ])("%s", (text, expected) => {
    expect(extractEntities(oneLine(text)).references).toEqual(expected);
  });
});
