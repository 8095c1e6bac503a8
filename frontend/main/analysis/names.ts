// Names of people and companies as documents print them, and how two names compare.
import { byFirstCharacter, notAfter } from "./scan";

/** A capital letter: A-Z, or À to Þ without ×. */
export const CAPITAL = "A-ZÀ-ÖØ-Þ";
const LETTER = "\\p{L}";

export const LEGAL_FORM = `(?:${byFirstCharacter([
  "S\\.A\\.R\\.L\\.?", "S\\.A\\.S\\.?", "SARL", "SASU", "SAS", "EURL", "SA", "SCI", "SNC", "SCOP", "SCM", "SELARL", "EIRL", "EI",
  "Ltd\\.?", "Limited", "LLC\\.?", "Inc\\.?", "GmbH",
])})(?![\\p{L}\\d])`;
/** A word of a company name: a capital, then letters, "_", "&", apostrophes, dots or hyphens. */
export const COMPANY_WORD = `[${CAPITAL}][${LETTER}_&'’.\\-]*`;
const COMPANY_LINK = `(?:${COMPANY_WORD}|&|de|du|des|et|la|le|les|d['’]${COMPANY_WORD})`;
/** 1 to 6 company words, a space and a legal form. */
export const COMPANY_NAME_WITH_FORM = `${COMPANY_WORD}(?: ${COMPANY_LINK}){0,5} ${LEGAL_FORM}`;
const SPACED_FORM = new RegExp(` ${LEGAL_FORM}`, "u");
/**
 * Whether `text` can hold a name with its legal form: searching for the form after a space costs
 * the web view's engine much less than trying a name at every capital.
 */
export const mayHoldCompanyName = (text: string) => SPACED_FORM.test(text);
/** Starts of names: not inside a word. */
export const notInWord = notAfter(/[\p{L}\d]/u);

const LEGAL_FORM_RE = new RegExp(LEGAL_FORM, "u");

/** Cuts a name after its legal form, when it has one. */
export function cutAfterLegalForm(name: string): string {
  const m = LEGAL_FORM_RE.exec(name);
  return m && m.index > 0 ? name.slice(0, m.index + m[0].length) : name;
}

const NAME_LEADS = /^(?:madame|monsieur|client|facture|devis|date|objet|total|page)(?![\p{L}\d])/iu;
const NAME_STOPS = /(?<![\p{L}\d])(?:CONTRAT|ACCORD|FACTURE|DEVIS|ATTESTATION|CONVENTION|AVENANT|Entre|Between)(?![\p{L}\d])/u;

/** A plausible organisation or party name, or "". */
export function cleanName(text: string): string {
  const name = text.replace(/\s+/g, " ").replace(/[\s.,;:–-]+$/, "").trim();
  if (name.length < 2 || name.length > 50) return "";
  if (NAME_LEADS.test(name) || NAME_STOPS.test(name)) return "";
  return name;
}

const PARTY_TAIL = /\s+(?:nom|adresse|pays|facture|devis)(?![\p{L}\d])/iu;

export function cleanPartyName(text: string): string {
  const tail = PARTY_TAIL.exec(text);
  return cleanName(cutAfterLegalForm(tail ? text.slice(0, tail.index) : text));
}

