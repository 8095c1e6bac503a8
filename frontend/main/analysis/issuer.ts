// Who issued a document: a well-known organisation, else what the text's head says.
import type { DocumentTypeGroupId } from "./catalogueData";
import { foldText } from "./fold";
import {
  CAPITAL, COMPANY_NAME_WITH_FORM, LEGAL_FORM, cleanName, cutAfterLegalForm, followsClientLabel, looksLikePerson, mayHoldCompanyName, notInWord,
} from "./names";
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
const LETTERHEAD_LINES = 4;
const HEAD = 600;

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

/** Catalogue finds: each organisation's first match, unless it is an addressee or an e-mail domain. */
function catalogFinds(folded: string) {
  const finds: Array<{ name: string; domain: string; index: number }> = [];
  const list = organisations();
  // The same folded text the type scoring scanned: its answer is reused.
  const present = foldedPresence(folded);
  const possible = (ids: Int32Array) => ids.every((id) => present[id] === 1);
  for (const org of list) {
    if (!org.needs.some(possible)) continue;
    const m = org.re.exec(folded);
    if (!m || folded[m.index - 1] === "@" || followsClientLabel(folded, m.index)) continue;
    finds.push({ name: org.name, domain: org.domain, index: m.index });
  }
  return finds;
}

const EXCLUDED_AFTER_BODY = "(?!(?:Facture|Appel|Avis|Relevé|Devis|Attestation|Courrier|Contrat|Procès|Convocation|Objet|Votre|Invoice)(?![\\p{L}\\d_'’-]))";
const BODY_NAME = `(?:de l['’]|de la |de |du |des |d['’])?${EXCLUDED_AFTER_BODY}[${CAPITAL}][\\p{L}\\d_'’-]*`;
// With the words each pattern starts with: a head holding none is not searched.
const LOCAL_BODIES: ReadonlyArray<[RegExp, string, readonly string[]]> = [
  [new RegExp(`(R[ée]gie des [Ee]aux ${BODY_NAME})`, "gu"), "housing", ["Régie des ", "Regie des "]],
  [new RegExp(`(Garage ${BODY_NAME})`, "gu"), "vehicle", ["Garage "]],
  [new RegExp(`(Mairie ${BODY_NAME})`, "gu"), "admin", ["Mairie "]],
  [new RegExp(`(Pr[ée]fecture ${BODY_NAME})`, "gu"), "admin", ["Préfecture ", "Prefecture "]],
  [new RegExp(`(Syndic ${BODY_NAME})`, "gu"), "housing", ["Syndic "]],
];

const STREET = "\\d+(?:\\s?(?:bis|ter))?,?\\s+(?:[Rr]ue|[Aa]venue|[Bb]d|[Bb]oulevard|[Pp]lace|[Cc]hemin)";
const LABELLED_ISSUER = new RegExp(
  "(?:Employeur|Entreprise|Société|Fournisseur|Vendeur|Émetteur|Prestataire|Vendu par|Issued by|Employer|Seller|Supplier|(?:Nom du |Identifiant du )?[Cc]réancier|Raison sociale du créancier)\\s*:?\\s+" +
    `([${CAPITAL}][^\\n:;,]{2,48}?)` +
    `(?=\\s+(?:SIRET|SIREN|Salari|Client|Adresse|N°|Date|Objet|Emploi|Période|Référence|${STREET})|\\s{2}|[,;\\n]|$)`,
  "gu",
);
const afterLetter = notAfter(/\p{L}/u);
const COMPANIES = new RegExp(COMPANY_NAME_WITH_FORM, "gu");
const HOLDS_COMPANY = new RegExp(COMPANY_NAME_WITH_FORM, "u");
const WHOLE_COMPANY = new RegExp(`^${COMPANY_NAME_WITH_FORM}$`, "u");
const PERSON_WORD = `[${CAPITAL}][\\p{L}'’-]*`;
const DOCTOR = new RegExp(`(?:Dr|Docteur|Pr)\\.?\\s+(${PERSON_WORD})\\s+(${PERSON_WORD})`, "gu");
const NOT_A_SURNAME = new Set(["medecin", "generaliste", "chirurgien"]);

