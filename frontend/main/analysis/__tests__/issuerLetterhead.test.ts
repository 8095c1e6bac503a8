import { describe, expect, it } from "vitest";
import type { DocumentTypeGroupId } from "../catalogueData";
import { oneLine } from "../fold";
import { detectIssuer } from "../issuer";

describe("issuer: letterhead against names in the body", () => {
  it.each<[string, string, DocumentTypeGroupId | null, string | null]>([
    ["the employer's letterhead, not URSSAF", "Boulangerie Martin SARL\n12 rue des Lilas\n69003 Lyon\nBULLETIN DE PAIE\nCotisations URSSAF Rhône-Alpes 312,00", "employment", "Boulangerie Martin SARL"],
    ["a letterhead without legal form, not URSSAF", "Cabinet Martin Gestion\n4 place Bellecour\n69002 Lyon\nBulletin de salaire\nURSSAF : 1 024,00", "employment", "Cabinet Martin Gestion"],
    ["the creditor of a SEPA mandate, not the bank", "MANDAT DE PRÉLÈVEMENT SEPA\nCréancier : Association Sportive Lyon 8\nVotre banque : Crédit Agricole Centre-Est\nIBAN FR76 3000 6000 0112 3456 7890 189", "banking", "Association Sportive Lyon 8"],
    ["a labelled creditor that is a catalogue name", "Mandat de prélèvement SEPA\nNom du créancier : Free Mobile\nBanque du débiteur : LCL", "banking", "Free"],
    ["a clinic", "Clinique des Cèdres\n5 chemin des Pins\n38000 Grenoble\nCompte rendu opératoire", null, "Clinique des Cèdres"],
    ["a lower-case trade word and a legal form", "Plomberie chauffage Dupont EURL\n3 rue Basse, 37000 Tours\nFacture n° 2024-7", null, "Plomberie chauffage Dupont EURL"],
    ["a monogram glued to the name", "MG Menuiserie Girard SARL\n14 rue du Bois\nDevis", null, "Menuiserie Girard SARL"],
    ["the owner's name glued to the name", "Jean Dupont Plomberie Dupont SARL\n3 rue Basse\nFacture", null, "Plomberie Dupont SARL"],
    ["the sender's city after the name", "Cabinet Leroy Conseil Tours\n12 rue Colbert\n37000 Tours\nNote d'honoraires", null, "Cabinet Leroy Conseil"],
    ["a doctor's letter is no private letter", "Dr Anne Vasseur\n12 rue Haute\n86000 Poitiers\nObjet : votre patient M. Roy\nCher confrère,", "health", "Dr Anne Vasseur"],
    ["the account holder's company is not the bank's statement issuer", "BNP Paribas\nRelevé de compte professionnel\nSociété : Dupont Plomberie SARL\nPériode du 01/03/2024 au 31/03/2024", "banking", "BNP Paribas"],
    ["a catalogue letterhead still wins", "Crédit Mutuel\nRelevé de compte\nCB PLOMBERIE DURAND SARL 45,00", "banking", "Crédit Mutuel"],
  ])("%s", (_why, text, group, expected) => {
    expect(detectIssuer(oneLine(text), group)?.name ?? null).toBe(expected);
  });
});

describe("issuer: the addressee is never the issuer", () => {
  it.each<[string, string]>([
    ["a private letter to a telecom's service", "Jean Dupont\n8 rue des Lilas\n69003 Lyon\n\nSFR\nService Résiliation\nTSA 30103\n69947 Lyon Cedex 20\n\nObjet : résiliation de mon abonnement\nMadame, Monsieur,\nje vous prie de résilier mon contrat SFR."],
    ["a letter with an attention block", "Marie Lefèvre\n2 allée Verte\n44000 Nantes\n\nÀ l'attention de Plomberie Morel SARL\n\nObjet : réclamation\nMonsieur,"],
    ["a customer service block heading a letter in the first person", "Service clients\nOrange\nTSA 12345\n\nObjet : contestation de facture\nMadame, Monsieur,\nje conteste ma facture de mars et vous demande de corriger mon relevé."],
  ])("%s", (_why, text) => {
    expect(detectIssuer(oneLine(text), "other")).toBeNull();
  });
});
