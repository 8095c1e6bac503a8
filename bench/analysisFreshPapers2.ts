// The second and third sets of fresh papers (see analysisFreshPapers.ts).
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

// Written last; measured once (type, date, amount, issuer: 80, 100, 93.3, 93.3 %), then used to mend the rules.
export const THIRD_FRESH_PAPERS: AnsweredPaper[] = [
  {
    name: "water bill of a rural syndicate",
    type: "water_bill", date: "2024-04-15", amount: 118.42, issuer: "Syndicat des eaux du Val de Loire",
    text: `Syndicat des eaux du Val de Loire
Service abonnés — 3 rue du Port 45150 Jargeau
FACTURE EAU ET ASSAINISSEMENT
N° de facture 24-1-008874
Date de facture 15/04/2024
Abonné : M. Gilles Renard — 22 rue des Saules 45150 Jargeau
Consommation du 01/10/2023 au 31/03/2024 : 46 m3
Montant HT 112,25 €
TVA 6,17 €
Montant TTC 118,42 €
À régler avant le 15/05/2024`,
  },
  {
    name: "mobile bill of a large operator, its name at the end",
    type: "telecom_bill", date: "2024-06-12", amount: 25.99, issuer: "Orange",
    text: `Votre facture du 12 juin 2024
Numéro de compte 07 124 558 963
M. Christophe Lambert
Forfait Open Up 80 Go — ligne 06 51 22 84 17 25,99 €
Total TTC 25,99 €
Prélevé le 26/06/2024
Orange — Service Clients — TSA 10017 — 59878 Lille Cedex 9`,
  },
  {
    name: "plasterer's quote",
    type: "quote", date: "2024-02-26", amount: 3564, issuer: "Plâtrerie Chevalier SARL",
    text: `Plâtrerie Chevalier SARL
Plâtrerie — isolation — faux plafonds
12 rue des Artisans 25000 Besançon
SIRET 186 363 628 82970
DEVIS N° 2024-031
Date : 26/02/2024
Client : Mme Laetitia Girardot, 4 rue Pasteur, 25000 Besançon
Isolation des combles perdus 80 m² 2 970,00 €
TVA 20 % 594,00 €
Total TTC 3 564,00 €`,
    ids: ["186 363 628 82970"],
  },
  {
    name: "bakery invoice to a school canteen",
    type: "invoice", date: "2024-11-30", amount: 486.2, issuer: "Boulangerie Pâtisserie Martineau",
    text: `Boulangerie Pâtisserie Martineau
5 place de l'Église 85000 La Roche-sur-Yon
FACTURE N° 11-2024-07 du 30/11/2024
Destinataire : Restaurant scolaire de l'école Jean Rostand
Pain de campagne — novembre 2024 — 442 unités 486,20 €
TVA 5,5 % incluse
Net à payer : 486,20 €`,
  },
  {
    name: "university fees receipt",
    type: "receipt", date: "2024-07-18", amount: 178, issuer: "Université de Strasbourg",
    text: `Université de Strasbourg
Service de la scolarité
REÇU DE PAIEMENT DES DROITS D'INSCRIPTION
Année universitaire 2024-2025
Étudiante : Chloé Meyer — n° 22047781
Droits de scolarité licence 178,00 €
Payé par carte bancaire le 18/07/2024`,
  },
  {
    name: "tax office's payment schedule",
    type: "tax_payment", date: "2024-01-10", amount: null, issuer: "Impôts (DGFiP)",
    text: `impots.gouv.fr
CONTRAT DE PRÉLÈVEMENT MENSUEL
Impôt sur le revenu — échéancier 2024
Édité le 10/01/2024
M. Frédéric Noël
Prélèvements de 135 € le 15 de chaque mois, de janvier à octobre 2024
Compte à débiter : FR76 •••• •••• •••• •••• ••81 972`,
  },
  {
    name: "complaint of a person to a water supplier",
    type: "complaint", date: "2024-09-03", amount: null, issuer: null,
    text: `Martine Leroux
7 rue des Frênes
33600 Pessac
Suez Eau France
Service Clients
TSA 20001
33029 Bordeaux Cedex
Pessac, le 3 septembre 2024
Objet : contestation de ma facture d'eau n° 24-08-774
Madame, Monsieur,
Ma dernière facture fait état d'une consommation de 210 m3, dix fois supérieure à l'habitude.
Je conteste ce montant et vous demande une vérification du compteur.
Veuillez agréer mes salutations distinguées.
Martine Leroux`,
  },
  {
    name: "residence permit renewal notice of a prefecture",
    type: "residence_permit", date: "2024-05-21", amount: null, issuer: "Préfecture de la Gironde",
    text: `PRÉFECTURE DE LA GIRONDE
Direction des migrations et de l'intégration
Bordeaux, le 21 mai 2024
M. Ahmed Benali
Objet : renouvellement de votre titre de séjour
Monsieur,
Votre carte de séjour pluriannuelle arrive à expiration le 30/07/2024. Vous pouvez déposer votre demande de renouvellement en ligne.
Le chef du bureau du séjour`,
  },
  {
    name: "payslip of a town's employee",
    type: "payslip", date: "2024-09-30", amount: 1945.18, issuer: "Commune de Saint-Lô",
    text: `Commune de Saint-Lô
Place du Général de Gaulle 50000 Saint-Lô
BULLETIN DE PAIE — SEPTEMBRE 2024
Agent : M. Damien Lemarié — adjoint technique principal
Traitement brut indiciaire 2 188,40
Indemnité de résidence 21,88
Retenues CNRACL 246,59
Net à payer avant impôt sur le revenu 1 945,18
Net payé 1 945,18 €
Paiement le 30/09/2024`,
  },
  {
    name: "passport of a minor",
    type: "passport", date: "2021-07-05", amount: null, issuer: null, mrz: "21HD55870",
    text: `PASSEPORT — PASSPORT
RÉPUBLIQUE FRANÇAISE
Nom/Surname: GAUTHIER
Prénoms/Given names: LUCAS
Date de délivrance/Date of issue: 05 07 2021
P<FRAGAUTHIER<<LUCAS<<<<<<<<<<<<<<<<<<<<<<<<
21HD558702FRA0203096M3107047<<<<<<<<<<<<<<<4`,
  },
  {
    name: "health insurer's certificate of rights",
    type: "social_security", date: "2024-02-12", amount: null, issuer: "Assurance Maladie",
    text: `ameli.fr — l'Assurance Maladie
ATTESTATION DE DROITS À L'ASSURANCE MALADIE
Délivrée le 12/02/2024
Assuré : Mme Nathalie Brun
Numéro de sécurité sociale : 2 91 03 69 383 127 51
Droits ouverts du 01/01/2024 au 31/12/2024
Organisme d'affiliation : CPAM du Rhône`,
    ids: ["2 91 03 69 383 127 51"],
  },
  {
    name: "hotel invoice",
    type: "invoice", date: "2024-10-25", amount: 238.6, issuer: "Hôtel Le Relais du Port",
    text: `Hôtel Le Relais du Port
2 quai Gambetta 62200 Boulogne-sur-Mer
FACTURE N° 24-2291
Date : 25/10/2024
Client : M. Patrice Dufour
Séjour du 23/10/2024 au 25/10/2024
2 nuits chambre double 2 × 98,00 196,00
Petits-déjeuners 2 × 2 × 12,00 48,00
Taxe de séjour 2,60
Remise fidélité -8,00
Total TTC 238,60 €`,
  },
  {
    name: "bank transfer statement for rent",
    type: "bank_export", date: "2024-08-05", amount: 720, issuer: "Crédit Mutuel",
    text: `Crédit Mutuel
Avis de virement
Le 05/08/2024
Compte émetteur : M. Sébastien Lemoine
Bénéficiaire : Agence Immobilière du Centre
IBAN bénéficiaire FR76 1751 5900 0037 5806 3282 972
Montant du virement : 720,00 €
Motif : loyer août 2024`,
    ids: ["FR76 1751 5900 0037 5806 3282 972"],
  },
  {
    name: "letter of a person to a school about a trip",
    type: "letter", date: "2024-03-18", amount: null, issuer: null,
    text: `Sophie Arnaud
19 rue Voltaire
69100 Villeurbanne
Lycée Frédéric Faÿs
M. le Proviseur
Villeurbanne, le 18 mars 2024
Objet : voyage scolaire
Monsieur le Proviseur,
Je vous informe que ma fille Jeanne, élève de seconde 4, ne pourra pas participer au voyage scolaire prévu en avril.
Je vous prie d'agréer, Monsieur le Proviseur, mes salutations respectueuses.
Sophie Arnaud`,
  },
  {
    name: "online shop order invoice of a bookseller",
    type: "invoice", date: "2024-12-09", amount: 42.3, issuer: "Fnac",
    text: `fnac.com
Facture n° FNC-24-8874512
Date de facturation : 09/12/2024
Commande du 07/12/2024
Client : Mme Aurore Petitjean
2 romans poche 15,80
1 bande dessinée 19,50
Frais de port 7,00
Total TTC 42,30 €
Fnac Darty Participations et Services — 9 rue des Bateaux-Lavoirs 94200 Ivry-sur-Seine`,
  },
];
