import { describe, expect, it } from "vitest";
import { findAmounts, pickAmount } from "../amounts";
import { foldText, oneLine } from "../fold";

// Texts in the excerpt's shape: one line.
const amounts = (text: string) => findAmounts(foldText(oneLine(text)));
const mainAmount = (text: string) => pickAmount(amounts(text))?.value ?? null;

describe("the document's main amount", () => {
  it.each([
    ["a payslip's net paid after tax", "Net à payer avant impôt sur le revenu 2 412,36\nImpôt sur le revenu prélevé à la source 144,74\nNet payé 2 267,62 €", 2267.62],
    ["net before tax alone", "NET A PAYER AVANT IMPOT SUR LE REVENU : 1 845,20 €", 1845.2],
    ["a price with tax", "Prix TTC : 49,90 €", 49.9],
    ["a sum in a letter", "je vous prie de bien vouloir me rembourser la somme de 350 euros", 350],
    ["a fine, not its reduced or increased forms", "Montant de l'amende forfaitaire : 135 €\nAmende forfaitaire minorée : 90 €\nAmende forfaitaire majorée : 375 €", 135],
    ["a receipt without currency sign", "2 BAGUETTE 2,40\nCROISSANT 1,10\nTOTAL TTC 12,50\nCB 12,50", 12.5],
    ["a receipt's bare total line", "BAGUETTE 1,20\nTOTAL 23,45\nESPECES 30,00\nRENDU 6,55", 23.45],
    ["a total without currency after a deposit with one", "Acompte à régler à la commande : 100,00 €\nTOTAL TTC 979,00", 979],
    ["what remains due", "Facture F-12 : 640,00 €\nAcompte versé : 100,00 €\nReste dû : 540,00 €", 540],
    ["a total with thousands and no sign", "TOTAL A PAYER 1 254,00", 1254],
    ["labels above their values", "Total HT  TVA 20 %  Total TTC\n253,90  50,78  304,68", 304.68],
    ["labels then values on one line", "Total HT TVA Total TTC 253,90 50,78 304,68", 304.68],
    ["labels one per line above values one per line", "Total HT\nTVA 20 %\nTotal TTC\n253,90\n50,78\n304,68\nMerci", 304.68],
    ["labels above values with currency", "Total HT TVA Net à payer\n1 000,00 € 200,00 € 1 200,00 €", 1200],
    ["the sum due after a deposit", "Total TTC : 100,00 €\nAcompte : 30 €\nReste à payer : 70,00 €", 70],
    ["a loan's amount is not due", "Montant du prêt : 150 000 €\nMensualité : 850,00 €", 150000],
    ["values under their labels", "Montant HT\n1 650,00 €\nTVA 10 %\n165,00 €\nMontant TTC\n1 815,00 €", 1815],
    ["a row of four labels with a discount, then its values", "Total HT\nRemise 5 %\nTVA 20 %\nTotal TTC\n531,58 €\n26,58 €\n101,00 €\n606,00 €", 606],
    ["the sum paid into the account", "Remboursé 20,00 €\nRemboursé 21,60 €\nTotal versé sur votre compte 41,60 €", 41.6],
    ["the sum to be refunded", "Remboursement Sécurité sociale 41,60 €\nMontant qui vous sera remboursé : 18,40 €", 18.4],
    ["a yearly premium to pay", "Cotisation annuelle TTC 287,40 €\ndont taxes 42,15 €\nCotisation annuelle à payer 287,40 €", 287.4],
    ["a price", "Forfait Standard — du 21/03/2024 au 20/04/2024\nPrix 13,49 €\ndont TVA (20 %) 2,25 €", 13.49],
    ["a total far from its label", "Total de votre facture TTC 39,99 €\nMontant prélevé le 28/02/2024", 39.99],
    ["the credit-eligible sum of a tax certificate", "la somme de 3 410,00 €\ndont aides perçues : 550,00 €\nMontant ouvrant droit au crédit d'impôt : 2 860,00 €", 2860],
    ["a receipt's total after the last item", "TARTE AUX FRAISES 14,90\nTOTAL 18,60\nCB 18,60", 18.6],
    ["a membership fee", "Cotisation annuelle adulte 185,00 €\nPayé par chèque", 185],
    ["a package counted in sessions", "Forfait 10 séances de rééducation 280,00 €\nRéglé le 3 mai", 280],
    ["school fees", "Droits d'inscription licence 170,00 €\nPayé par carte", 170],
  ])("%s", (_why, text, expected) => {
    expect(mainAmount(text)).toBe(expected);
  });

  it.each([
    ["a date after a total label", "Total TTC au 12.05.2024"],
    ["a count after a total label", "Total : 3 articles"],
    ["a statement's totals of operations", "Total des opérations 3 456,78 2 100,00"],
    ["a percentage row", "Total HT TVA Total TTC\n20,00 % 5,50 % 10,00 %x"],
    ["a quantity and code", "Total TTC réf 12345"],
    ["a row that does not fill the labels", "Total HT TVA Total TTC\n253,90 50,78"],
    ["stacked labels with fewer values", "Total HT\nTVA\nTotal TTC\n253,90\n50,78"],
    ["a result named total", "Cholestérol total 2,14 g/L"],
    ["a company's capital", "SAS au capital de 15 000 €"],
  ])("none: %s", (_why, text) => {
    expect(mainAmount(text)).toBeNull();
  });

  it.each([
    ["a line break or space before the currency, symbols either side", "Prix 12\n€ puis 1 254,30 € et 3.5$, $4 et £ 7", [[12, "EUR"], [1254.3, "EUR"], [3.5, "USD"], [4, "USD"], [7, "GBP"]]],
    ["currency words as whole words only", "EUR12, eur 1 000,50 et valeur 12", [[12, "EUR"], [1000.5, "EUR"]]],
    ["long runs of digit groups", "12 345 678,90 euros, 1,2,3 € et 12 34 56 €", [[12345678.9, "EUR"], [56, "EUR"]]],
    ["a number between two currencies", "chf12 usd 3 gbp 4 euros5", [[12, "CHF"], [12, "USD"], [3, "USD"], [3, "GBP"], [4, "EUR"]]],
  ])("amounts beside a currency: %s", (_why, text, expected) => {
    expect(amounts(text).map((a) => [a.value, a.currency])).toEqual(expected);
  });
  it.each([
    ["each labelled line of a receipt", "TOTAL HT 10,00\nArticles : 3\nTOTAL TTC 12,00\nRendu 0,50", [10, 12]],
    ["a label whose number is on the next line", "Total TTC\n12,50", [12.5]],
    ["a label far before its number", "Net à payer pour la période de référence indiquée ci-dessus 12,50", []],
    ["a cents number before its label on the line", "12,50 Total TTC", []],
  ])("amounts after a label without currency: %s", (_why, text, expected) => {
    expect(amounts(text).map((a) => a.value)).toEqual(expected);
  });
});
