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

// The excerpt's one line: what stands first, and what follows an addressee's label, tell the issuer.
describe("issuer: read on the excerpt's one line", () => {
  it.each<[string, string, DocumentTypeGroupId | null, string | null]>([
    ["a supplier's letterhead holding its business-reply address", "EDF Service Clients TSA 21941 62978 ARRAS CEDEX 9 M. THOMAS GARNIER 14 RUE DES ÉRABLES 59000 LILLE Facture d'électricité du 7 novembre 2024", "utilities", "EDF"],
    ["the customer service after the name", "Veolia Eau Service Client TSA 70117 69917 LYON CEDEX 20 Facture du 9 août 2024", null, "Veolia"],
    ["a title before the service block", "FACTURE MOBILE SFR — Service Client TSA 30103 69947 LYON CEDEX 20 Date d'émission : 03/12/2024", "utilities", "SFR"],
    ["a caterer's letterhead before an attention block", "Traiteur Les Saveurs d'Antan 12 rue des Halles 49000 Angers À l'attention de Mme Rousseau Cabinet Delorme Avocats 5 place du Ralliement 49000 Angers FACTURE N° 2024-0612", "billing", "Traiteur Les Saveurs d'Antan"],
    ["a firm with its legal form before an attention block", "Papeterie Moderne SAS 8 avenue Foch — 57000 Metz À l'attention du service comptabilité Lycée Georges de La Tour Place Maud'huy 57000 Metz Facture n° PM-24-0229", "billing", "Papeterie Moderne SAS"],
    ["the customer's block before the firm", "M. et Mme Caron 7 rue des Acacias 80000 Amiens Plomberie Lemoine SARL 22 route de Paris 80000 Amiens FACTURE N° 2024-044", "billing", "Plomberie Lemoine SARL"],
    ["a school under its rectorate", "Académie de Rennes École élémentaire Jules Ferry 2 rue de l'École — 35700 Rennes CERTIFICAT DE SCOLARITÉ", "education", "École élémentaire Jules Ferry"],
    ["a secondary school under its ministry", "RÉPUBLIQUE FRANÇAISE Ministère de l'Éducation nationale Collège Jean Moulin 14 avenue de la Libération 84000 Avignon", "education", "Collège Jean Moulin"],
    ["a court in capitals", "TRIBUNAL JUDICIAIRE DE NANTES Greffe du Juge des contentieux de la protection 19 quai François Mitterrand", "legal", "Tribunal judiciaire de Nantes"],
    ["a commercial court's registry", "Greffe du Tribunal de commerce de Lyon 44 rue de Bonnel — 69003 Lyon Extrait Kbis", "business", "Greffe du Tribunal de commerce de Lyon"],
    ["a town", "Ville de Poitiers Direction de l'urbanisme Place du Maréchal Leclerc — 86000 Poitiers", "admin", "Ville de Poitiers"],
    ["a crèche run by an association", "Crèche Les Petits Loups Association loi 1901 6 allée des Peupliers 31200 Toulouse ATTESTATION FISCALE 2024 aides perçues (CAF, employeur)", "tax", "Crèche Les Petits Loups"],
    ["a condominium's manager of several words", "Syndic Bellecour Gestion Copropriétés 18 place Bellecour 69002 Lyon APPEL DE FONDS", "property", "Syndic Bellecour Gestion Copropriétés"],
    ["the owner's name after the firm's", "Studio Lumière Sandrine Aubert Photographe professionnelle 12 quai de la Fosse 44000 Nantes Facture n° 2024-046", "billing", "Studio Lumière"],
    ["the owner's family name repeated", "Électricité Bernard Marc Bernard Artisan électricien 3 impasse des Tilleuls 44300 Nantes DEVIS N° D24-051", "billing", "Électricité Bernard"],
    ["a two-letter monogram", "MD Menuiserie Dumas Fabrication et pose de menuiseries bois et alu ZA du Pré Long — 71100 Chalon-sur-Saône", "billing", "Menuiserie Dumas"],
    ["an employer named after the contribution body", "URSSAF Midi-Pyrénées — établissement employeur n° 31 0123 4567 Boucherie Delmas SARL 18 place du Capitole — 31000 Toulouse Bulletin de paie", "employment", "Boucherie Delmas SARL"],
    ["an employer above the contribution body", "Clinique Saint-Joseph 26 rue Saint-Joseph 29200 Brest URSSAF de Bretagne n° 357 000 001 BULLETIN DE SALAIRE", "employment", "Clinique Saint-Joseph"],
    ["a name set apart by a dash opening the paper", "Rent A Car — Agence de Montpellier Gare 1 rue Jules Ferry 34000 Montpellier Contrat de location", "travel", "Rent A Car"],
    ["an insurer's savings statement, a bank paper", "Generali Vie Service Relation Clients — TSA 70002 75447 PARIS CEDEX 09 RELEVÉ DE SITUATION ANNUEL", "banking", "Generali"],
  ])("%s", (_why, text, group, expected) => {
    expect(detectIssuer(text, group)?.name ?? null).toBe(expected);
  });

  it.each<[string, string]>([
    ["a person's complaint to a shop's service", "Nathalie Guérin 5 impasse du Moulin, 72000 Le Mans Le Mans, le 2 décembre 2024 Cdiscount Service Clients TSA 70014 33083 Bordeaux Cedex Objet : commande n° 241105-88412 Madame, Monsieur, J'ai retourné un aspirateur défectueux."],
    ["a person's resignation to a firm", "Claire Benoît 14 allée des Roses 33700 Mérignac Société Aquitaine Logistique SAS À l'attention de M. le Directeur des ressources humaines Objet : démission Monsieur, Je vous informe de ma décision de démissionner."],
    ["a first-person letter to a service, its sender left out", "Orange Service Clients TSA 10017 59878 LILLE CEDEX 9 Objet : contestation Madame, Monsieur, je conteste ma facture de mars et je vous demande de corriger mon relevé."],
  ])("no issuer for %s", (_why, text) => {
    expect(detectIssuer(text, null)).toBeNull();
  });
});
