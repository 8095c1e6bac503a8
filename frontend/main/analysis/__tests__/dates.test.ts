import { afterEach, describe, expect, it, vi } from "vitest";
import { findDates, pickDocumentDate } from "../dates";
import { foldText, oneLine } from "../fold";

afterEach(() => vi.useRealTimers());
const documentDate = (text: string) => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-06-15T12:00:00Z"));
  const excerpt = oneLine(text);
  return pickDocumentDate(findDates(foldText(excerpt), excerpt));
};

describe("the document's own date", () => {
  it.each([
    ["birth with a parenthesis", "Nom : MARTIN\nNé(e) le : 12/05/1985 à Lyon\nDate de délivrance : 03/02/2021", "2021-02-03"],
    ["birth, feminine", "Née le 02/11/1990\nDélivrée le 14/06/2022", "2022-06-14"],
    ["unlabelled birth followed by its place", "3. 12.05.1985 LYON\n4a. 01.02.2015 4b. 01.02.2030", "2015-02-01"],
    ["a licence read without its issue field", "PERMIS DE CONDUIRE\n3. 23.08.1990 ROUEN\n4b. 12.05.2031", null],
    ["an account open since", "Compte ouvert le 12/01/2015\nRelevé édité le 01/10/2024", "2024-10-01"],
    ["a contract taking effect", "Votre contrat prend effet le 01/01/2024.\nFait à Lyon, le 12/12/2023", "2023-12-12"],
    ["a debit is no issue date", "Facture du 05/10/2024\nMontant qui sera prélevé le 20/10/2024", "2024-10-05"],
    ["the debit alone gives no date", "Montant prélevé le 20/10/2024 sur votre compte", null],
    ["delivery and order dates", "Date de commande : 02/09/2024\nDate de livraison : 04/09/2024\nDate de facturation : 05/09/2024", "2024-09-05"],
    ["a consultation", "Date de la consultation : 18/03/2024", "2024-03-18"],
    ["the notice's date", "Date de l'avis : 31/07/2024\nDate limite de paiement : 15/09/2024", "2024-07-31"],
    ["established on", "Attestation établie le 02/04/2024", "2024-04-02"],
    ["up to date at", "Attestation de droits à jour au 10/01/2025", "2025-01-10"],
    ["the signature line closes the paper", "Loyer dû depuis le 01/03/2024\nDate d'effet : 01/03/2024\nFait à Nantes, le : 15/04/2024", "2024-04-15"],
    ["the signature wins over an earlier issue label", "Date d'émission : 02/01/2024\n...\nFait à Paris, le 03/01/2024", "2024-01-03"],
    ["a city heading a letter", "Marseille, le 7 mars 2024\nObjet : résiliation", "2024-03-07"],
    ["a statement under its period's end", "RELEVÉ DE COMPTE\nPériode du 01/09/2024 au 30/09/2024\n05/09/2024 CB CARREFOUR 45,10", "2024-09-30"],
    ["a statement's new balance", "Ancien solde au 31/08/2024 1 200,00\n12/09/2024 VIR SALAIRE\nNouveau solde au 30/09/2024 1 540,00", "2024-09-30"],
    ["an invoice numbered and dated, over its service period", "Facture n° FA-2024-12 du 05/03/2024\nConsommation du 01/02/2024 au 29/02/2024", "2024-03-05"],
    ["a statement's start date is no issue date", "Relevé du 01/09/2024 au 30/09/2024", "2024-09-30"],
    ["your letter of", "Suite à votre courrier du 02/02/2024, nous\nLe 10/02/2024", "2024-02-10"],
    ["a bill's own date over its billing period", "Facture d'électricité du 7 novembre 2024\nPériode de consommation du 01/10/2024 au 31/10/2024", "2024-11-07"],
    ["a bill's date after its number and a dash", "Facture n° S24070512 — 5 juillet 2024\nForfait du 05/07/2024 au 04/08/2024", "2024-07-05"],
    ["the nearest label names the date", "AVIS D'ÉCHÉANCE\nÉdité le 20/11/2024\nDu 01/01/2025 au 31/12/2025", "2024-11-20"],
    ["a declaration", "Date de déclaration : 22/05/2024 à 18:41", "2024-05-22"],
    ["a booking", "Réservé le 02/05/2024\nArrivée : 12/07/2024", "2024-05-02"],
    ["a booking's date", "Date de réservation : 11/02/2024\nSéjour du 03/08/2024 au 10/08/2024", "2024-02-11"],
    ["a filing", "Date de dépôt : 17/07/2024\nValable jusqu'au 16/01/2025", "2024-07-17"],
    ["an expense report", "Date de la note : 28/06/2024\nMission du 22/06 au 24/06/2024", "2024-06-28"],
    ["a transfer confirmation", "Virement effectué le 27/09/2024\nMontant : 850,00 €", "2024-09-27"],
    ["a refund, when nothing else dates the paper", "Soins du 21/03/2024\nRemboursement du 02/04/2024 par virement", "2024-04-02"],
    ["a refund's date yields to the statement's", "Édité le 14/03/2024\nVirement effectué le 12/03/2024", "2024-03-14"],
    ["a delivery note's delivery", "Commande n° CM-24-5521 du 05/11/2024\nLivré le 12/11/2024", "2024-11-12"],
    ["a lab's sampling", "Laboratoire de biologie médicale\nPrélevé le 22/01/2024 à 08:15\nHématologie", "2024-01-22"],
    ["a bare date on a ticket below its issue date", "Date d'émission\n02/03/2024\nAller\nDate\n16/03/2024", "2024-03-02"],
    ["a bare date on a ticket above its issue date", "Aller\nDate\n16/03/2024\nDate d'émission\n02/03/2024", "2024-03-02"],
    ["an amount between the signature's le and its date", "Fait à Nantes, le\n720,00 €\n05/05/2024", "2024-05-05"],
    ["the new balance over the old", "SOLDE CRÉDITEUR AU 28/05/2024 2 145,18\nNOUVEAU SOLDE CRÉDITEUR AU 28/06/2024 4 414,75", "2024-06-28"],
    ["an airline's glued date", "Date d'émission : 11MAR2024\nVol AF1234 12/04/2024", "2024-03-11"],
    ["day, month and year apart by spaces after their label", "Date de délivrance 03 03 2023\nDate d'expiration 02 03 2033", "2023-03-03"],
    ["a heading Le", "AVIS DE PAIEMENT\nLe 03/05/2024\nPériode du 01/04/2024 au 30/04/2024", "2024-05-03"],
    ["a registration certificate's field I", "CERTIFICAT D'IMMATRICULATION A EF-581-JK B 12/03/2018 I 04/06/2021", "2021-06-04"],
  ])("%s", (_why, text, expected) => {
    expect(documentDate(text)).toBe(expected);
  });
});

