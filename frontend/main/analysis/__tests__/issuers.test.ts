import { describe, expect, it } from "vitest";
import type { DocumentTypeGroupId } from "../catalogueData";
import { oneLine } from "../fold";
import { detectIssuer } from "../issuer";
import { ORGANISATIONS } from "../organisations";

describe("issuer rules", () => {
  const cases: Array<[string, string, DocumentTypeGroupId | null, object | null]> = [
    ["the earlier of two catalogue names", "EDF\nVotre facture d'électricité\nOffre comparée : Engie", "utilities", { name: "EDF", domain: "housing", source: "catalog" }],
    ["a name after a client label is the addressee", "Facture n° 45\nClient : Orange Business Services\nPlomberie Durand SARL", null, { name: "Plomberie Durand SARL", source: "text" }],
    ["a name in an e-mail address", "Contact : service@sfr.fr\nAtelier Morel SAS", null, { name: "Atelier Morel SAS", source: "text" }],
    ["a banking paper needs a bank", "Relevé de compte\nAchat AMAZON EU 45,00\nCB AMAZON", "banking", null],
    ["a banking paper with its bank", "Relevé de compte\nAchat AMAZON EU 45,00\nLCL — Le Crédit Lyonnais", "banking", { name: "LCL", domain: "bank", source: "catalog" }],
    ["a find past 440 characters for a group that does not want it", "x".repeat(450) + " Amazon", "billing", null],
    ["a find past 440 characters for a group that wants it", "x".repeat(450) + " Harmonie Mutuelle", "health", { name: "Harmonie Mutuelle", domain: "health", source: "catalog" }],
    ["a find past 440 characters without group", "x".repeat(450) + " Amazon", null, null],
    ["a town hall", "Mairie de Lyon\nService état civil", null, { name: "Mairie de Lyon", domain: "admin", source: "text" }],
    ["an excluded word after Mairie", "Mairie Facture\nservice", null, null],
    ["a garage", "Garage du Centre\nOrdre de réparation", null, { name: "Garage du Centre", domain: "vehicle", source: "text" }],
    ["a water board", "Régie des eaux de Grenoble\nFacture", null, { name: "Régie des eaux de Grenoble", domain: "housing", source: "text" }],
    ["a labelled supplier", "Fournisseur : Dupont Plomberie SARL SIRET 123\nFacture", null, { name: "Dupont Plomberie SARL", source: "text" }],
    ["a labelled employer", "Employeur : Boulangerie Martin  Salarié : Julie", null, { name: "Boulangerie Martin", source: "text" }],
    ["a company with its legal form", "Devis\nAtelier Bois & Co SARL\n12 rue du Port", null, { name: "Atelier Bois & Co SARL", source: "text" }],
    ["a company after a word that cannot start a name", "Facture Menuiserie Blanchard SAS", null, { name: "Menuiserie Blanchard SAS", source: "text" }],
    ["a doctor in a health paper", "Dr Jean Martin\nMédecin généraliste\nOrdonnance", "health", { name: "Dr Jean Martin", domain: "health", source: "text" }],
    ["a doctor's title is not a surname", "Dr Jean Médecin\nOrdonnance", "health", null],
    ["a doctor outside health papers", "Dr Jean Martin", "billing", null],
  ];
  it.each(cases)("%s", (_why, text, group, expected) => {
    expect(detectIssuer(oneLine(text), group)).toEqual(expected);
  });
});

