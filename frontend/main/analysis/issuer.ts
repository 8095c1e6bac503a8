// Who issued a document: a well-known organisation, else what the text's head says. The excerpt
// is one line: what comes first, and what follows an addressee's label, tell the issuer apart.
import type { DocumentTypeGroupId } from "./catalogueData";
import { foldText } from "./fold";
import { type HeadName, companyNames, headTokens, organisationNames } from "./headNames";
import { CAPITAL, cleanName, clientLabelBefore, cutAfterLegalForm, looksLikePerson } from "./names";
import { firstWhere, matchesWhere, notAfter } from "./scan";
import { ORGANISATIONS } from "./organisations";
import { foldedAlternativeIds, foldedPresence } from "./foldedRuns";

export interface Issuer {
  name: string;
  domain?: string;
  source: "catalog" | "text";
}

export const GROUP_ISSUER_DOMAINS: Partial<Record<DocumentTypeGroupId, readonly string[]>> = {
  banking: ["bank"],
  utilities: ["housing"],
  insurance: ["insurance", "health"],
  health: ["health"],
  tax: ["tax"],
  travel: ["travel"],
};

const CATALOG_REACH = 440;
const HEAD = 600;
// A trade letterhead opens the paper: its name starts within this reach.
const TRADE_REACH = 200;

interface CompiledOrganisation {
  name: string;
  domain: string;
  re: RegExp;
  /** Plain runs of each alternative; a text holding none of the lists cannot match. */
  needs: Int32Array[];
}

let compiledOrganisations: CompiledOrganisation[] | null = null;
function organisations() {
  compiledOrganisations ??= ORGANISATIONS.map((o) => ({
    name: o.name, domain: o.domain, re: new RegExp(o.pattern), needs: foldedAlternativeIds(o.pattern),
  }));
  return compiledOrganisations;
}

interface CatalogFind {
  name: string;
  domain: string;
  index: number;
}

/** Catalogue finds: each organisation's first match, unless it is an addressee or an e-mail domain. */
function catalogFinds(folded: string, addressee: (index: number) => boolean): CatalogFind[] {
  const finds: CatalogFind[] = [];
  // The same folded text the type scoring scanned: its answer is reused.
  const present = foldedPresence(folded);
  const possible = (ids: Int32Array) => ids.every((id) => present[id] === 1);
  for (const org of organisations()) {
    if (!org.needs.some(possible)) continue;
    const m = org.re.exec(folded);
    if (!m || folded[m.index - 1] === "@" || addressee(m.index)) continue;
    finds.push({ name: org.name, domain: org.domain, index: m.index });
  }
  return finds;
}

// What follows these labels names whom the paper is sent to, up to the town of that address.
const ADDRESSEE_LABEL = /\b(?:a l'attention d(?:e|u|es)|a l'att\.|attn|destinataire|adresse(?:e)? a)\b/g;
const ADDRESSEE_REACH = 90;
const POSTCODE = /\b\d{5}\b/g;

/** Where addressee blocks lie in the folded head: [start, end) after each addressee label. */
function addresseeBlocks(folded: string): Array<[number, number]> {
  const blocks: Array<[number, number]> = [];
  const head = folded.slice(0, HEAD);
  // Every label holds one of these: most heads hold none, and the pattern is not tried.
  if (!head.includes("att") && !head.includes("destinataire") && !head.includes("adresse")) return blocks;
  for (const m of head.matchAll(ADDRESSEE_LABEL)) {
    const start = m.index + m[0].length;
    POSTCODE.lastIndex = start;
    const code = POSTCODE.exec(folded);
    const end = code && code.index < start + ADDRESSEE_REACH ? code.index : start + ADDRESSEE_REACH;
    blocks.push([start, end]);
  }
  return blocks;
}