describe("no rule reads the clock", () => {
  // Births are told by the paper's own dates: a wedding stays a wedding whatever the year.
  it.each([2025, 2040])("in %s", (year) => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(`${year}-06-15T12:00:00Z`));
    const wedding = "LIVRET DE FAMILLE Mariage célébré le 21 septembre 2013 à Angers";
    expect(pickDocumentDate(findDates(foldText(wedding)))).toBe("2013-09-21");
    const licence = "3. 12.05.1985 LYON 4a. 01.02.2015 4b. 01.02.2030";
    expect(findDates(foldText(licence)).map((d) => d.kind)).toEqual(["birth", "issue", "expiry"]);
  });
});

describe("a day before a month name", () => {
  it.each([
    ["an ordinal day", "Lyon, 1er mars 2024", ["2024-03-01"]],
    ["an English ordinal", "on the 2nd march 2024", ["2024-03-02"]],
    ["several spaces or a line break before the month", "12  avril 2024 et 3\nmai 2024", ["2024-04-12", "2024-05-03"]],
    ["an abbreviated month", "le 5 janv. 2025", ["2025-01-05"]],
    ["three digits are no day", "Lot 123 mars 2024", []],
    ["a month glued to digits keeps only its year", "N°12mars 2024", ["2024-03-01"]],
    ["a word before the month", "12 du mars 2024", ["2024-03-01"]],
  ])("%s", (_why, text, expected) => {
    expect(findDates(foldText(oneLine(text))).map((d) => d.iso)).toEqual(expected);
  });
});