// Lines that address the paper to someone: what they name is never its issuer.
const ADDRESSEE_LINE =
  /(?:a l'attention|\battn\b|(?:^|\n)\s*service (?:client|clients|consommateurs|resiliation|reclamations?|abonnes|relation client)|\btsa \d|destinataire)/;

/** The name at `index` stands in an addressee block (this line or the one before). */
function isAddressee(text: string, index: number): boolean {
  const lineStart = text.lastIndexOf("\n", index - 1) + 1;
  const previousStart = lineStart > 0 ? text.lastIndexOf("\n", lineStart - 2) + 1 : lineStart;
  const lineEnd = text.indexOf("\n", index);
  const block = foldText(text.slice(previousStart, lineEnd < 0 ? text.length : lineEnd));
  return ADDRESSEE_LINE.test(block);
}

const PERSON_SENDER = new RegExp(`^\\s*(?:M\\.|Mme|Mlle|Monsieur|Madame)?\\s*[${CAPITAL}][\\p{L}'’-]+(?: [${CAPITAL}][\\p{L}'’-]+){1,2}\\s*\\n`, "u");
const PROFESSIONAL_TITLE = /^\s*(?:Dr|Docteur|Pr|Professeur|Ma[îi]tre|Me)\b/u;
const LETTER_SIGNS = /\b(?:madame, monsieur|madame,|monsieur,|objet ?:)/;

/** A letter whose first line is a private person's name: whatever organisation it names is its addressee. */
function writtenByPerson(text: string): boolean {
  const m = PERSON_SENDER.exec(text.slice(0, 120));
  if (!m || PROFESSIONAL_TITLE.test(m[0]) || !looksLikePerson(m[0].replace(/^\s*(?:M\.|Mme|Mlle|Monsieur|Madame)\s*/u, ""))) return false;
  const folded = foldText(text.slice(0, 1500));
  return LETTER_SIGNS.test(folded) && !HOLDS_COMPANY.test(m[0]);
}

// A letterhead line opening on a trade word, with lower-case words allowed ("Plomberie chauffage Dupont EURL").
const TRADE_LEAD =
  "Cabinet|Clinique|Centre|Plomberie|Boulangerie|Pâtisserie|Pharmacie|Laboratoire|Agence|Atelier|Studio|Restaurant|Hôtel|Étude|Office|Électricité|Menuiserie|Maçonnerie|Peinture|Chauffage|Transports?|Taxi|Auto-école|Institut|Association|Fondation|Résidence|Groupe|Maison|Ferme|Domaine|Librairie|Imprimerie|Traiteur|Cuisines?|Garage|Couverture|Charpente|Paysages?|Jardins?|Ambulances?|Opticien|Optique|Polyclinique|Hôpital|Centre hospitalier|EHPAD|Crèche|Syndic|Notaire|Office notarial|SCP|Entreprise|Ets|Établissements";
const TRADE_LINE = new RegExp(`^[ \\t]*((?:[A-Z]{1,3}\\s+)?(?:${TRADE_LEAD})(?: (?:[${CAPITAL}&][\\p{L}'’&.-]*|[a-zà-ÿ'’-]{2,}|d['’][\\p{L}-]+)){1,5}?(?: ${LEGAL_FORM})?)[ \\t]*(?=$|\\s[-–—|•,]|,)`, "gmu");
const TRADE_LINE_TOP = 6;

/** A trade letterhead among the first lines, or null. */
function letterheadName(head: string): { name: string; index: number } | null {
  const top = head.split("\n").slice(0, TRADE_LINE_TOP).join("\n");
  for (const m of top.matchAll(TRADE_LINE)) {
    const index = m.index + m[0].indexOf(m[1]);
    if (followsClientLabel(head, index) || isAddressee(head, index)) continue;
    const name = cleanName(trimCompanyName(m[1], head));
    if (name && name.split(" ").length >= 2) return { name, index };
  }
  return null;
}

const MONOGRAM = /^[A-Z]{1,3} (?=[A-ZÀ-Þ][a-zà-ÿ])/;
const POSTAL_CITY = /\b\d{5} ([A-ZÀ-Þ][\p{L}' -]{1,30}?)\s*(?:\n|$|cedex)/giu;

/** A company name without a glued monogram or owner's name, nor the sender's city after it. */
function trimCompanyName(name: string, head: string): string {
  let out = name.replace(MONOGRAM, (mono: string, _at: number, whole: string) => {
    const initials = whole.slice(mono.length).split(" ").map((w) => w[0]).join("");
    return [...mono.trim()].every((c) => initials.includes(c)) ? "" : mono;
  });
  // "Jean Dupont Plomberie Dupont": the owner's name before the trade word.
  const trade = new RegExp(`^(?:[${CAPITAL}][\\p{L}'’-]+ ){2}(?=(?:${TRADE_LEAD})\\b)`, "u").exec(out);
  if (trade && looksLikePerson(trade[0])) out = out.slice(trade[0].length);
  for (const m of head.matchAll(POSTAL_CITY)) {
    const city = m[1].trim();
    if (out.length > city.length + 3 && foldText(out).endsWith(" " + foldText(city))) out = out.slice(0, -city.length).trim();
  }
  return out;
}

/** The company names with their legal form in `head`, shortest forms tried when a long one is refused. */
function* companiesIn(head: string): Generator<{ name: string; index: number }> {
  if (!mayHoldCompanyName(head)) return;
  for (const m of matchesWhere(COMPANIES, head, notInWord)) {
    let name = m[0];
    let index = m.index;
    for (;;) {
      yield { name, index };
      const space = name.indexOf(" ");
      const rest = name.slice(space + 1);
      // Stop once only the legal form would remain.
      if (space < 0 || !WHOLE_COMPANY.test(rest)) break;
      index += space + 1;
      name = rest;
    }
  }
}

interface TextFind {
  issuer: Issuer;
  index: number;
  /** Named after an issuer label ("Employeur :", "Créancier :"). */
  labelled?: boolean;
}

function fromText(text: string, group: DocumentTypeGroupId | null): TextFind | null {
  const head = text.slice(0, HEAD);
  for (const [pattern, domain, starts] of LOCAL_BODIES) {
    if (!starts.some((start) => head.includes(start))) continue;
    for (const m of matchesWhere(pattern, head, notInWord)) {
      if (followsClientLabel(head, m.index) || isAddressee(head, m.index)) continue;
      const name = cleanName(m[1]);
      if (name) return { issuer: { name, domain, source: "text" }, index: m.index };
    }
  }
  const labelled = firstWhere(LABELLED_ISSUER, head, afterLetter);
  if (labelled) {
    const name = cleanName(cutAfterLegalForm(labelled[1]));
    if (name) return { issuer: { name, source: "text" }, index: labelled.index, labelled: true };
  }
  const letterhead = letterheadName(head);
  for (const company of companiesIn(head)) {
    if (letterhead && letterhead.index <= company.index) break;
    if (followsClientLabel(head, company.index) || isAddressee(head, company.index)) continue;
    const name = cleanName(trimCompanyName(company.name, head));
    if (name) return { issuer: { name, source: "text" }, index: company.index };
  }
  if (letterhead) return { issuer: { name: letterhead.name, source: "text" }, index: letterhead.index };
  if (group === "health") {
    for (const m of matchesWhere(DOCTOR, head, afterLetter)) {
      if (NOT_A_SURNAME.has(foldText(m[2]))) continue;
      return { issuer: { name: `Dr ${m[1]} ${m[2]}`, domain: "health", source: "text" }, index: m.index };
    }
  }
  return null;
}

const lineOf = (text: string, index: number) => {
  let line = 0;
  for (let i = text.indexOf("\n"); i >= 0 && i < index; i = text.indexOf("\n", i + 1)) line++;
  return line;
};

/** The organisation that issued the document; `group` is the accepted type's group or null. */
export function detectIssuer(text: string, group: DocumentTypeGroupId | null): Issuer | null {
  const folded = foldText(text);
  if (writtenByPerson(text)) return null;
  const finds = catalogFinds(folded).filter((f) => !isAddressee(folded, f.index));
  const wanted = (group && GROUP_ISSUER_DOMAINS[group]) || [];
  const preferred = finds.filter((f) => wanted.includes(f.domain));
  let catalog: { name: string; domain: string; index: number } | null = null;
  if (finds.length && !(group === "banking" && !preferred.length)) {
    const pool = (preferred.length ? preferred : finds).sort((a, b) => a.index - b.index);
    const first = pool[0];
    if (preferred.length || first.index < CATALOG_REACH) catalog = first;
  }
  const own = fromText(text, group);
  if (!catalog) return own?.issuer ?? null;
  const atCatalog = { name: catalog.name, domain: catalog.domain, source: "catalog" as const };
  if (!own) return atCatalog;
  const ownLine = lineOf(text, own.index);
  const catalogLine = lineOf(folded, catalog.index);
  const letterheadBody = preferred.length > 0 && catalogLine <= LETTERHEAD_LINES && catalogLine < ownLine;
  // The name after an issuer label is the issuer; printed in the catalogue's form when it is one.
  if (own.labelled && !letterheadBody) {
    const same = finds.find((f) => lineOf(folded, f.index) === ownLine && f.index >= folded.indexOf(":", folded.lastIndexOf("\n", f.index)));
    return same ? { name: same.name, domain: same.domain, source: "catalog" } : own.issuer;
  }
  // A letterhead above a well-known body named in the text (URSSAF on a payslip, the bank on a mandate).
  if (!own.labelled && ownLine < catalogLine && !(preferred.length && catalogLine <= LETTERHEAD_LINES)) return own.issuer;
  return atCatalog;
}