// A letter a person writes to a customer service: its service and reply address name the addressee.
const SERVICE_BLOCK = /\b(?:service (?:client|clients|consommateurs|resiliation|reclamations?|abonnes|adherents|relation client)|tsa \d)/g;
const SERVICE_REACH = 60;
const LETTER_SIGNS = /\b(?:madame, monsieur|madame,|monsieur,|objet ?:)/;
const FIRST_PERSON = /\b(?:je|j'|mon|ma|mes|moi)\b/g;
// The pattern is tried only on texts holding one of its words.
const hasLetterSigns = (folded: string) =>
  (folded.includes("madame") || folded.includes("monsieur") || folded.includes("objet")) && LETTER_SIGNS.test(folded);
const PLURAL_PERSON = /\b(?:nous|notre|nos)\b/g;
const POLITE_FORMULAS = /\bje vous prie\b|\bje vous (?:remercie|prions)\b/g;

/** A letter written in the first person: "je", "mon", "ma" more often than "nous", "notre". */
function firstPersonLetter(folded: string): boolean {
  if (!hasLetterSigns(folded)) return false;
  const plain = folded.replace(POLITE_FORMULAS, "");
  const singular = plain.match(FIRST_PERSON)?.length ?? 0;
  const plural = plain.match(PLURAL_PERSON)?.length ?? 0;
  return singular >= 2 && singular > plural;
}

// The address may open on a complement before its number: "Résidence Les Tilleuls, bâtiment C 18 avenue …".
const ADDRESS_COMPLEMENT = "(?:(?:Résidence|Bâtiment|Bât\\.|Appartement|Appt|Escalier|Lieu-dit|Hameau|Chez)\\b\\D{0,40})?";
const PERSON_SENDER = new RegExp(`^(?:M\\.|Mme|Mlle|Monsieur|Madame)?\\s*([${CAPITAL}][\\p{L}'’-]+(?: [${CAPITAL}][\\p{L}'’-]+){1,2})(?:,|\\s)+${ADDRESS_COMPLEMENT}\\d`, "u");
// A couple writing: "M. et Mme Lefort", "Monsieur et Madame Roux".
const COUPLE_SENDER = new RegExp(`^(?:M\\.|Monsieur|Mme|Madame) (?:et|ou|&) (?:Mme|Madame|M\\.|Monsieur) [${CAPITAL}][\\p{L}'’-]+(?: [${CAPITAL}][\\p{L}'’-]+)?(?:,|\\s)+\\d`, "u");
const PROFESSIONAL_TITLE = /^(?:Dr|Docteur|Pr|Professeur|Ma[îi]tre|Me)\b/u;
const COMPANY_MARK = /\b(?:SARL|SAS|SASU|EURL|SA|SCI|SNC|Ltd|GmbH)\b/u;

/** A letter opening on a private person's name and address: whatever organisation it names is its addressee. */
function writtenByPerson(text: string, folded: string): boolean {
  if (COUPLE_SENDER.test(text.slice(0, 120))) return hasLetterSigns(folded.slice(0, 1500));
  const m = PERSON_SENDER.exec(text.slice(0, 120));
  if (!m || PROFESSIONAL_TITLE.test(m[0]) || COMPANY_MARK.test(m[1]) || !looksLikePerson(m[1])) return false;
  return hasLetterSigns(folded.slice(0, 1500));
}

const STREET = "\\d+(?:\\s?(?:bis|ter))?,?\\s+(?:[Rr]ue|[Aa]venue|[Bb]d|[Bb]oulevard|[Pp]lace|[Cc]hemin)";
const LABELLED_ISSUER = new RegExp(
  "(?:Employeur|Entreprise|Société|Fournisseur|Vendeur|Émetteur|Prestataire|Vendu par|Issued by|Employer|Seller|Supplier|(?:Nom du |Identifiant du )?[Cc]réancier|Raison sociale du créancier)\\s*:?\\s+" +
    `([${CAPITAL}][^:;,]{2,48}?)` +
    `(?=\\s+(?:SIRET|SIREN|Salari|Client|Adresse|N°|Date|Objet|Emploi|Période|Référence|Identifiant|ICS|Votre|Tél|IBAN|BIC|Débiteur|Mandat|Nom|Prénom|Banque|Titulaire|Montant|Code|Courriel|E-mail|Siège|${STREET})|\\s{2}|[,;]|$)`,
  "gu",
);
const afterLetter = notAfter(/\p{L}/u);
const PERSON_WORD = `[${CAPITAL}][\\p{L}'’-]*`;
const DOCTOR = new RegExp(`(?:Dr|Docteur|Pr)\\.?\\s+(${PERSON_WORD})\\s+(${PERSON_WORD})`, "gu");
const NOT_A_SURNAME = new Set(["medecin", "generaliste", "chirurgien"]);

const MONOGRAM = /^[A-Z]{1,3} (?=[A-ZÀ-Þ][a-zà-ÿ])/;
const TRADE_START = /^(?:[A-ZÀ-Þ][\p{L}'’-]+ ){2}(?=(?:Plomberie|Menuiserie|Électricité|Electricite|Garage|Boulangerie|Peinture|Maçonnerie|Chauffage|Transports?|Traiteur|Atelier|Studio|Cabinet)\b)/u;

/** A company name without a glued monogram ("MG Menuiserie Girard") or its owner's name before it. */
function trimCompanyName(name: string): string {
  let out = name.replace(MONOGRAM, (mono: string, _at: number, whole: string) => {
    const initials = whole.slice(mono.length).split(" ").map((w) => w[0]).join("");
    return [...mono.trim()].every((c) => initials.includes(c)) ? "" : mono;
  });
  // "Jean Dupont Plomberie Dupont SARL": the owner's name before the trade word.
  const owner = TRADE_START.exec(out);
  if (owner && looksLikePerson(owner[0])) out = out.slice(owner[0].length);
  return out;
}

interface TextFind {
  issuer: Issuer;
  index: number;
  /** Where the name ends in the text. */
  end: number;
  /** Named after an issuer label ("Employeur :", "Créancier :"). */
  labelled?: boolean;
  /** A body or a trade letterhead, not merely a company named somewhere. */
  letterhead?: boolean;
}

const TOWN = /\b\d{5} (\p{Lu}[\p{L}'’-]+)/gu;
// The paper opening on a name set apart by a dash: "Rent A Car — Agence de Montpellier".
const OPENING_NAME = new RegExp(`^((?:[${CAPITAL}][\\p{L}&'’.-]*)(?: (?:[${CAPITAL}][\\p{L}&'’.-]*|&|de|du|des|d['’]\\p{L}+)){0,3}) [—–|-] `, "u");
// Words of a paper's title: an opening title is no letterhead ("VISA Type C — …").
const TITLE_WORD = /\b(?:facture|devis|avoir|releve|bulletin|attestation|certificat|contrat|republique|avis|madame|monsieur|objet|visa|passeport|billet|e-billet|ticket|recu|carte|permis|titre|extrait|acte|ordonnance|quittance|note|bon|offre|convocation|declaration|confirmation|e-ticket)\b/;

/** The head's own names of its issuer, the first in the text first. */
function fromText(text: string, folded: string, group: DocumentTypeGroupId | null, addressee: (index: number) => boolean): TextFind[] {
  const head = text.slice(0, HEAD);
  const finds: TextFind[] = [];
  // The sender's town, printed after the name too ("Cabinet Leroy Conseil Tours … 37000 Tours").
  const towns = new Set([...head.matchAll(TOWN)].map((m) => foldText(m[1])));
  const keep = (found: HeadName, extra: Partial<TextFind>) => {
    if (addressee(found.index)) return;
    const words = found.name.split(" ");
    const [before, last] = words.slice(-2).map(foldText);
    const townAfter = words.length > 2 && towns.has(last) && !/^(?:de|du|des|d'.*|la|le|les|sur|en)$/.test(before);
    const trimmed = townAfter ? words.slice(0, -1).join(" ") : found.name;
    const name = cleanName(trimmed);
    const issuer: Issuer = found.domain ? { name, domain: found.domain, source: "text" } : { name, source: "text" };
    if (name) finds.push({ issuer, index: found.index, end: found.index + found.name.length, ...extra });
  };
  const labelled = firstWhere(LABELLED_ISSUER, head, afterLetter);
  if (labelled) keep({ name: cutAfterLegalForm(labelled[1]), index: labelled.index }, { labelled: true, end: labelled.index + labelled[0].length });
  // The folded text keeps the places of the text's characters unless it holds a ligature ("œ").
  const tokens = headTokens(head, folded.length === text.length ? folded.slice(0, head.length) : foldText(head));
  // At one place: a company with its legal form, else a body or trade, else the name before a dash.
  for (const found of companyNames(head, tokens)) keep({ ...found, name: trimCompanyName(found.name) }, {});
  for (const found of organisationNames(head, tokens, TRADE_REACH)) keep(found, { letterhead: true });
  const opening = OPENING_NAME.exec(head);
  if (opening && !TITLE_WORD.test(foldText(opening[1]))) keep({ name: opening[1], index: 0 }, { letterhead: true });
  if (group === "health") {
    for (const m of matchesWhere(DOCTOR, head, afterLetter)) {
      if (NOT_A_SURNAME.has(foldText(m[2])) || addressee(m.index)) continue;
      finds.push({ issuer: { name: `Dr ${m[1]} ${m[2]}`, domain: "health", source: "text" }, index: m.index, end: m.index + m[0].length });
      break;
    }
  }
  return finds.sort((a, b) => a.index - b.index);
}

// Bodies named on other bodies' employment papers (contributions, pensions, insurance): a
// payslip's employer issued it even when one of these is named before.
const EMPLOYMENT_ISSUERS = new Set(["Randstad", "Adecco", "Manpower", "Synergie", "Crit", "France Travail"]);

/** The organisation that issued the document; `group` is the accepted type's group or null. */
export function detectIssuer(text: string, group: DocumentTypeGroupId | null): Issuer | null {
  const folded = foldText(text);
  if (writtenByPerson(text, folded)) return null;
  const blocks = addresseeBlocks(folded);
  if (firstPersonLetter(folded)) {
    for (const m of folded.slice(0, HEAD).matchAll(SERVICE_BLOCK)) blocks.push([Math.max(0, m.index - SERVICE_REACH), m.index + SERVICE_REACH]);
  }
  const addressee = (index: number) => clientLabelBefore(folded, index) || blocks.some(([start, end]) => index >= start && index < end);
  const finds = catalogFinds(folded, addressee);
  const wanted = (group && GROUP_ISSUER_DOMAINS[group]) || [];
  const preferred = finds.filter((f) => wanted.includes(f.domain));
  let catalog: CatalogFind | null = null;
  if (finds.length) {
    const first = (preferred.length ? preferred : finds).reduce((a, b) => (b.index < a.index ? b : a));
    // On a bank paper a body of another kind is a payee, unless its name opens the paper (an insurer's savings statement).
    if (preferred.length || (group === "banking" ? !/[a-z]/.test(folded.slice(0, first.index)) : first.index < CATALOG_REACH)) catalog = first;
  }
  const insideOf = (own: TextFind) => finds.find((f) => f.index >= own.index && f.index < own.end);
  // On an employment paper a contribution body's own name is not its employer's.
  const own = fromText(text, folded, group, addressee).find((o) => {
    const inside = insideOf(o);
    return !(group === "employment" && inside && !EMPLOYMENT_ISSUERS.has(inside.name));
  });
  if (!catalog) return own?.issuer ?? null;
  const atCatalog: Issuer = { name: catalog.name, domain: catalog.domain, source: "catalog" };
  if (!own) return atCatalog;
  // A catalogue name inside the name the text gives is printed in the catalogue's form ("Nom du créancier : Free Mobile").
  const inside = insideOf(own);
  const ownIssuer: Issuer = inside ? { name: inside.name, domain: inside.domain, source: "catalog" } : own.issuer;
  if (inside === catalog) return atCatalog;
  if (group === "employment" && !EMPLOYMENT_ISSUERS.has(catalog.name)) return ownIssuer;
  // What the paper names first issued it; a well-known body of the domain the paper's type wants
  // yields only to a letterhead or a labelled issuer before it.
  if (own.index < catalog.index && (!preferred.includes(catalog) || own.labelled || own.letterhead)) return ownIssuer;
  return atCatalog;
}