// How each organisation prints its name on its papers.
const PRINTED: Record<string, string> = {
  EDF: "EDF SA — 22-30 avenue de Wagram, 75008 Paris", Engie: "ENGIE — Votre contrat gaz", TotalEnergies: "TotalEnergies Électricité et Gaz France",
  Ekwateur: "ekWateur — fournisseur d'énergie", Enercoop: "Enercoop, coopérative d'électricité", "Octopus Energy": "Octopus Energy France",
  "Mint Énergie": "Mint Énergie — facture", Vattenfall: "Vattenfall Électricité", Eni: "Eni Plenitude — facture de gaz",
  Veolia: "Veolia Eau d'Île-de-France", Suez: "SUEZ Eau France — toutsurmoneau.fr", Saur: "SAUR SAS — service clients", "Eau de Paris": "Eau de Paris — régie publique",
  Orange: "Orange SA — facture Livebox", Sosh: "Sosh — votre forfait", SFR: "SFR — facture mobile", "RED by SFR": "RED by SFR — facture",
  "Bouygues Telecom": "Bouygues Telecom — facture", "B&You": "B&YOU par Bouygues Telecom", Free: "Free Mobile — facture", "La Poste Mobile": "La Poste Mobile — facture",
  Vodafone: "Vodafone Ltd", "Crédit Agricole": "Crédit Agricole Anjou Maine", "BNP Paribas": "BNP PARIBAS — relevé", "Société Générale": "Société Générale — agence",
  LCL: "LCL Banque et assurance", "Caisse d'Épargne": "Caisse d'Épargne Rhône Alpes", "Banque Populaire": "Banque Populaire Grand Ouest", "Crédit Mutuel": "Crédit Mutuel de Bretagne",
  CIC: "CIC Ouest — agence de Nantes", "La Banque Postale": "La Banque Postale — relevé", BoursoBank: "BoursoBank (anciennement Boursorama Banque)", Fortuneo: "Fortuneo Banque",
  "Hello bank!": "Hello bank! — relevé", Revolut: "Revolut Bank UAB", N26: "N26 Bank GmbH", Qonto: "Qonto — compte pro", Shine: "Shine SAS — compte pro", ING: "ING Direct — relevé",
  HSBC: "HSBC Continental Europe", PayPal: "PayPal (Europe) S.à r.l.", MAIF: "MAIF — assureur militant", MACIF: "MACIF — avis d'échéance", MAAF: "MAAF Assurances",
  Matmut: "Matmut — attestation", AXA: "AXA France IARD", Allianz: "Allianz IARD", Groupama: "Groupama Loire Bretagne", GMF: "GMF Assurances", Generali: "Generali Vie",
  MMA: "MMA IARD Assurances Mutuelles", Luko: "Luko — assurance habitation", "Harmonie Mutuelle": "Harmonie Mutuelle — décompte", MGEN: "MGEN — remboursements",
  "Malakoff Humanis": "Malakoff Humanis Prévoyance", Alan: "Alan SA — assurance santé", "Swiss Life": "SwissLife Prévoyance et Santé", "AG2R La Mondiale": "AG2R LA MONDIALE",
  "Impôts (DGFiP)": "Direction générale des Finances publiques — impots.gouv.fr", "Assurance Maladie": "L'Assurance Maladie — ameli.fr", "HM Revenue & Customs": "HM Revenue & Customs",
  IRS: "Internal Revenue Service — Department of the Treasury", CAF: "Caisse d'allocations familiales — caf.fr", URSSAF: "Urssaf Île-de-France", "France Travail": "France Travail (ex-Pôle emploi)",
  "Assurance retraite": "L'Assurance retraite — Carsat", Randstad: "Randstad — agence de Lyon", Adecco: "Adecco France", Manpower: "Manpower France SAS", Synergie: "Synergie SA — travail temporaire",
  Crit: "CRIT Intérim — agence de Tours", MSA: "MSA Armorique", ANTS: "Agence nationale des titres sécurisés (ANTS)", ANTAI: "ANTAI — avis de contravention", Autosur: "Autosur — contrôle technique",
  Dekra: "DEKRA Automotive", Norisko: "Norisko Auto", "Sécuritest": "Sécuritest — centre agréé", SNCF: "SNCF Voyageurs — e-billet", "Air France": "Air France — carte d'embarquement",
  easyJet: "easyJet Airline Company", Ryanair: "Ryanair DAC", Transavia: "Transavia France", "Booking.com": "Booking.com B.V. — confirmation", Airbnb: "Airbnb Ireland UC",
  Europcar: "Europcar International", Hertz: "Hertz France — contrat de location", Uber: "Uber B.V. — reçu de course", BlaBlaCar: "BlaBlaCar — réservation",
  Amazon: "Amazon EU S.à r.l.", Fnac: "Fnac Darty — facture", Darty: "Darty Grand Est", Boulanger: "Boulanger SA — facture", "Leroy Merlin": "Leroy Merlin France",
  Castorama: "Castorama France", IKEA: "IKEA France SAS", Cdiscount: "Cdiscount SA", Apple: "Apple Distribution International", Decathlon: "Decathlon SE",
  Carrefour: "Carrefour Market — ticket", "E.Leclerc": "E.Leclerc — centre Leclerc de Brest", Auchan: "Auchan Hypermarché", Lidl: "Lidl SNC", "Intermarché": "Intermarché Contact",
  Zalando: "Zalando SE", Netflix: "Netflix International B.V.", Spotify: "Spotify AB", "Canal+": "CANAL+ — abonnement", Deezer: "Deezer SA", Microsoft: "Microsoft Ireland Operations",
  Google: "Google Ireland Limited", Adobe: "Adobe Systems Software Ireland", OVHcloud: "OVHcloud — facture", Doctolib: "Doctolib — rendez-vous",
};

describe("the organisation catalogue", () => {
  it.each(ORGANISATIONS.map((o) => [o.name, o] as const))("%s is found as printed on its papers", (name, org) => {
    expect(PRINTED[name], `no printed form for ${name}`).toBeDefined();
    expect(detectIssuer(`${PRINTED[name]} Document du 12/03/2024`, null)).toEqual({ name, domain: org.domain, source: "catalog" });
  });

  it.each([
    ["a baker", "Chez Paul, boulanger depuis 1990"],
    ["a crossroads in an address", "12 place du Carrefour, 35000 Rennes"],
    ["a doctor named Leclerc", "Docteur Leclerc, médecin généraliste"],
    ["an ordinary word", "Une belle synergie entre les équipes"],
    ["the unit", "Alimentation 230 V, 50 hertz"],
    ["the canal", "Croisière sur le canal de Suez"],
    ["the sport", "Gala de MMA au palais des sports"],
    ["German über", "Über uns: Informationen über das Produkt"],
    ["a criterion", "Crit. 3 : qualité du rendu"],
    ["a word with eni", "Genial : le Bénin et Eni"],
    ["saur as part of a word", "Le dinosaure du musée"],
    ["lidl-like word", "Le lid du bocal"],
    ["irs as a word", "Les IRS sont des taux de swap"],
    ["a colour", "Une robe orange bleue"],
    ["free as a word", "Entrée free pour tous"],
    ["booking alone", "Booking reference: ABC123 — your booking is confirmed"],
    ["shine as a word", "Let it shine"],
    ["ING as a suffix", "Marketing and branding"],
    ["Alan as a first name", "Alan Turing, mathématicien"],
    ["Apple as a fruit", "Apple pie recipe"],
    ["a Google search", "Recherche Google du jour"],
    ["ANTS as insects", "Les ants du jardin"],
  ])("no catalogue issuer for %s", (_why, text) => {
    const issuer = detectIssuer(text, null);
    expect(issuer?.source === "catalog" ? issuer.name : null).toBeNull();
  });

  it("orders overlapping names by where they start", () => {
    expect(detectIssuer("RED by SFR — votre facture", null)?.name).toBe("RED by SFR");
  });
});
