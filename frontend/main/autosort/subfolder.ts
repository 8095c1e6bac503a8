// Which folder of a client's tree fits a document's type: keywords of the type and its group
// scored against folder names, year folders under the chosen one, the folders most other
// clients have, and the type's own label as the last resort. Pure: the trees are passed in.
import type { Language } from "../../appShell";
import { DOCUMENT_TYPE_GROUPS, type DocumentTypeGroupId } from "../analysis/catalogueData";
import type { DocumentAnalysis } from "../analysis/analyze";
import { foldText } from "../analysis/fold";

export type SubfolderBy = "group" | "type" | "none";
export type DocumentType = NonNullable<DocumentAnalysis["type"]>;

/** A subfolder of the client folder, as its segments; `create` when it does not exist yet. */
export interface SubfolderChoice {
  segments: string[];
  create: boolean;
}

// Words (already folded) that name a group's or a type's folder.
const GROUP_WORDS: Readonly<Record<string, readonly string[]>> = {
  identity: ["identite", "papiers", "etat civil", "famille", "cni", "passeport", "identity", "id"],
  banking: ["banque", "bancaire", "releves", "compte", "epargne", "patrimoine", "placements", "bank", "banking"],
  tax: ["impots", "impot", "fiscal", "fiscalite", "taxe", "tax", "taxes"],
  employment: ["travail", "emploi", "paie", "salaire", "revenus", "social", "work", "payroll"],
  billing: ["factures", "facture", "facturation", "achats", "depenses", "devis", "invoices", "billing"],
  legal: ["juridique", "contrats", "contrat", "legal", "actes", "notaire"],
  insurance: ["assurance", "assurances", "prevoyance", "insurance"],
  health: ["sante", "medical", "mutuelle", "health"],
  property: ["immobilier", "logement", "bien", "biens", "propriete", "property", "housing"],
  vehicle: ["vehicule", "voiture", "auto", "vehicle", "car"],
  education: ["etudes", "scolarite", "diplomes", "formation", "education"],
  travel: ["voyages", "voyage", "deplacements", "travel"],
  admin: ["administratif", "administration", "admin", "courriers"],
  business: ["entreprise", "societe", "activite", "projets", "business", "company"],
  utilities: ["energie", "logement", "abonnements", "charges", "utilities"],
};

const TYPE_WORDS: Readonly<Record<string, readonly string[]>> = {
  identity_card: ["identite", "cni", "carte d identite"],
  passport: ["passeport", "passport"],
  driving_licence: ["permis"],
  birth_certificate: ["naissance", "etat civil"],
  marriage_certificate: ["mariage", "etat civil"],
  family_record_book: ["livret de famille", "etat civil", "famille"],
  rib: ["rib", "banque"],
  bank_statement: ["releves", "releve"],
  tax_notice: ["avis d impot", "impots"],
  tax_return: ["declaration", "impots"],
  property_tax: ["taxe fonciere", "impots"],
  payslip: ["paie", "bulletins", "salaire"],
  invoice: ["factures", "facture"],
  quote: ["devis"],
  contract: ["contrats", "contrat"],
  insurance_policy: ["contrats", "assurance"],
  life_insurance_statement: ["assurance vie", "placements"],
  loan_agreement: ["pret", "credit", "emprunt"],
  investor_profile: ["profil investisseur", "conformite", "kyc"],
  kyc: ["conformite", "kyc", "connaissance client"],
  advisory_engagement: ["lettre de mission", "mission", "conformite"],
  lease: ["bail", "location", "logement"],
};

export function groupOf(id: DocumentTypeGroupId) {
  return DOCUMENT_TYPE_GROUPS.find((g) => g.id === id);
}

/** Folded, leading numbering dropped, other punctuation runs as one space. */
export function normalizeFolderName(name: string): string {
  return foldText(name)
    .replace(/^[\d\s._-]+/, "")
    .replace(/[^a-z0-9]+/g, " ")
    .trim();
}

const withoutPlural = (text: string) => text.replace(/s\b/g, "");

export interface Keyword {
  word: string;
  weight: number;
}

/** The keywords of a type, each with the weight of where it comes from. */
export function typeKeywords(type: DocumentType | null): Keyword[] {
  if (!type) return [];
  const group = groupOf(type.group);
  const raw: [string, number][] = [
    [type.fr, 5],
    [type.en, 5],
    ...(TYPE_WORDS[type.id] ?? []).map((w): [string, number] => [w, 4]),
    ...(group ? [group.fr, group.en] : []).map((w): [string, number] => [w, 3]),
    ...(GROUP_WORDS[type.group] ?? []).map((w): [string, number] => [w, 2]),
  ];
  return raw.map(([w, weight]) => ({ word: normalizeFolderName(w), weight })).filter((k) => k.word.length >= 2);
}

function matches(name: string, keyword: string): boolean {
  if (name === keyword || withoutPlural(name) === withoutPlural(keyword)) return true;
  if (name.startsWith(`${keyword} `) || name.endsWith(` ${keyword}`) || name.includes(` ${keyword} `)) return true;
  if (keyword.length < 5) return false;
  const bare = withoutPlural(keyword);
  return name.split(" ").some((w) => withoutPlural(w) === bare);
}

