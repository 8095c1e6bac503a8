// Who issued a document: a well-known organisation, else what the text's head says.
import type { DocumentTypeGroupId } from "./catalogueData";
import { foldText } from "./fold";
import { CAPITAL, COMPANY_NAME_WITH_FORM, cleanName, cutAfterLegalForm, followsClientLabel, notInWord } from "./names";
import { firstWhere, matchesWhere, notAfter } from "./scan";
import { ORGANISATIONS } from "./organisations";
import { RunMatcher, RunRegistry } from "./prefilter";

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

interface CompiledOrganisation {
  name: string;
  domain: string;
  re: RegExp;
  /** Plain runs of each alternative; a text holding none of the lists cannot match. */
  needs: Int32Array[];
}

let compiledOrganisations: { list: CompiledOrganisation[]; matcher: RunMatcher } | null = null;
function organisations() {
  if (!compiledOrganisations) {
    const registry = new RunRegistry();
    const list = ORGANISATIONS.map((o) => ({
      name: o.name, domain: o.domain, re: new RegExp(o.pattern), needs: registry.addAlternatives(o.pattern),
    }));
    compiledOrganisations = { list, matcher: new RunMatcher(registry.runs) };
  }
  return compiledOrganisations;
}

/** Catalogue finds: each organisation's first match, unless it is an addressee or an e-mail domain. */
function catalogFinds(folded: string) {
  const finds: Array<{ name: string; domain: string; index: number }> = [];
  const { list, matcher } = organisations();
  const present = matcher.scan(folded).presence();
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
const LOCAL_BODIES: ReadonlyArray<[RegExp, string]> = [
  [new RegExp(`(R[ée]gie des [Ee]aux ${BODY_NAME})`, "gu"), "housing"],
  [new RegExp(`(Garage ${BODY_NAME})`, "gu"), "vehicle"],
  [new RegExp(`(Mairie ${BODY_NAME})`, "gu"), "admin"],
  [new RegExp(`(Pr[ée]fecture ${BODY_NAME})`, "gu"), "admin"],
  [new RegExp(`(Syndic ${BODY_NAME})`, "gu"), "housing"],
];

const STREET = "\\d+(?:\\s?(?:bis|ter))?,?\\s+(?:[Rr]ue|[Aa]venue|[Bb]d|[Bb]oulevard|[Pp]lace|[Cc]hemin)";
const LABELLED_ISSUER = new RegExp(
  "(?:Employeur|Entreprise|Société|Fournisseur|Vendeur|Émetteur|Prestataire|Vendu par|Issued by|Employer|Seller|Supplier)\\s*:?\\s+" +
    `([${CAPITAL}][^\\n:;,]{2,48}?)` +
    `(?=\\s+(?:SIRET|SIREN|Salari|Client|Adresse|N°|Date|Objet|Emploi|Période|Référence|${STREET})|\\s{2}|[,;\\n]|$)`,
  "gu",
);
const afterLetter = notAfter(/\p{L}/u);
const COMPANIES = new RegExp(COMPANY_NAME_WITH_FORM, "gu");
const WHOLE_COMPANY = new RegExp(`^${COMPANY_NAME_WITH_FORM}$`, "u");
const PERSON_WORD = `[${CAPITAL}][\\p{L}'’-]*`;
const DOCTOR = new RegExp(`(?:Dr|Docteur|Pr)\\.?\\s+(${PERSON_WORD})\\s+(${PERSON_WORD})`, "gu");
const NOT_A_SURNAME = new Set(["medecin", "generaliste", "chirurgien"]);

/** The company names with their legal form in `head`, shortest forms tried when a long one is refused. */
function* companiesIn(head: string): Generator<{ name: string; index: number }> {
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

function fromText(text: string, group: DocumentTypeGroupId | null): Issuer | null {
  const head = text.slice(0, HEAD);
  for (const [pattern, domain] of LOCAL_BODIES) {
    for (const m of matchesWhere(pattern, head, notInWord)) {
      if (followsClientLabel(head, m.index)) continue;
      const name = cleanName(m[1]);
      if (name) return { name, domain, source: "text" };
    }
  }
  const labelled = firstWhere(LABELLED_ISSUER, head, afterLetter);
  if (labelled) {
    const name = cleanName(cutAfterLegalForm(labelled[1]));
    if (name) return { name, source: "text" };
  }
  for (const company of companiesIn(head)) {
    if (followsClientLabel(head, company.index)) continue;
    const name = cleanName(company.name);
    if (name) return { name, source: "text" };
  }
  if (group === "health") {
    for (const m of matchesWhere(DOCTOR, head, afterLetter)) {
      if (NOT_A_SURNAME.has(foldText(m[2]))) continue;
      return { name: `Dr ${m[1]} ${m[2]}`, domain: "health", source: "text" };
    }
  }
  return null;
}

/** The organisation that issued the document; `group` is the accepted type's group or null. */
export function detectIssuer(text: string, group: DocumentTypeGroupId | null): Issuer | null {
  const finds = catalogFinds(foldText(text));
  const wanted = (group && GROUP_ISSUER_DOMAINS[group]) || [];
  const preferred = finds.filter((f) => wanted.includes(f.domain));
  if (finds.length && !(group === "banking" && !preferred.length)) {
    const pool = (preferred.length ? preferred : finds).sort((a, b) => a.index - b.index);
    const first = pool[0];
    if (preferred.length || first.index < CATALOG_REACH) return { name: first.name, domain: first.domain, source: "catalog" };
  }
  return fromText(text, group);
}
