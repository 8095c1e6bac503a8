import { describe, expect, it } from "vitest";
import { analyzeDocument } from "../analyze";

const STATEMENT = `Crédit Mutuel
RELEVÉ DE COMPTE COURANT
Titulaire : M. Marc Lefèvre
Période du 01/09/2024 au 30/09/2024
03/09 PAIEMENT CB 0209 LYON BOULANGERIE MARTIN 4,20
05/09 CB GARAGE DUVAL 0409 312,00
12/09 VIR SALAIRE SEPTEMBRE 2 100,00`;

const PAYSLIP = `Boulangerie Martin SARL
12 rue des Lilas
69003 Lyon
SIRET 552 081 317 00034
BULLETIN DE PAIE
Période du 01/09/2024 au 30/09/2024
Salarié : Julie Perrin
Emploi : vendeuse
Salaire de base 1 801,80
Net à payer avant impôt sur le revenu 1 420,16
Net payé 1 380,00 €`;

describe("client matching", () => {
  it.each([
    ["a shop in a card payment line is no client", STATEMENT, ["Boulangerie Martin", "Garage Duval"], null],
    ["the account holder is the client", STATEMENT, ["Marc Lefèvre", "Boulangerie Martin"], "Marc Lefèvre"],
    ["the employer of a payslip is no client", PAYSLIP, ["Boulangerie Martin"], null],
    ["the employee of a payslip is the client", PAYSLIP, ["Boulangerie Martin", "Julie Perrin"], "Julie Perrin"],
  ])("%s", (_why, text, names, expected) => {
    const { client } = analyzeDocument(text, { knownNames: names });
    const sure = client.best && client.best.score >= 0.8 ? client.best.name : null;
    expect(sure).toBe(expected);
  });
});
