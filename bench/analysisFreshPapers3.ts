// A fourth set of fresh papers, written after the rules were last mended and measured once:
// never used to mend them. Invented people, firms and numbers.
import type { AnsweredPaper } from "../frontend/main/analysis/__tests__/fixtures/answered";

export const FOURTH_FRESH_PAPERS: AnsweredPaper[] = [
  {
    name: "electricity bill of a national supplier",
    type: "energy_bill", date: "2024-02-09", amount: 143.27, issuer: "EDF",
    text: `EDF
Facture du 9 février 2024
N° de facture 10 448 213 907
Client : Mme Odile Faure — 3 allée des Pins 44300 Nantes
Électricité — Tarif Bleu option Base 9 kVA
Consommation du 08/12/2023 au 07/02/2024 : 812 kWh
Montant HT 119,39 €
TVA 23,88 €
Montant TTC 143,27 €
Prélevé le 23/02/2024`,
  },
  {
    name: "cancellation of a gym membership by its member",
    type: "subscription_cancel", date: "2024-06-03", amount: null, issuer: null,
    text: `Thomas Delorme
8 rue Voltaire
59000 Lille
Club Forme Plus
Service adhérents
25 boulevard Carnot 59000 Lille
Lille, le 3 juin 2024
Lettre recommandée avec accusé de réception
Objet : résiliation de mon abonnement n° 77120
Madame, Monsieur,
Je vous informe de ma décision de résilier mon abonnement à compter du 30 juin 2024.
Je vous prie d'agréer mes salutations distinguées.
Thomas Delorme`,
  },
  {
    name: "garage's service invoice for a car",
    type: "invoice", date: "2024-10-17", amount: 389.4, issuer: "Garage Lemoine",
    text: `Garage Lemoine
Réparation toutes marques — 41 route de Paris 86000 Poitiers
FACTURE N° 2410-221 du 17/10/2024
Client : M. Julien Roche
Véhicule : Renault Clio IV — immatriculé GH-318-KT — 84 512 km
Vidange et filtres 189,50 €
Plaquettes de frein avant 135,00 €
Total HT 324,50 €
TVA 20 % 64,90 €
Total TTC 389,40 €`,
    ids: ["GH-318-KT"],
  },
  {
    name: "car insurance certificate",
    type: "insurance_certificate", date: "2024-01-02", amount: null, issuer: "MACIF",
    text: `MACIF
ATTESTATION D'ASSURANCE AUTOMOBILE
Sociétaire : M. Karim Haddad
Contrat n° 48 227 913
Véhicule Peugeot 208 immatriculé FT-902-LM
Période de validité du 01/01/2024 au 31/12/2024
Fait à Niort, le 02/01/2024`,
    ids: ["FT-902-LM"],
  },
  {
    name: "electrician's quote",
    type: "quote", date: "2024-05-14", amount: 2148, issuer: "Électricité Moreau EURL",
    text: `Électricité Moreau EURL
Installation — dépannage — mise aux normes
7 impasse des Lilas 17000 La Rochelle
DEVIS N° D-2024-058
Date : 14/05/2024
Client : M. et Mme Tessier
Mise aux normes du tableau électrique 1 790,00 €
TVA 20 % 358,00 €
Total TTC 2 148,00 €
Devis valable 3 mois`,
  },
  {
    name: "rent receipt of a private landlord",
    type: "rent_receipt", date: "2024-08-05", amount: 610, issuer: null,
    text: `QUITTANCE DE LOYER
Période : août 2024
Je soussigné M. Gérard Blanc, propriétaire du logement situé 12 rue des Écoles 21000 Dijon,
déclare avoir reçu de Mme Léa Colin la somme de 610,00 € au titre du loyer et des charges d'août 2024.
Loyer 560,00 € — charges 50,00 €
Fait à Dijon, le 05/08/2024`,
  },
  {
    name: "lab results of a medical laboratory",
    type: "lab_results", date: "2024-03-28", amount: null, issuer: "Laboratoire Bioaxis",
    text: `Laboratoire Bioaxis
Biologie médicale — 5 avenue de la Libération 63000 Clermont-Ferrand
COMPTE RENDU D'ANALYSES
Patient : Mme Agnès Roux, née le 14/09/1961
Prélevé le 28/03/2024 à 08:12
Glycémie à jeun 0,94 g/L (0,70 - 1,10)
Cholestérol total 2,31 g/L
Biologiste responsable : Dr Paul Bernard`,
  },
  {
    name: "bank account statement",
    type: "bank_statement", date: "2024-05-31", amount: null, issuer: "Société Générale",
    text: `Société Générale
RELEVÉ DE COMPTE
Compte courant n° 00050 123456 78 — M. Hugo Lefèvre
Période du 01/05/2024 au 31/05/2024
Solde au 30/04/2024 1 248,12 €
03/05 Carte Carrefour Market 54,20
10/05 Virement reçu Salaire 2 104,55
Solde au 31/05/2024 3 298,47 €`,
  },
  {
    name: "pharmacy receipt",
    type: "receipt", date: "2024-11-12", amount: 23.6, issuer: "Pharmacie des Halles",
    text: `Pharmacie des Halles
2 place des Halles 37000 Tours
Ticket n° 008812 — 12/11/2024 10:41
Doliprane 1000 mg 2,18
Sérum physiologique 4,90
Crème hydratante 16,52
TOTAL 23,60
CB 23,60`,
  },
  {
    name: "payslip of a small firm's employee",
    type: "payslip", date: "2024-04-30", amount: 1562.58, issuer: "Transports Giraud SARL",
    text: `Transports Giraud SARL
ZA des Chênes 26000 Valence
SIRET 812 345 676 00009
BULLETIN DE SALAIRE — avril 2024
Salarié : M. Romain Perrin — chauffeur livreur
Salaire de base 2 080,00
Cotisations salariales 452,30
Net à payer avant impôt sur le revenu 1 627,70
Impôt sur le revenu prélevé à la source 65,12
Net payé 1 562,58 €
Payé le 30/04/2024`,
    ids: ["812 345 676 00009"],
  },
  {
    name: "speeding fine notice",
    type: "fine", date: "2024-07-22", amount: 135, issuer: null,
    text: `AVIS DE CONTRAVENTION
Date de l'avis : 22/07/2024
Infraction : excès de vitesse inférieur à 20 km/h
Constatée le 15/07/2024 à 16:05 sur l'A7
Véhicule immatriculé EZ-614-PB
Montant de l'amende forfaitaire : 135 €
Amende forfaitaire minorée : 90 €`,
    ids: ["EZ-614-PB"],
  },
  {
    name: "condominium charges call of a property manager",
    type: "condo_charges", date: "2024-09-16", amount: 488.3, issuer: "Cabinet Roussel Immobilier",
    text: `Cabinet Roussel Immobilier
Syndic de copropriété — 9 quai Saint-Antoine 69002 Lyon
APPEL DE FONDS — 4e trimestre 2024
Résidence Le Parc — lot n° 17
Copropriétaire : Mme Sylvie Garnier
Date d'appel : 16/09/2024
Provision sur charges 412,30 €
Fonds de travaux 76,00 €
Total à payer 488,30 €`,
  },
];
