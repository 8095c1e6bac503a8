// Plain-words search of the library: accents, letter case and one slip of the keyboard do not
// matter; a year, a month and "the last n" are understood.
import { DOCUMENT_TYPES } from "../analysis/catalogueData";
import { domainSearchWords } from "../tidy-engine/domains";
import type { LibraryDocument } from "./store";

export const SEARCH_STOP_WORDS: ReadonlySet<string> = new Set(
  (
    "le la les l de du des d un une mon ma mes ton ta tes son sa ses notre nos votre vos leur leurs pour par et ou a au aux " +
    "en dans sur avec tous toutes tout toute quel quelle quels quelles est sont chez je cherche trouver retrouver montre moi " +
    "the an of for my in on and or to from all find show me with at by document documents fichier fichiers file files"
  ).split(" "),
);
const LATEST_WORDS: ReadonlySet<string> = new Set(["dernier", "derniere", "derniers", "dernieres", "recent", "recents", "recente", "recentes", "last", "latest"]);
const SINGULAR_LATEST: ReadonlySet<string> = new Set(["dernier", "derniere", "last", "latest"]);
export const MONTH_WORDS: Readonly<Record<string, number>> = {
  janvier: 1, january: 1, jan: 1,
  fevrier: 2, february: 2, feb: 2, fev: 2,
  mars: 3, march: 3,
  avril: 4, april: 4, apr: 4,
  mai: 5, may: 5,
  juin: 6, june: 6,
  juillet: 7, july: 7,
  aout: 8, august: 8, aug: 8,
  septembre: 9, september: 9, sept: 9,
  octobre: 10, october: 10, oct: 10,
  novembre: 11, november: 11, nov: 11,
  decembre: 12, december: 12, dec: 12,
};
export const TYPE_SEARCH_SYNONYMS: Readonly<Record<string, string>> = {
  payslip: "fiche paie salaire salary pay",
  identity_card: "cni identite carte papiers id",
  passport: "papiers identite",
  driving_licence: "permis conduire",
  residence_permit: "titre sejour",
  tax_notice: "impot impots avis imposition fiscal",
  tax_return: "impot impots declaration",
  property_tax: "impot impots taxe fonciere",
  energy_bill: "electricite gaz energie facture",
  telecom_bill: "internet telephone mobile box forfait facture",
  water_bill: "eau facture",
  rent_receipt: "loyer quittance",
  lease: "bail location",
  bank_statement: "releve banque compte",
  bank_export: "releve banque operations",
  insurance_certificate: "attestation assurance",
  insurance_policy: "contrat assurance",
  prescription: "medicament medecin ordonnance",
  vehicle_registration: "carte grise certificat immatriculation voiture",
  vehicle_inspection: "controle technique voiture",
  invoice: "facture",
  quote: "devis",
  employment_contract: "contrat travail cdi cdd",
  employment_certificate: "attestation employeur",
  diploma: "diplome",
  rib: "rib iban coordonnees bancaires",
};

export interface LibraryQuery {
  terms: string[];
  year: string | null;
  month: number | null;
  latest: boolean;
  limit: number | null;
}

/** Accents removed, lower case, only a–z and 0–9 kept as word characters. */
export function foldForSearch(text: string): string {
  return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
}

export function searchTokens(text: string | null | undefined): string[] {
  return text ? (foldForSearch(text).match(/[a-z0-9]+/g) ?? []) : [];
}

const SMALL_NUMBER = /^\d{1,2}$/;

export function parseLibraryQuery(text: string): LibraryQuery {
  const words = searchTokens(text);
  const query: LibraryQuery = { terms: [], year: null, month: null, latest: false, limit: null };
  let one = false;
  words.forEach((word, i) => {
    if (/^(19|20)\d\d$/.test(word)) {
      query.year = word;
    } else if (Object.hasOwn(MONTH_WORDS, word) && (word.length > 3 || words.length > 1)) {
      query.month = MONTH_WORDS[word];
    } else if (LATEST_WORDS.has(word)) {
      query.latest = true;
      const before = words[i - 1];
      if (before !== undefined && SMALL_NUMBER.test(before)) query.limit = Number(before);
      else if (SINGULAR_LATEST.has(word)) one = true;
    } else if (SMALL_NUMBER.test(word) && LATEST_WORDS.has(words[i + 1] ?? "")) {
      // the count of "3 derniers"
    } else if (!SEARCH_STOP_WORDS.has(word)) {
      query.terms.push(word);
    }
  });
  if (one && query.limit === null && query.terms.length > 0) query.limit = 1;
  return query;
}

/** True when the two words are equal but for one letter added, dropped or changed. */
export function isOneEditAway(a: string, b: string): boolean {
  if (Math.abs(a.length - b.length) > 1) return false;
  const [long, short] = a.length >= b.length ? [a, b] : [b, a];
  let i = 0;
  let j = 0;
  let edits = 0;
  while (i < long.length && j < short.length) {
    if (long[i] === short[j]) {
      i++;
      j++;
      continue;
    }
    if (++edits > 1) return false;
    if (long.length === short.length) j++;
    i++;
  }
  edits += long.length - i + (short.length - j);
  return edits <= 1;
}