/** The highest weight among the keywords the folder name matches; 0 when none. */
export function scoreFolderName(name: string, keywords: readonly Keyword[]): number {
  const normalized = normalizeFolderName(name);
  if (!normalized) return 0;
  let best = 0;
  for (const k of keywords) if (k.weight > best && matches(normalized, k.word)) best = k.weight;
  return best;
}

/** A folder named as a year ("2024", "2024 - impôts"). */
export function isYearName(name: string): boolean {
  return /^\s*(?:19|20)\d{2}\b/.test(name);
}

const segmentsOf = (path: string) => path.split("/").filter((s) => s !== "");

/** The best folder of the list for the keywords: its own name weighs ten times its ancestors'. */
export function bestFolder(paths: readonly string[], keywords: readonly Keyword[]): string | null {
  let best: { path: string; value: number; depth: number } | null = null;
  for (const path of paths) {
    const segments = segmentsOf(path);
    const last = segments[segments.length - 1];
    if (!last || isYearName(last)) continue;
    const own = scoreFolderName(last, keywords);
    if (own <= 0) continue;
    const value = 10 * own + segments.slice(0, -1).reduce((sum, s) => sum + scoreFolderName(s, keywords), 0);
    if (!best || value > best.value || (value === best.value && segments.length > best.depth)) {
      best = { path, value, depth: segments.length };
    }
  }
  return best?.path ?? null;
}

/** The direct subfolders of `path` in a tree. */
function childrenOf(tree: readonly string[], path: string): string[] {
  const prefix = path ? `${path}/` : "";
  return tree.filter((p) => p.startsWith(prefix) && !p.slice(prefix.length).includes("/") && p.length > prefix.length);
}

const lastSegment = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/**
 * The folders that most other clients have, by normalised path without year folders: in at
 * least half of the trees looked at and in two of them, when two trees hold anything.
 */
function commonFolders(others: readonly (readonly string[])[]): string[] {
  if (others.filter((t) => t.length > 0).length < 2) return [];
  const needed = Math.max(2, Math.ceil(others.length / 2));
  const counts = new Map<string, { path: string; trees: number }>();
  for (const tree of others) {
    const seen = new Set<string>();
    for (const path of tree) {
      const kept = segmentsOf(path).filter((s) => !isYearName(s));
      if (kept.length === 0) continue;
      const key = kept.map(normalizeFolderName).join("/");
      if (seen.has(key)) continue;
      seen.add(key);
      const found = counts.get(key);
      if (found) found.trees++;
      else counts.set(key, { path: kept.join("/"), trees: 1 });
    }
  }
  return [...counts.values()].filter((c) => c.trees >= needed).map((c) => c.path);
}

/**
 * The subfolder of the client's own tree that fits the type (with the document's year below it
 * when the folder holds year folders), else the one most other clients have, to create.
 */
export function chooseSubfolder(
  tree: readonly string[],
  otherTrees: readonly (readonly string[])[],
  type: DocumentType | null,
  date: string | null,
): SubfolderChoice | null {
  const keywords = typeKeywords(type);
  if (keywords.length === 0) return null;
  const own = bestFolder(tree, keywords);
  if (own) {
    const segments = segmentsOf(own);
    const years = childrenOf(tree, own).filter((p) => isYearName(lastSegment(p)));
    const year = date && /^\d{4}/.test(date) ? date.slice(0, 4) : null;
    if (!year || years.length === 0) return { segments, create: false };
    const existing = years.find((p) => lastSegment(p).trim().startsWith(year));
    return existing ? { segments: segmentsOf(existing), create: false } : { segments: [...segments, year], create: true };
  }
  const common = bestFolder(commonFolders(otherTrees), keywords);
  return common ? { segments: segmentsOf(common), create: true } : null;
}

const foldTrim = (text: string) => foldText(text).trim();
const foldBare = (text: string) => foldText(text).replace(/^[\d\s._-]+/, "").trim();

/** The folder named after the type or its group: an existing direct subfolder, else the label. */
export function typeFolder(
  tree: readonly string[],
  type: DocumentType | null,
  subfolderBy: SubfolderBy,
  language: Language,
): SubfolderChoice | null {
  if (subfolderBy === "none" || !type) return null;
  const group = groupOf(type.group);
  const typeNames = [type.fr, type.en];
  const groupNames = group ? [group.fr, group.en] : [];
  const wanted = (subfolderBy === "type" ? [...typeNames, ...groupNames] : [...groupNames, ...typeNames]).map(foldTrim);
  const direct = childrenOf(tree, "").filter((name) => !isYearName(name));
  for (const w of wanted) {
    const found = direct.find((name) => foldTrim(name) === w);
    if (found) return { segments: [found], create: false };
  }
  for (const w of wanted) {
    const found = direct.find((name) => {
      const bare = foldBare(name);
      return bare.length >= 4 && (bare === w || bare.startsWith(`${w} `) || w.startsWith(`${bare} `));
    });
    if (found) return { segments: [found], create: false };
  }
  const label = subfolderBy === "type" ? type[language] : (group?.[language] ?? type[language]);
  return { segments: [label], create: true };
}
