// Life domains and business areas: the folders documents are sorted into, by the facts read.
import type { DocumentFacts } from "./readerTypes";
import { fold } from "./names";

type Labels = { readonly fr: string; readonly en: string };

export const DOMAIN_FOLDERS: Readonly<Record<string, Labels>> = {
  identity: { fr: "Identité et famille", en: "Identity and family" },
  housing: { fr: "Logement", en: "Home" },
  bank: { fr: "Banque et épargne", en: "Banking and savings" },
  tax: { fr: "Impôts", en: "Taxes" },
  health: { fr: "Santé", en: "Health" },
  insurance: { fr: "Assurances", en: "Insurance" },
  work: { fr: "Travail", en: "Work" },
  vehicle: { fr: "Véhicule", en: "Vehicle" },
  education: { fr: "Études", en: "Education" },
  travel: { fr: "Voyages et loisirs", en: "Travel and leisure" },
  purchases: { fr: "Achats et garanties", en: "Purchases and warranties" },
  legal: { fr: "Juridique", en: "Legal" },
  admin: { fr: "Administratif", en: "Administration" },
  letters: { fr: "Courriers", en: "Letters" },
  projects: { fr: "Projets", en: "Projects" },
  sport: { fr: "Sport et nutrition", en: "Sport and nutrition" },
  creative: { fr: "Création et design", en: "Design and creative" },
};

/** Folded, without accents. */
export const DOMAIN_SYNONYMS: Readonly<Record<string, readonly string[]>> = {
  identity: ["identite", "papier", "papiers d identite", "papiers identite", "famille", "etat civil", "identity", "family", "id"],
  housing: ["logement", "maison", "habitation", "appartement", "appart", "domicile", "home", "housing", "house"],
  bank: ["banque", "finance", "compte", "comptes bancaire", "epargne", "argent", "bank", "banking"],
  tax: ["impot", "impots et taxe", "fiscalite", "taxe", "tax", "taxes"],
  health: ["sante", "medical", "mutuelle", "health", "medecin", "soin"],
  insurance: ["assurance", "insurance"],
  work: ["travail", "emploi", "boulot", "salaire", "fiche de paie", "bulletin de paie", "paie", "carriere", "work", "job", "payslip"],
  vehicle: ["vehicule", "voiture", "auto", "automobile", "moto", "car", "vehicle"],
  education: ["etude", "ecole", "scolarite", "diplome", "formation", "education", "school", "universite"],
  travel: ["voyage", "vacance", "loisir", "travel", "trip", "holiday"],
  purchases: ["achat", "garantie", "shopping", "commande", "purchase", "receipt", "ticket de caisse"],
  legal: ["juridique", "justice", "notaire", "avocat", "legal"],
  admin: ["administratif", "administration", "admin", "demarche", "paperasse"],
  letters: ["courrier", "lettre", "correspondance", "letter", "mail"],
  projects: ["projet", "project"],
  sport: ["sport", "nutrition", "fitness", "entrainement", "musculation", "alimentation", "cuisine", "recette", "bien etre"],
  creative: ["creation", "design", "graphisme", "creatif", "identite visuelle", "charte graphique", "branding", "creative"],
};

export const BUSINESS_AREA_FOLDERS: Readonly<Record<string, Labels>> = {
  sales: { fr: "Factures émises", en: "Issued invoices" },
  invoices: { fr: "Factures", en: "Invoices" },
  purchases: { fr: "Achats et dépenses", en: "Purchases and expenses" },
  bank: { fr: "Banque", en: "Banking" },
  payroll: { fr: "Social et paie", en: "Payroll and social" },
  tax: { fr: "Fiscalité", en: "Tax" },
  company: { fr: "Société et juridique", en: "Company and legal" },
  projects: { fr: "Clients et projets", en: "Clients and projects" },
  insurance: { fr: "Assurances", en: "Insurance" },
  vehicle: { fr: "Véhicules", en: "Vehicles" },
  travel: { fr: "Déplacements", en: "Travel" },
  admin: { fr: "Administratif", en: "Administration" },
  personal: { fr: "Personnel", en: "Personal" },
};

