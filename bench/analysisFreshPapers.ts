// Papers written after the rules were mended, to measure how the rules read papers they were not
// written for. Invented people, firms and numbers. The first three sets were each measured once,
// then used to mend the rules (their figures after that flatter them); the fourth never was.
import type { AnsweredPaper } from "../frontend/main/analysis/__tests__/fixtures/answered";
import { SECOND_FRESH_PAPERS, THIRD_FRESH_PAPERS } from "./analysisFreshPapers2";
import { FOURTH_FRESH_PAPERS } from "./analysisFreshPapers3";

export { FOURTH_FRESH_PAPERS, SECOND_FRESH_PAPERS, THIRD_FRESH_PAPERS };

export const FRESH_PAPERS: AnsweredPaper[] = [
  {
    name: "regional energy cooperative bill",
    type: "energy_bill", date: "2024-10-11", amount: 73.15, issuer: "Enercoop",
    text: `Enercoop
Coopérative de fourniture d'électricité renouvelable
Service sociétaires — 16-18 quai de Loire, 75019 Paris
Facturé le 11/10/2024
Facture n° EC-2410-009871
Sociétaire : Mme Anne-Sophie Collin
Référence PDL 25 477 881 236 554
Consommation du 10/09/2024 au 09/10/2024 : 198 kWh
Fourniture 41,20 €
Acheminement 19,37 €
Taxes 0,39 €
Total TTC à régler 73,15 €
Réglé par prélèvement le 25/10/2024`,
  },
  {
    name: "electricity bill of a new supplier, its name in capitals",
    type: "energy_bill", date: "2024-04-03", amount: 129.8, issuer: "Octopus Energy",
    text: `OCTOPUS ENERGY FRANCE
Service client — TSA 66012 — 92897 Nanterre Cedex 9
Facture d'électricité
Date de facture 3 avril 2024
Client : Maxime Renaud — 5 rue Lafayette 44000 Nantes
Période du 01/03/2024 au 31/03/2024
Consommation totale 512 kWh
Somme due 129,80 €
Date de prélèvement 18/04/2024`,
  },
  {
    name: "box and mobile bill, totals in a row",
    type: "telecom_bill", date: "2024-11-18", amount: 47.98, issuer: "Bouygues Telecom",
    text: `Bouygues Telecom — Service Clients — TSA 59013 — 60643 Chantilly Cedex
Facture n° 2411 8845 2210 du 18/11/2024
M. Loïc Fabre — Compte 1 084 552 713
Bbox fit fibre 29,99
Forfait B&YOU 100 Go — ligne 06 12 77 54 21 17,99
Montant HT TVA Montant TTC
39,98 8,00 47,98
Prélèvement le 02/12/2024`,
  },
  {
    name: "mobile bill with a reply address on top",
    type: "telecom_bill", date: "2024-09-09", amount: 9.99, issuer: "Free",
    text: `Free Mobile
TSA 91214 — 75371 Paris Cedex 08
FACTURE DU 09/09/2024
Abonné : Karima Saidi
Numéro : 07 68 44 12 95
Forfait Free 5G 150 Go 9,99 € TTC
Total dû 9,99 €
Prélevé sur votre compte le 13/09/2024`,
  },
  {
    name: "water bill of a city's public operator",
    type: "water_bill", date: "2024-05-29", amount: 88.34, issuer: "Eau de Paris",
    text: `Eau de Paris
Service abonnés — 9 rue Victor Schoelcher 75014 Paris
FACTURE D'EAU n° 24-051-77841
Émise le 29/05/2024
Abonné : Syndic de l'immeuble, 14 rue Oberkampf 75011 Paris
Consommation relevée le 15/05/2024 : 35 m3
Eau potable 47,10
Redevances et taxes 36,64
TVA 5,5 % 4,60
Total de la facture TTC 88,34 €`,
  },
  {
    name: "insurance premium notice for a flat",
    type: "insurance_notice", date: "2024-11-28", amount: 214.56, issuer: "MAAF",
    text: `MAAF Assurances
Service Sociétaires — TSA 10030 — 79036 Niort Cedex 9
AVIS D'ÉCHÉANCE
Date d'édition : 28/11/2024
Sociétaire n° 0 784 551 J — M. Hugo Deschamps
Contrat Multirisque Habitation n° 778 412 566
Période du 01/01/2025 au 31/12/2025
Cotisation TTC 214,56 €
À payer avant le 01/01/2025 : 214,56 €`,
  },
  {
    name: "motor insurance certificate",
    type: "insurance_certificate", date: "2024-06-30", amount: null, issuer: "GMF",
    text: `GMF Assurances
Attestation d'assurance
Nous soussignés GMF Assurances certifions que
M. Benoît Aubert, sociétaire n° 44 781 225
est titulaire d'un contrat automobile garantissant le véhicule Toyota Yaris immatriculé FD-775-QH
Période de validité : du 01/07/2024 au 30/06/2025
Délivrée à Paris, le 30/06/2024`,
    ids: ["FD-775-QH"],
  },
  {
    name: "bank statement of a regional bank",
    type: "bank_statement", date: "2024-10-31", amount: null, issuer: "Crédit Agricole",
    text: `Crédit Agricole Val de France
Relevé de compte courant
Relevé n° 10 — arrêté au 31/10/2024
Titulaire : Mme Véronique Lamy
Solde précédent au 30/09/2024 1 220,40
02/10 PRLV SEPA EDF 84,20
07/10 VIR SALAIRE ATELIER LAMBERT 1 985,00
15/10 CB INTERMARCHE CHARTRES 56,12
Nouveau solde au 31/10/2024 3 065,08`,
  },
  {
    name: "bank details of a savings bank",
    type: "rib", date: null, amount: null, issuer: "Caisse d'Épargne",
    ids: ["FR76 1382 5002 0017 4743 1026 768", "CEPAFRPP382"],
    text: `CAISSE D'EPARGNE NORMANDIE
RELEVE D'IDENTITE BANCAIRE
Titulaire : M. Pascal Vincent
Domiciliation : CE Rouen Saint-Sever
Banque 13825 Guichet 00200 Compte 17474310267 Clé 68
IBAN FR76 1382 5002 0017 4743 1026 768
BIC (Bank Identifier Code) CEPAFRPP382`,
  },
  {
    name: "plumber's invoice with its owner in the letterhead",
    type: "invoice", date: "2024-08-22", amount: 264, issuer: "Plomberie Sanitaire Morin",
    text: `Plomberie Sanitaire Morin
Jérôme Morin — artisan plombier
27 rue de la Gare 16000 Angoulême
Tél. 06 45 22 71 80
SIRET 447 478 355 08528
FACTURE
N° : 2024-0822
Date : 22/08/2024
Client : Mme Françoise Delorme, 3 rue des Remparts, 16000 Angoulême
Débouchage canalisation cuisine 180,00
Déplacement 40,00
Total HT 220,00
TVA 20 % 44,00
Total TTC 264,00 €`,
    ids: ["447 478 355 08528"],
  },
  {
    name: "roofer's quote to a firm's office",
    type: "quote", date: "2024-03-05", amount: 7260, issuer: "Couverture Leblanc et Fils",
    text: `Couverture Leblanc et Fils
Charpente — couverture — zinguerie
Lieu-dit La Croix 86200 Loudun
À l'attention de M. Girard
SCI Les Tilleuls
12 avenue de Poitiers 86200 Loudun
DEVIS n° 24-017
Loudun, le 5 mars 2024
Réfection de la toiture de la grange (120 m²) 6 050,00 €
TVA 20 % 1 210,00 €
Total TTC 7 260,00 €
Validité de l'offre : 60 jours`,
  },
  {
    name: "garage invoice for tyres",
    type: "invoice", date: "2024-11-06", amount: 356, issuer: "Garage des Sports",
    text: `Garage des Sports
Mécanique — carrosserie
8 avenue Jean Moulin 30000 Nîmes
SIRET 479 160 335 54553
FACTURE N° F11-0456 du 06/11/2024
Client : M. Alain Perrier — Volkswagen Golf — EK-330-WP
4 pneus 205/55 R16 296,67
Montage et équilibrage 0,00
Total HT 296,67
TVA 59,33
TOTAL TTC 356,00`,
    ids: ["479 160 335 54553", "EK-330-WP"],
  },
  {
    name: "florist's receipt",
    type: "receipt", date: "2024-05-25", amount: 45, issuer: "Fleurs et Jardin d'Élise",
    text: `Fleurs et Jardin d'Élise
10 place de l'Église 56100 Lorient
Reçu n° 552
Le 25/05/2024
Bouquet de saison 45,00 €
Total 45,00 €
Payé en espèces`,
  },
  {
    name: "cleaning company's monthly invoice",
    type: "invoice", date: "2024-07-31", amount: 1140, issuer: "Nettoyage Pro Services SARL",
    text: `Nettoyage Pro Services SARL
ZI des Vignes — 93000 Bobigny
RCS Bobigny 990 684 490
Facture n° NPS-2407-031
Date de facturation : 31/07/2024
Facturée à : Cabinet Médical des Lilas, 4 allée des Lilas, 93260 Les Lilas
Entretien des locaux — juillet 2024 — 20 passages 950,00
TVA 20 % 190,00
Net à payer 1 140,00 €`,
    ids: ["990 684 490"],
  },
  {
    name: "bookshop's invoice to a school",
    type: "invoice", date: "2024-09-19", amount: 412.5, issuer: "Librairie Le Bateau Livre",
    text: `Librairie Le Bateau Livre
154 rue Gambetta 59000 Lille
FACTURE 2024/318
19 septembre 2024
Destinataire : École primaire Victor Hugo — 12 rue de Paris — 59000 Lille
25 dictionnaires Larousse junior 16,50 € 412,50 €
Total TTC 412,50 €
TVA 5,5 % incluse 21,50 €`,
  },
  {
    name: "high school's enrolment certificate",
    type: "school_certificate", date: "2024-09-16", amount: null, issuer: "Lycée professionnel Jean Jaurès",
    text: `Région Occitanie
Lycée professionnel Jean Jaurès
Avenue du 8 Mai 1945 — 81000 Albi
CERTIFICAT DE SCOLARITÉ
Je soussigné, proviseur du lycée professionnel Jean Jaurès, certifie que
Yanis BOUZID, né le 02/07/2008,
est inscrit en classe de 1re Bac Pro Électricité pour l'année scolaire 2024-2025.
Albi, le 16 septembre 2024`,
  },
  {
    name: "nursery's invoice",
    type: "invoice", date: "2024-06-30", amount: 420, issuer: "Micro-crèche Les Lucioles",
    text: `Micro-crèche Les Lucioles
5 chemin des Écoliers 13100 Aix-en-Provence
Facture du mois de juin 2024
Date : 30/06/2024
Enfant : Lina Amrani — Parents : M. et Mme Amrani
Accueil régulier 120 h × 3,50 € 420,00 €
Total à payer 420,00 €`,
  },
  {
    name: "tax office's property tax notice",
    type: "property_tax", date: "2024-08-31", amount: 1062, issuer: "Impôts (DGFiP)",
    text: `DIRECTION GÉNÉRALE DES FINANCES PUBLIQUES
AVIS D'IMPÔT 2024
TAXES FONCIÈRES
Date d'établissement : 31/08/2024
Propriétaire : M. Olivier Brunet
Adresse du bien : 8 impasse des Cerisiers 49300 Cholet
Taxe foncière sur les propriétés bâties 934 €
Taxe d'enlèvement des ordures ménagères 128 €
Montant de votre impôt 1 062 €
Date limite de paiement : 15/10/2024`,
  },
  {
    name: "court's judgment notice",
    type: "court_decision", date: "2024-12-12", amount: null, issuer: "Conseil de prud'hommes de Rennes",
    text: `CONSEIL DE PRUD'HOMMES DE RENNES
Place du Parlement de Bretagne — 35000 Rennes
Section Commerce
Notification de jugement
Rennes, le 12 décembre 2024
Affaire : M. Kevin Lebon c/ SAS Distri Ouest
N° RG F 23/00512
Le jugement rendu le 28 novembre 2024 vous est notifié par la présente.`,
  },
  {
    name: "town hall's register extract",
    type: "birth_certificate", date: "2024-10-02", amount: null, issuer: "Mairie de Bordeaux",
    text: `MAIRIE DE BORDEAUX — ÉTAT CIVIL
EXTRAIT D'ACTE DE NAISSANCE N° 2201
Le 14 février 2019 est né à Bordeaux Gabriel Louis PETIT, de sexe masculin
Père : Antoine PETIT — Mère : Sarah MOREL
Extrait délivré le 02/10/2024 par l'officier de l'état civil`,
  },
  {
    name: "family allowance fund's certificate",
    type: "family_allowance", date: "2024-03-08", amount: null, issuer: "CAF",
    text: `Caf du Nord
Attestation de paiement
Établie le 08/03/2024
Numéro allocataire : 0458712 B
Mme Samia Benhamou
Vous avez perçu les prestations suivantes :
Allocations familiales : janvier 2024 148,52 € — février 2024 148,52 €
Prime d'activité : janvier 2024 212,00 € — février 2024 198,40 €`,
  },
  {
    name: "health insurer's statement of a patient",
    type: "health_reimbursement", date: "2024-09-04", amount: 56.7, issuer: "Assurance Maladie",
    text: `ameli
L'Assurance Maladie — CPAM de la Gironde
Relevé de remboursements
Date : 04/09/2024
Assuré : M. Florent Giraud — n° 1 95 05 44 109 082 50
Consultation du 22/08/2024 — Dr Sophie Marchal — 30,00 € — remboursé 20,00 €
Pharmacie du 23/08/2024 — 52,43 € — remboursé 36,70 €
Montant total remboursé 56,70 €`,
    ids: ["1 95 05 44 109 082 50"],
  },
  {
    name: "prescription of a doctor",
    type: "prescription", date: "2024-11-14", amount: null, issuer: "Dr Bertrand Lacoste",
    text: `Dr Bertrand Lacoste
Médecin généraliste
14 rue des Carmes 31000 Toulouse
Tél. 05 61 22 45 78
Toulouse, le 14/11/2024
Mme Jeanne Rolland
ORDONNANCE
Amoxicilline 1 g : 1 comprimé matin et soir pendant 6 jours
Paracétamol 1 g : si douleur, 3 fois par jour maximum`,
  },
  {
    name: "blood test results of a lab",
    type: "lab_results", date: "2024-02-19", amount: null, issuer: "Laboratoire Cerballiance Lyon",
    text: `Laboratoire Cerballiance Lyon
Site Bellecour — 2 rue de la Barre 69002 Lyon
COMPTE RENDU D'ANALYSES DE BIOLOGIE MÉDICALE
Patient : M. René Chapuis — né le 11/04/1956
Prélèvement du 19/02/2024 à 07:50
Glycémie à jeun 1,08 g/L
Créatinine 9,4 mg/L
Résultats validés le 19/02/2024 à 15:32`,
  },
  {
    name: "dentist's quote",
    type: "dental_optical", date: "2024-01-30", amount: 1180, issuer: "Cabinet dentaire du Parc",
    text: `Cabinet dentaire du Parc
Dr Hélène Vigneron — chirurgien-dentiste
2 avenue du Parc 63000 Clermont-Ferrand
DEVIS POUR TRAITEMENT DENTAIRE
Établi le 30/01/2024
Patient : M. Arnaud Besson
Couronne céramique dent 36 — honoraires 650,00 €
Inlay-core 530,00 €
Montant total des honoraires 1 180,00 €`,
  },
  {
    name: "person's cancellation of an insurance contract",
    type: "subscription_cancel", date: "2024-10-20", amount: null, issuer: null,
    text: `Mathieu Garnier
5 rue du Moulin
68000 Colmar
Allianz IARD
Service résiliation
TSA 91010
92087 La Défense Cedex
Colmar, le 20 octobre 2024
Lettre recommandée avec AR
Objet : résiliation du contrat habitation n° 5547 8812
Madame, Monsieur,
En application de la loi Hamon, je vous demande de résilier mon contrat d'assurance habitation.
Je vous prie d'agréer mes salutations distinguées.
Mathieu Garnier`,
  },
  {
    name: "person's complaint to a delivery firm",
    type: "complaint", date: "2024-04-23", amount: 65, issuer: null,
    text: `Émilie Rousseau
22 avenue Foch
54000 Nancy
Chronopost Service Clients
14 rue des Peupliers
92000 Nanterre
Nancy, le 23 avril 2024
Objet : réclamation — colis n° XY 4471 2587 5FR
Madame, Monsieur,
Mon colis d'une valeur de 65,00 € n'a jamais été livré alors que votre suivi indique une livraison le 15 avril.
Je vous demande le remboursement de cette somme.
Salutations,
Émilie Rousseau`,
  },
  {
    name: "person's letter to a school",
    type: "letter", date: "2024-01-15", amount: null, issuer: null,
    text: `M. et Mme Lefort
8 rue des Bleuets
60000 Beauvais
Collège Jules Michelet
Madame la Principale
Beauvais, le 15 janvier 2024
Objet : absence de notre fils
Madame la Principale,
Notre fils Théo, élève de 5e B, sera absent du 22 au 26 janvier pour raison familiale.
Nous vous prions d'agréer nos respectueuses salutations.
M. et Mme Lefort`,
  },
  {
    name: "passport read by recognition",
    type: "passport", date: "2021-07-05", amount: null, issuer: null, mrz: "21HD55870",
    text: `REPUBLIQUE FRANCAISE PASSEPORT
Type P Code du pays FRA
Passeport n° 21HD55870
Nom GAUTHIER
Prénoms Lucas
Date de naissance 09 03 2002
Date de délivrance 05 07 2021
Date d'expiration 04 07 2031
P<FRAGAUTHIER<<LUCAS<<<<<<<<<<<<<<<<<<<<<<<<
21HD558702FRA0203096M3107047<<<<<<<<<<<<<<<4`,
  },
  {
    name: "visa sticker",
    type: "visa", date: "2024-12-16", amount: null, issuer: null, mrz: "FR0348291",
    text: `VISA
Type C — Valable pour ESPACE SCHENGEN
Du 16.12.2024 au 15.06.2025
Nom OKONKWO Prénom CHINEDU
Délivré à LAGOS le 16.12.2024
V<FRAOKONKWO<<CHINEDU<<<<<<<<<<<<<<<
FR03482919NGA8811307M2506159<<<<<<<2`,
  },
  {
    name: "payslip of a shop, values set apart",
    type: "payslip", date: "2024-07-31", amount: 1672.35, issuer: "Fromagerie Bernard SARL",
    text: `Fromagerie Bernard SARL
3 rue des Halles 74000 Annecy
SIRET 834 365 181 64823
BULLETIN DE SALAIRE
Période
Juillet 2024
Salarié
Mme Nadège Fournier
Emploi
Vendeuse qualifiée
Salaire brut
2 145,00
Cotisations salariales
472,65
Net à payer avant impôt
1 672,35
Net payé
1 672,35 €
Payé le 31/07/2024`,
    ids: ["834 365 181 64823"],
  },
  {
    name: "employment contract of an association",
    type: "employment_contract", date: "2024-08-26", amount: null, issuer: "Association Les Jardins Partagés",
    text: `Association Les Jardins Partagés
12 rue Verte 38000 Grenoble
CONTRAT DE TRAVAIL À DURÉE DÉTERMINÉE
Entre l'Association Les Jardins Partagés, représentée par sa présidente Mme Odile Perret,
et M. Samuel Roy, demeurant 4 rue Moyrand 38100 Grenoble,
il est convenu ce qui suit :
Article 1 : M. Roy est engagé en qualité d'animateur du 02/09/2024 au 30/06/2025.
Article 2 : durée hebdomadaire 24 heures.
Fait à Grenoble, le 26 août 2024`,
  },
  {
    name: "certificate for the job centre",
    type: "employment_certificate", date: "2024-09-30", amount: null, issuer: "Hôtel du Lac SARL",
    text: `Hôtel du Lac SARL
Route du Lac 74290 Talloires
ATTESTATION EMPLOYEUR DESTINÉE À FRANCE TRAVAIL
Salarié : Mme Clara Dubois
Emploi occupé : réceptionniste
Contrat du 01/04/2024 au 30/09/2024 — fin de CDD
Fait à Talloires, le 30/09/2024
Le gérant`,
  },
  {
    name: "train ticket of a low-cost offer",
    type: "travel_ticket", date: "2024-07-10", amount: 29, issuer: "SNCF",
    text: `OUIGO
Votre billet
Commande passée le 10/07/2024
Référence : QX7PLM
Voyageur : Alicia Martin
Trajet : Marne-la-Vallée Chessy → Marseille Saint-Charles
Départ le 02/08/2024 à 06:52
Total payé 29,00 €`,
  },
  {
    name: "online shop invoice of a marketplace",
    type: "invoice", date: "2024-02-20", amount: 79.9, issuer: "Cdiscount",
    text: `CDISCOUNT
Facture n° CD240220-448812
Date de la commande 18/02/2024 — Date de la facture 20/02/2024
Adresse de livraison : M. Sébastien Colas, 7 rue Jean Jaurès, 18000 Bourges
Aspirateur sans sac 1 79,90 €
Frais de livraison 0,00 €
Total TTC 79,90 €
Cdiscount SA — 120 quai Bacalan 33000 Bordeaux`,
  },
  {
    name: "supermarket receipt read by recognition",
    type: "receipt", date: "2024-08-17", amount: 41.37, issuer: "E.Leclerc",
    text: `E.LECLERC
Centre Leclerc de Brest
17/08/2024 10:44 CAISSE 12
LAIT DEMI ECREME 6X1L 5,94
PAIN DE MIE 1,89
POULET FERMIER 12,40
FROMAGE RAPE 2,35
EAU MINERALE 6X1,5L 3,12
LEGUMES 15,67
TOTAL 41,37
CB 41,37`,
  },
  {
    name: "holiday rental receipt of a platform",
    type: "accommodation_booking", date: "2024-03-29", amount: 585.4, issuer: "Airbnb",
    text: `Airbnb
Reçu
Code de confirmation HM4K7ZR2XQ
Réservé le 29 mars 2024
Logement entier — Annecy
Voyageurs : 4 — Hôte : Pierre
Arrivée sam. 13 juil. 2024 — Départ sam. 20 juil. 2024
7 nuits 532,00 €
Frais de service 53,40 €
Total (EUR) 585,40 €`,
  },
  {
    name: "concert ticket",
    type: "event_ticket", date: "2024-02-02", amount: 54.5, issuer: null,
    text: `E-TICKET
Zénith de Nantes Métropole
Concert — samedi 15 juin 2024 — 20:00
Placement libre — Fosse
Acheteur : Hélène Masson
Commande n° 88412557 du 02/02/2024
Tarif plein 49,00 €
Frais de location 5,50 €
Total 54,50 €`,
  },
  {
    name: "notary's estimate of fees for a purchase",
    type: "purchase_agreement", date: "2024-05-14", amount: null, issuer: "SCP Garnier et Associés",
    text: `SCP Garnier et Associés
Notaires — 6 place de la République 37000 Tours
COMPROMIS DE VENTE
Entre les soussignés : M. et Mme Ferrand, vendeurs, et M. Yann Le Goff, acquéreur,
il a été convenu la vente d'une maison située 9 rue des Vignes 37540 Saint-Cyr-sur-Loire
au prix de 312 000 euros.
Fait à Tours, le 14 mai 2024`,
  },
  {
    name: "rent receipt of a private landlord",
    type: "rent_receipt", date: "2024-09-01", amount: 650, issuer: null,
    text: `QUITTANCE DE LOYER
Je soussigné Robert Vidal, propriétaire du logement situé 3 rue Pasteur 42000 Saint-Étienne,
déclare avoir reçu de Mme Laure Besnard la somme de 650,00 €
au titre du loyer et des charges du mois de septembre 2024.
Loyer : 600,00 € — Charges : 50,00 €
Fait à Saint-Étienne, le 1er septembre 2024
Robert Vidal`,
  },
  {
    name: "works invoice of a renovation firm with its legal form first",
    type: "invoice", date: "2024-12-04", amount: 5430, issuer: "Bâti Rénov SAS",
    text: `SAS Bâti Rénov
Bâti Rénov SAS — 45 boulevard de l'Europe 67000 Strasbourg — SIRET 940 841 927 05813
FACTURE N° BR-24-188
Strasbourg, le 4 décembre 2024
Chantier : salle de bain de M. et Mme Keller, 3 rue du Dôme, Strasbourg
Dépose et évacuation 620,00
Carrelage et faïence 2 480,00
Plomberie 1 836,36
Total HT 4 936,36
TVA 10 % 493,64
Total TTC 5 430,00 €`,
    ids: ["940 841 927 05813"],
  },
];
