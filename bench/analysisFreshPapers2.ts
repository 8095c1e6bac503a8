// The second set of fresh papers (see analysisFreshPapers.ts): never used to mend the rules.
import type { AnsweredPaper } from "../frontend/main/analysis/__tests__/fixtures/answered";

export const SECOND_FRESH_PAPERS: AnsweredPaper[] = [
  {
    name: "gas supplier's bill with its reply address first",
    type: "energy_bill", date: "2024-12-06", amount: 154.22, issuer: "Engie",
    text: `TSA 71203 — 75901 PARIS CEDEX 15
ENGIE — Service Clients Particuliers
Votre facture de gaz
du 6 décembre 2024
Numéro de facture 4412 5587 1203
Client : Mme Roselyne Carpentier
Contrat Gaz Référence 3 ans — PCE 17 4521 8874 1256
Période : 05/10/2024 — 04/12/2024
Consommation 1 520 kWh
Total HT 128,52 €
TVA 25,70 €
Total TTC 154,22 €
Échéance de paiement : 21/12/2024`,
  },
  {
    name: "internet provider's bill in a table",
    type: "telecom_bill", date: "2024-03-01", amount: 34.99, issuer: "SFR",
    text: `SFR
FACTURE FIXE — BOX
Date
01/03/2024
Numéro de client
8 4412 7751
Montant
34,99 €
Détail
SFR Fibre Power du 01/03/2024 au 31/03/2024 34,99 €
Total à payer 34,99 €
Paiement par prélèvement le 15/03/2024
SFR — Service Client — TSA 30123 — 69947 Lyon Cedex 20`,
  },
  {
    name: "household insurance certificate for a student",
    type: "insurance_certificate", date: "2024-09-02", amount: null, issuer: "MACIF",
    text: `MACIF
ATTESTATION D'ASSURANCE HABITATION
Nous attestons que Mlle Louna Garcia, sociétaire n° 7 445 128,
est assurée au titre du contrat Habitation Étudiant n° 7712544
pour le logement situé 18 rue Lamartine, 31000 Toulouse,
pour la période du 01/09/2024 au 31/08/2025.
Fait à Niort, le 2 septembre 2024`,
  },
  {
    name: "bank's loan schedule letter",
    type: "loan_agreement", date: "2024-06-20", amount: 15000, issuer: "Banque Populaire",
    text: `BANQUE POPULAIRE GRAND OUEST
Agence de Laval
OFFRE DE CRÉDIT À LA CONSOMMATION
Laval, le 20 juin 2024
Emprunteur : M. Kylian Hamon
Objet : financement d'un véhicule
Montant du crédit : 15 000,00 €
Durée : 60 mois
TAEG fixe : 5,90 %
Mensualité : 288,64 €`,
  },
  {
    name: "carpenter's invoice with an owner named first",
    type: "invoice", date: "2024-10-17", amount: 3180, issuer: "Menuiserie Caillaud",
    text: `Franck Caillaud
Menuiserie Caillaud
Agencement — escaliers — dressings
La Gare 79000 Niort
Facture n° 241017
Date de facture : 17/10/2024
Client : M. Pierre Giraudeau, 8 rue Brisson, 79000 Niort
Fabrication et pose d'un dressing sur mesure 2 650,00
TVA 20 % 530,00
Net à payer 3 180,00 €`,
  },
  {
    name: "electrician's invoice with a legal form and recipient first",
    type: "invoice", date: "2024-05-30", amount: 948, issuer: "Élec Services 44 SARL",
    text: `Facturé à :
Mme Delphine Hervé
12 rue de Strasbourg
44000 Nantes
Élec Services 44 SARL
Installations électriques
5 rue de la Ville-en-Bois 44100 Nantes
Facture 2024-112
Émise le 30/05/2024
Installation de 6 spots LED et d'un interrupteur va-et-vient 790,00
TVA 20 % 158,00
Total TTC 948,00 €`,
  },
  {
    name: "wine shop receipt",
    type: "receipt", date: "2024-12-21", amount: 87.5, issuer: "Cave des Vignerons",
    text: `Cave des Vignerons
Place du Marché — 21200 Beaune
Ticket 004512 — 21/12/2024 17:02
Bourgogne Pinot noir 2021 3 x 18,50 55,50
Crémant de Bourgogne 2 x 16,00 32,00
TOTAL 87,50
CB 87,50
À bientôt !`,
  },
  {
    name: "town hall's letter confirming a registration",
    type: "official_letter", date: "2024-02-14", amount: null, issuer: "Mairie de Montpellier",
    text: `Mairie de Montpellier
Service Élections
1 place Georges Frêche 34267 Montpellier Cedex 2
Montpellier, le 14 février 2024
Madame Sabrina Ferreira
7 rue de la Loge
34000 Montpellier
Objet : confirmation de votre demande
Madame,
Nous avons bien reçu votre demande du 05/02/2024. Votre dossier est complet et sera examiné par la commission.
Veuillez agréer, Madame, nos salutations distinguées.`,
  },
  {
    name: "school's canteen bill",
    type: "invoice", date: "2024-10-07", amount: 71.2, issuer: "Collège Pierre Loti",
    text: `Collège Pierre Loti
Service de restauration scolaire
17300 Rochefort
FACTURE DE DEMI-PENSION
Date d'émission : 07/10/2024
Élève : Tom Bertin — 4e C
Période : septembre 2024
16 repas × 4,45 € 71,20 €
Montant à régler : 71,20 €`,
  },
  {
    name: "tax office's income tax notice",
    type: "tax_notice", date: "2024-07-25", amount: 782, issuer: "Impôts (DGFiP)",
    text: `DIRECTION GÉNÉRALE DES FINANCES PUBLIQUES
AVIS D'IMPÔT 2024 SUR LES REVENUS DE 2023
Date d'établissement : 25/07/2024
Numéro fiscal : 30 45 778 412 557
M. et Mme Gaillard
Revenu fiscal de référence : 48 912 €
Nombre de parts : 2,5
Impôt sur le revenu net 3 410 €
Prélèvements à la source déjà effectués 2 628 €
Reste à payer 782 €
Date limite de paiement : 25/09/2024`,
  },
  {
    name: "health mutual's reimbursement statement",
    type: "health_reimbursement", date: "2024-11-22", amount: 31.5, issuer: "Malakoff Humanis",
    text: `Malakoff Humanis
Votre décompte de prestations santé
Édité le 22/11/2024
Adhérent : M. Jérémy Pons
Actes du 12/11/2024 : ostéopathie — dépense 60,00 € — remboursement 31,50 €
Total remboursé : 31,50 €
Virement sur votre compte bancaire`,
  },
  {
    name: "physiotherapist's receipt",
    type: "receipt", date: "2024-06-12", amount: 50, issuer: null,
    text: `Reçu pour séance de kinésithérapie
Reçu de Mme Isabelle Morand la somme de 50,00 €
pour deux séances de rééducation (juin 2024)
Fait à Annecy, le 12/06/2024
Sylvain Dumas, masseur-kinésithérapeute`,
  },
  {
    name: "identity card with its zone",
    type: "identity_card", date: "2023-03-03", amount: null, issuer: null, mrz: "X4RTBPFW4",
    text: `RÉPUBLIQUE FRANÇAISE
CARTE NATIONALE D'IDENTITÉ
ROUSSEL
ADRIEN PIERRE
M FRA 12 08 1995 ANGERS
X4RTBPFW4 03 03 2023 02 03 2033
IDFRAX4RTBPFW46<<<<<<<<<<<<<<<
9508129M3303023FRA<<<<<<<<<<<2
ROUSSEL<<ADRIEN<PIERRE<<<<<<<<`,
  },
  {
    name: "person's letter to their insurer about a claim",
    type: "claim_report", date: "2024-08-05", amount: null, issuer: null,
    text: `Guillaume Perrot
16 rue Thiers
63000 Clermont-Ferrand
MAIF — Gestion des sinistres
79018 Niort Cedex 9
Clermont-Ferrand, le 5 août 2024
Objet : déclaration de sinistre — dégât des eaux
Contrat habitation n° 4455781 M
Madame, Monsieur,
Je vous déclare un dégât des eaux survenu le 2 août dans ma cuisine, provenant de l'appartement du dessus.
Je joins les photographies et le constat amiable.
Veuillez agréer mes salutations distinguées.
Guillaume Perrot`,
  },
  {
    name: "payslip of a care home",
    type: "payslip", date: "2024-03-31", amount: 1788.9, issuer: "EHPAD Les Glycines",
    text: `EHPAD Les Glycines
12 chemin des Vignes — 24000 Périgueux
SIRET 933 683 799 03403
BULLETIN DE PAIE
Période du 01/03/2024 au 31/03/2024
Salariée : Mme Sandrine Vidal — aide-soignante
Salaire de base 2 010,00
Prime dimanche 124,00
Salaire brut 2 134,00
Cotisations salariales 345,10
Net à payer avant impôt sur le revenu 1 788,90
Net payé 1 788,90 €`,
    ids: ["933 683 799 03403"],
  },
  {
    name: "temp agency's work certificate",
    type: "employment_certificate", date: "2024-04-30", amount: null, issuer: "Adecco",
    text: `Adecco France — Agence de Reims
ATTESTATION DE MISSIONS
Nous certifions que M. Loïc Barbier a effectué des missions d'intérim pour notre agence
du 08/01/2024 au 26/04/2024 en qualité de cariste.
Fait à Reims, le 30/04/2024
Le responsable d'agence`,
  },
  {
    name: "coach ticket",
    type: "travel_ticket", date: "2024-08-01", amount: 19.99, issuer: "BlaBlaCar",
    text: `BlaBlaCar Bus
Votre billet
Réservation n° BBB-77412
Réservé le 01/08/2024
Passager : Manon Leroy
Paris Bercy → Lille Europe — 14/08/2024 — 08:30
Prix total 19,99 €`,
  },
  {
    name: "parking fine of a city",
    type: "fine", date: "2024-10-14", amount: 35, issuer: null,
    text: `AVIS DE PAIEMENT DU FORFAIT DE POST-STATIONNEMENT
Date de l'avis : 14/10/2024
Véhicule immatriculé CZ-401-FD
Stationnement constaté le 08/10/2024 à 15:42, boulevard Gambetta
Montant du forfait de post-stationnement : 35,00 €
À payer avant le 14/01/2025`,
    ids: ["CZ-401-FD"],
  },
  {
    name: "property manager's statement to a landlord",
    type: "property_management", date: "2024-07-10", amount: 1176.4, issuer: "Agence Foncia Arc Atlantique",
    text: `Agence Foncia Arc Atlantique
Gestion locative
2 quai de la Douane 17000 La Rochelle
COMPTE RENDU DE GÉRANCE
Édité le 10/07/2024
Propriétaire : M. Hubert Chauvet
Loyer encaissé juin 2024 — appartement 14 rue Gargoulleau 1 280,00 €
Honoraires de gestion 103,60 €
Somme versée au propriétaire 1 176,40 €`,
  },
  {
    name: "association's donation receipt",
    type: "tax_certificate", date: "2025-01-20", amount: 150, issuer: "Association Les Restos du Cœur de l'Isère",
    text: `Association Les Restos du Cœur de l'Isère
REÇU AU TITRE DES DONS
articles 200, 238 bis et 978 du code général des impôts
Reçu n° 2024-15587
Donateur : Mme Françoise Rey, 4 place Grenette, 38000 Grenoble
Somme reçue : 150,00 € — le 12/12/2024 — par chèque
Montant ouvrant droit à la réduction d'impôt : 150,00 €
Fait à Grenoble, le 20/01/2025`,
  },
];