export function termMatchesWord(term: string, word: string): boolean {
  if (term === word) return true;
  if (term.length >= 3 && word.startsWith(term)) return true;
  if (word.length >= 4 && term.startsWith(word) && term.length - word.length <= 2) return true;
  return term.length >= 5 && isOneEditAway(term, word);
}

const TYPE_WORDS = new Map(DOCUMENT_TYPES.map((t) => [t.id, `${t.fr} ${t.en} ${TYPE_SEARCH_SYNONYMS[t.id] ?? ""}`]));

export interface SearchField {
  words: string[];
  weight: number;
}

function stemOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

export function searchFieldsOf(doc: LibraryDocument): SearchField[] {
  const f = doc.facts;
  const typeText = [f.typeLabel ?? "", f.typeId ? (TYPE_WORDS.get(f.typeId) ?? "") : ""].join(" ");
  return [
    { words: searchTokens(typeText), weight: 3 },
    { words: searchTokens(f.issuer), weight: 3 },
    { words: searchTokens(f.person), weight: 3 },
    { words: searchTokens(f.project), weight: 2 },
    { words: searchTokens(domainSearchWords(f.domain).join(" ")), weight: 2 },
    { words: searchTokens(f.reference), weight: 2 },
    { words: searchTokens(stemOf(doc.name)), weight: 1 },
  ];
}

// Every word of the indexed documents gets a number once. A search then compares each query term
// with each distinct word a single time, and a document's fields are read as numbers: the same
// issuers, types and domains come back in thousands of documents.
const vocabulary: string[] = [];
const wordNumbers = new Map<string, number>();
function wordNumber(word: string): number {
  let n = wordNumbers.get(word);
  if (n === undefined) {
    n = vocabulary.length;
    vocabulary.push(word);
    wordNumbers.set(word, n);
  }
  return n;
}

interface IndexedField {
  words: Uint32Array;
  weight: number;
}

interface IndexedDocument {
  fields: IndexedField[];
  nameWords: ReadonlySet<string>;
}

// Fields depend only on the document; a library change gives new document objects.
const fieldCache = new WeakMap<LibraryDocument, IndexedDocument>();
function indexed(doc: LibraryDocument): IndexedDocument {
  let entry = fieldCache.get(doc);
  if (!entry) {
    const fields = searchFieldsOf(doc).map((f) => ({ words: Uint32Array.from(f.words, wordNumber), weight: f.weight }));
    fieldCache.set(doc, (entry = { fields, nameWords: new Set(searchTokens(doc.name)) }));
  }
  return entry;
}

function matchesAny(words: Uint32Array, matching: Uint8Array): boolean {
  for (let i = 0; i < words.length; i++) if (matching[words[i]]) return true;
  return false;
}

export interface SearchHit {
  doc: LibraryDocument;
  score: number;
}

export function searchLibrary(docs: readonly LibraryDocument[], text: string): SearchHit[] {
  const query = parseLibraryQuery(text);
  if (query.terms.length === 0 && query.year === null && query.month === null) return [];
  const index = docs.map(indexed);
  // For each term, which words of the vocabulary it matches.
  const matching = query.terms.map((term) => {
    const words = new Uint8Array(vocabulary.length);
    for (let i = 0; i < vocabulary.length; i++) if (termMatchesWord(term, vocabulary[i])) words[i] = 1;
    return words;
  });
  const hits: SearchHit[] = [];
  for (let at = 0; at < docs.length; at++) {
    const doc = docs[at];
    const date = doc.facts.date ?? "";
    const { fields, nameWords } = index[at];
    if (query.year !== null && !date.startsWith(query.year) && !nameWords.has(query.year)) continue;
    if (query.month !== null && Number(date.slice(5, 7)) !== query.month) continue;
    let score = 0;
    let matched = true;
    for (const words of matching) {
      let value = 0;
      for (const field of fields) {
        if (field.weight > value && matchesAny(field.words, words)) value = field.weight;
      }
      if (value === 0) {
        matched = false;
        break;
      }
      score += value;
    }
    if (!matched) continue;
    if (query.year !== null) score += 1;
    if (query.month !== null) score += 1;
    hits.push({ doc, score });
  }
  const byDate = (a: SearchHit, b: SearchHit) => {
    const da = a.doc.facts.date ?? "";
    const db = b.doc.facts.date ?? "";
    return da === db ? 0 : da < db ? 1 : -1;
  };
  hits.sort(query.latest ? (a, b) => byDate(a, b) || b.score - a.score : (a, b) => b.score - a.score || byDate(a, b));
  return query.limit ? hits.slice(0, query.limit) : hits;
}