const NEXT_LABEL = /\s+[\p{L}'’()]+\s*:/u;

/** The first line of `s`, up to the next label on that line. */
export function firstSegment(s: string): string {
  const line = s.split("\n", 1)[0];
  const next = NEXT_LABEL.exec(line);
  return next ? line.slice(0, next.index) : line;
}

const PERSON_WORD = "[A-ZÀ-ÖØ-Ý][\\p{L}'’-]*";
const PARTICLE = "(?:de|du|des|le|la|van|von|di|da)\\s+";
const LEADING_NAME = new RegExp(`^${PERSON_WORD}(?:\\s+(?:${PARTICLE})?${PERSON_WORD}){0,3}`, "u");
const NAME_WORD = new RegExp(`(?:${PARTICLE})?${PERSON_WORD}`, "gu");

/** 1 to 4 capitalised words at the start of `s`, or null. */
export function leadingName(s: string): string | null {
  const m = LEADING_NAME.exec(s);
  if (!m) return null;
  const words = m[0].match(NAME_WORD) ?? [];
  const after = s.slice(m[0].length);
  // A last word glued to a sign is another field's ("N°", "P<UTO…" on the excerpt's one line).
  if (after && !/^[\s,;.:)!?]/u.test(after)) {
    words.pop();
    if (!words.length) return null;
  }
  // "Jean Pierre Martin de la Tour": the family name runs on, so its first word is not a name.
  if (words.length >= 3 && /^\s+(?:de |du |des |d['’])/.test(after)) words.pop();
  return words.map((w) => w.replace(/\s+/g, " ")).join(" ");
}

// Names and their words come back from document to document: their folds are kept (a bounded set).
const folds = new Map<string, string>();
function fold(s: string): string {
  let folded = folds.get(s);
  if (folded === undefined) {
    folded = s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
    if (folds.size >= 4096) folds.clear();
    folds.set(s, folded);
  }
  return folded;
}

const PERSON_STOP_WORDS = new Set([
  "prenom", "prenoms", "nom", "designation", "logement", "introduction", "depuis", "locataire",
  "bailleur", "classe", "categorie", "contrat", "infirmiere", "infirmier", "medecin", "remplacante",
  "remplacant", "preneurs", "preneur", "emprunteur", "compte", "montant", "periode", "objet", "formule",
  "offre", "service", "patient", "patiente", "beneficiaires", "beneficiaire", "immeuble", "grade",
  "montants", "revenus", "activite", "cotisations", "regime", "effectif", "coupon", "responsable",
  "valeur", "solde", "total",
  // Civilities start another person's name (the excerpt runs one field into the next).
  "monsieur", "madame", "mademoiselle", "mme", "mlle", "mr", "mrs", "ms", "dr", "docteur", "maitre",
]);
const PERSON_TAIL_WORDS = new Set([
  "session", "date", "ne", "nee", "adresse", "client", "objet", "page", "numero", "emploi", "matricule",
  "ecole", "universite", "promotion", "annee", "specialite", "mention", "nationalite", "sexe", "taille",
  "domicile", "signature", "periode", "montant", "reference", "born", "address", "nationality",
  "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche",
  "janvier", "fevrier", "mars", "avril", "mai", "juin", "juillet", "aout", "septembre", "octobre",
  "novembre", "decembre",
]);
const CIVILITY = /^(?:M\.|Mme|Mlle|Mrs\.?|Mr\.?|Ms\.?|Monsieur|Madame|Mademoiselle)\s+/;

/** A person's name without civility, labels or trailing words, or "". */
export function cleanPersonName(s: string): string {
  const text = s.replace(/\s+/g, " ").replace(/[,;.]+$/, "").replace(CIVILITY, "").trim();
  if (!text) return "";
  const words = text.split(" ");
  const key = (w: string) => fold(w).replace(/[^a-z]/g, "");
  if (PERSON_STOP_WORDS.has(key(words[0]))) return "";
  const cut = words.findIndex((w, i) => i > 0 && (PERSON_STOP_WORDS.has(key(w)) || PERSON_TAIL_WORDS.has(key(w))));
  const kept = cut > 0 ? words.slice(0, cut) : words;
  while (kept.length > 1 && PERSON_TAIL_WORDS.has(key(kept[kept.length - 1]))) kept.pop();
  return kept.join(" ");
}

/** Lower-case tokens of a name, accents removed, at least 2 characters. */
export function nameTokens(name: string): string[] {
  return fold(name).split(/[^a-z0-9]+/).filter((t) => t.length >= 2);
}

export function nameKey(name: string): string {
  return [...new Set(nameTokens(name))].sort().join(" ");
}

/** Same person or company: equal token sets, or one set of 2+ tokens inside the other. */
export function namesMatch(a: string | null | undefined, b: string | null | undefined): boolean {
  if (!a || !b) return false;
  const keyA = nameKey(a);
  const keyB = nameKey(b);
  if (!keyA || !keyB) return false;
  if (keyA === keyB) return true;
  const setA = new Set(keyA.split(" "));
  const setB = new Set(keyB.split(" "));
  const [small, large] = setA.size <= setB.size ? [setA, setB] : [setB, setA];
  if (small.size < 2) return false;
  for (const token of small) if (!large.has(token)) return false;
  return true;
}

const COMPANY_MARKS = /(?<![\p{L}\d])(?:sarl|sas|sasu|eurl|sa|sci|snc|scop|selarl|ei|eirl|ltd|limited|llc|inc|gmbh|association|asso)(?![\p{L}\d])/u;
const TRADE_WORDS = new RegExp(
  "\\b(?:plomberie|garage|cabinet|agence|boulangerie|pharmacie|studio|atelier|chauffage|electricite|" +
    "menuiserie|transport|transports|restaurant|hotel|clinique|laboratoire|ecole|mairie|banque|assurance|" +
    "assurances|mutuelle|societe|groupe|service|services|boutique|magasin|librairie|syndic|immobilier|" +
    "cuisine|cuisines|batiment|renovation|traiteur|imprimerie)\\b",
);

/** 2 to 4 name tokens, no legal form and no trade word. */
export function looksLikePerson(name: string): boolean {
  const tokens = nameTokens(name);
  if (tokens.length < 2 || tokens.length > 4) return false;
  if (COMPANY_MARKS.test(name.toLowerCase())) return false;
  return !TRADE_WORDS.test(tokens.join(" "));
}

const CLIENT_LABEL =
  /(?:client|bill to|billed to|invoice to|facture a|facturee? a|destinataire|adresse a|ship to|livre a|customer|acquereurs?|locataire|preneur)\s*:?\s*$/;

/** The find at `index` of the folded text is the addressee's name rather than the issuer's. */
export function clientLabelBefore(folded: string, index: number): boolean {
  return CLIENT_LABEL.test(folded.slice(Math.max(0, index - 25), index));
}