export const BUSINESS_AREA_SYNONYMS: Readonly<Record<string, readonly string[]>> = {
  sales: ["vente", "facture client", "factures emise", "factures de vente", "chiffre d affaire", "sale", "sales invoice"],
  invoices: ["facture", "invoice"],
  purchases: ["achat", "depense", "frais", "fournisseur", "facture fournisseur", "charge", "expense", "purchase"],
  bank: ["banque", "releve bancaire", "releves", "bank", "banking"],
  payroll: ["social", "paie", "salaire", "rh", "ressources humaine", "personnel salarie", "payroll", "hr"],
  tax: ["fiscalite", "impot", "tva", "fiscal", "tax", "vat"],
  company: ["juridique", "societe", "statut", "legal", "entreprise"],
  projects: ["client", "projet", "project", "customer"],
  insurance: ["assurance", "insurance"],
  vehicle: ["vehicule", "voiture", "vehicle", "car"],
  travel: ["deplacement", "note de frais", "voyage", "travel"],
  admin: ["administratif", "administration", "admin"],
  personal: ["perso", "personnel", "prive", "personal", "private"],
};

export const ISSUED_INVOICES_FOLDER: Labels = { fr: "Factures émises", en: "Issued invoices" };

const has = (table: object, key: unknown): key is string => typeof key === "string" && Object.prototype.hasOwnProperty.call(table, key);

/** The words by which the documents library finds a domain. */
export function domainSearchWords(domain: string | null | undefined): string[] {
  if (!has(DOMAIN_FOLDERS, domain)) return [];
  return [DOMAIN_FOLDERS[domain].fr, DOMAIN_FOLDERS[domain].en, ...DOMAIN_SYNONYMS[domain]];
}

export const text = (value: unknown): string => (typeof value === "string" ? value : "");
const compact = (value: string) => fold(value).replace(/[^a-z0-9]/g, "");

const BILLING = new Set(["invoice", "quote", "credit_note", "payment_reminder"]);
const PAYROLL = new Set([
  "payslip", "employment_contract", "employment_certificate", "social_contributions", "sick_leave", "unemployment",
  "retirement", "internship_agreement", "resignation",
]);
const BY_TYPE: Readonly<Record<string, string>> = {
  cv: "personal", cover_letter: "personal", expense_report: "travel", training_certificate: "admin",
  kbis: "company", articles_of_association: "company", shareholder_minutes: "company", financial_statements: "company",
  lease: "company", professional_registration: "company", vat_return: "tax",
};
const BY_DOMAIN: Readonly<Record<string, string>> = {
  purchases: "purchases", housing: "purchases", bank: "bank", tax: "tax", work: "projects", legal: "company",
  letters: "admin", projects: "projects", creative: "projects", sport: "personal", insurance: "insurance",
  vehicle: "vehicle", travel: "travel", admin: "admin", identity: "personal", health: "personal", education: "personal",
};

/** The professional profile's folder of a document, or null. */
export function businessArea(facts: DocumentFacts, ownCompany?: string | null): string | null {
  const t = text(facts?.typeId);
  const domain = text(facts?.domain);
  if (facts?.emitted === true) return "sales";
  if (facts?.emitted === false && BILLING.has(t)) return "purchases";
  if (BILLING.has(t) || (t === "" && domain === "purchases")) {
    const own = compact(text(ownCompany));
    if (own) return compact(text(facts?.issuer)) === own ? "sales" : "purchases";
    return "invoices";
  }
  if (PAYROLL.has(t)) return "payroll";
  if (has(BY_TYPE, t)) return BY_TYPE[t];
  return has(BY_DOMAIN, domain) ? BY_DOMAIN[domain] : null;
}

export function domainLabels(domain: unknown): { labels: Labels; synonyms: readonly string[] } | null {
  return has(DOMAIN_FOLDERS, domain) ? { labels: DOMAIN_FOLDERS[domain], synonyms: DOMAIN_SYNONYMS[domain] } : null;
}

export function areaLabels(area: string | null): { labels: Labels; synonyms: readonly string[] } | null {
  return has(BUSINESS_AREA_FOLDERS, area) ? { labels: BUSINESS_AREA_FOLDERS[area], synonyms: BUSINESS_AREA_SYNONYMS[area] } : null;
}
