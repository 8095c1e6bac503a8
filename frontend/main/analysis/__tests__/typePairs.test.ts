import { describe, expect, it } from "vitest";
import { extractEntities } from "../entities";
import { scoreDocumentTypes } from "../scoring";
import { excerptOf } from "./excerpt";

const typeOf = (raw: string) => {
  const text = excerptOf(raw);
  return scoreDocumentTypes(text, extractEntities(text)).best?.id ?? null;
};

// Each pair: a specific paper and the generic or letterhead type it was taken for.
describe("confusable types", () => {
  it.each([
    ["an energy bill, not an invoice", "energy_bill", "EDF\nFacture n° 10045127845 du 15/02/2024\nPoint de livraison (PDL) : 14458712345671\nConsommation 822 kWh\nMontant à payer : 112,48 €\nSIRET 552 081 317 00034"],
    ["a telecom bill, not an invoice", "telecom_bill", "Bouygues Telecom\nFacture n° FM2024031245\nNuméro de ligne : 06 12 34 56 78\nForfait mobile 100 Go : 19,99 €\nTotal à payer : 24,49 €"],
    ["a water bill, not an invoice", "water_bill", "Régie des eaux de Grenoble\nFacture n° 2024-88412\nConsommation d'eau potable : 42 m3\nAssainissement collectif : 61,20 €\nMontant à payer : 148,35 €"],
    ["a payment reminder, not an invoice", "payment_reminder", "Atelier Morel SAS\nRELANCE\nFacture n° F-2024-051 du 02/02/2024\nSauf erreur de notre part, cette facture reste impayée.\nMontant à payer : 540,00 €"],
    ["an invoice stays an invoice", "invoice", "Plomberie Girard SARL\nFACTURE N° 2024-118\nDate de facture : 12/03/2024\nRemplacement chauffe-eau\nTotal TTC : 979,00 €\nNet à payer : 979,00 €"],
    ["a property tax notice from the tax office", "property_tax", "DIRECTION GÉNÉRALE DES FINANCES PUBLIQUES\nimpots.gouv.fr\nAVIS D'IMPÔT 2024 TAXES FONCIÈRES\nPropriétés bâties — Taxe d'enlèvement des ordures ménagères\nMontant à payer : 1 245 €"],
    ["an income tax return from the tax office", "tax_return", "DIRECTION GÉNÉRALE DES FINANCES PUBLIQUES\nimpots.gouv.fr\nDÉCLARATION DES REVENUS 2023\nFormulaire 2042\nTraitements et salaires : case 1AJ"],
    ["a tax payment from the tax office", "tax_payment", "Direction générale des Finances publiques\nimpots.gouv.fr\nCONTRAT DE MENSUALISATION — Prélèvement mensuel\nÉchéancier de paiement de votre impôt sur le revenu\nMontant prélevé chaque mois : 156 €"],
    ["an income tax notice stays one", "tax_notice", "DIRECTION GÉNÉRALE DES FINANCES PUBLIQUES\nAVIS D'IMPÔT 2024 SUR LES REVENUS DE 2023\nImpôt sur le revenu\nRevenu fiscal de référence : 38 412\nNombre de parts : 2"],
    ["a reimbursement statement from the health insurer", "health_reimbursement", "L'Assurance Maladie — ameli.fr\nCPAM du Rhône\nRELEVÉ DE REMBOURSEMENTS\nDate des soins 12/03/2024 Consultation généraliste\nBase de remboursement 26,50 — Montant remboursé 17,50\nPart obligatoire — Part complémentaire"],
    ["a certificate of entitlement stays social security", "social_security", "L'Assurance Maladie — CPAM du Rhône\nATTESTATION DE DROITS\nNuméro de sécurité sociale\nBénéficiaire : Marc Lefèvre\nDroits ouverts du 01/01/2024 au 31/12/2024"],
    ["a driving licence delivered by a prefecture", "driving_licence", "RÉPUBLIQUE FRANÇAISE\nPréfecture du Rhône\nPERMIS DE CONDUIRE\n1. MARTIN 2. Paul\n3. 12.05.1985 LYON\n4a. 01.02.2015 4b. 01.02.2030 4c. Préfecture du Rhône\n9. AM/A1/B"],
    ["a prefecture letter stays an official letter", "official_letter", "PRÉFECTURE DU RHÔNE\nDirection de la citoyenneté\nAffaire suivie par : Mme Durand\nObjet : votre demande de rendez-vous\nMonsieur,"],
  ])("%s", (_why, expected, text) => {
    expect(typeOf(text)).toBe(expected);
  });
});
