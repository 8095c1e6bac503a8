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
  const swap = a.length < b.length;
  const long = swap ? b : a;
  const short = swap ? a : b;
  let i = 0;
  let j = 0;
  let edits = 0;
  while (i < long.length && j < short.length) {
    if (long.charCodeAt(i) === short.charCodeAt(j)) {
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

interface SearchFieldText {
  text: string;
  weight: number;
}

function stemOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

function searchFieldTexts(doc: LibraryDocument): SearchFieldText[] {
  const f = doc.facts;
  return [
    { text: [f.typeLabel ?? "", f.typeId ? (TYPE_WORDS.get(f.typeId) ?? "") : ""].join(" "), weight: 3 },
    { text: f.issuer ?? "", weight: 3 },
    { text: f.person ?? "", weight: 3 },
    { text: f.project ?? "", weight: 2 },
    { text: domainSearchWords(f.domain).join(" "), weight: 2 },
    { text: f.reference ?? "", weight: 2 },
    { text: stemOf(doc.name), weight: 1 },
  ];
}

const YEAR = /^(19|20)\d\d$/;
const HAS_DIGIT = /\d/;

// A library read once into numbers: each distinct word with the documents holding it (and the
// best weight of its fields there), so a search compares each term with each distinct word once
// and then visits only the documents that hold a matching word.
interface LibraryIndex {
  docs: readonly LibraryDocument[];
  words: string[];
  /** The words holding a letter: a term of letters alone can match no other. */
  lettered: number[];
  postingDocs: Int32Array[];
  postingWeights: Uint8Array[];
  /** Each document's month (Number of its date's characters 6–7; 0 when not a number). */
  months: Uint8Array;
  /** Rank of each document's date among the library's dates, earliest first. */
  dateRanks: Int32Array;
  /** For each year a query may name, the documents dated that year or holding it in their name. */
  yearDocs: Map<string, number[]>;
}

function buildIndex(docs: readonly LibraryDocument[]): LibraryIndex {
  const words: string[] = [];
  const numbers = new Map<string, number>();
  const postingDocs: number[][] = [];
  const postingWeights: number[][] = [];
  // Issuers, types and domains come back in thousands of documents: each text is read once.
  const textNumbers = new Map<string, number[]>();
  const numbersOf = (text: string): number[] => {
    let found = textNumbers.get(text);
    if (!found) {
      found = searchTokens(text).map((word) => {
        let n = numbers.get(word);
        if (n === undefined) {
          n = words.length;
          words.push(word);
          numbers.set(word, n);
          postingDocs.push([]);
          postingWeights.push([]);
        }
        return n;
      });
      textNumbers.set(text, found);
    }
    return found;
  };
  const dates: string[] = [];
  const yearDocs = new Map<string, number[]>();
  const addYear = (year: string, at: number) => {
    const holders = yearDocs.get(year);
    if (!holders) yearDocs.set(year, [at]);
    else if (holders[holders.length - 1] !== at) holders.push(at);
  };
  docs.forEach((doc, at) => {
    for (const field of searchFieldTexts(doc)) {
      for (const n of numbersOf(field.text)) {
        const list = postingDocs[n];
        const last = list.length - 1;
        if (list[last] !== at) {
          list.push(at);
          postingWeights[n].push(field.weight);
        } else if (field.weight > postingWeights[n][last]) {
          postingWeights[n][last] = field.weight;
        }
      }
    }
    const date = doc.facts.date ?? "";
    dates.push(date);
    // A query's year is four digits: a date starting with it starts with these four characters.
    if (YEAR.test(date.slice(0, 4))) addYear(date.slice(0, 4), at);
    for (const word of searchTokens(doc.name)) if (YEAR.test(word)) addYear(word, at);
  });
  const distinctDates = [...new Set(dates)].sort();
  const rankOf = new Map(distinctDates.map((date, rank) => [date, rank]));
  return {
    docs: docs.slice(),
    words,
    lettered: words.flatMap((word, n) => (/[^0-9]/.test(word) ? [n] : [])),
    postingDocs: postingDocs.map((list) => Int32Array.from(list)),
    postingWeights: postingWeights.map((list) => Uint8Array.from(list)),
    months: Uint8Array.from(dates, (date) => Number(date.slice(5, 7)) || 0),
    dateRanks: Int32Array.from(dates, (date) => rankOf.get(date)!),
    yearDocs,
  };
}

// Indexes last as long as their library array; one whose documents changed in place is read again.
const indexes = new WeakMap<readonly LibraryDocument[], LibraryIndex>();
function indexOf(docs: readonly LibraryDocument[]): LibraryIndex {
  const known = indexes.get(docs);
  if (known && known.docs.length === docs.length && known.docs.every((doc, at) => doc === docs[at])) return known;
  const index = buildIndex(docs);
  indexes.set(docs, index);
  return index;
}

/** The best field weight in which each document holds a word matching `term` (0: none). */
function termWeights(index: LibraryIndex, term: string): Uint8Array {
  const best = new Uint8Array(index.docs.length);
  const consider = (n: number) => {
    if (!termMatchesWord(term, index.words[n])) return;
    const holders = index.postingDocs[n];
    const weights = index.postingWeights[n];
    for (let k = 0; k < holders.length; k++) if (weights[k] > best[holders[k]]) best[holders[k]] = weights[k];
  };
  if (HAS_DIGIT.test(term)) for (let n = 0; n < index.words.length; n++) consider(n);
  else for (const n of index.lettered) consider(n);
  return best;
}

export interface SearchHit {
  doc: LibraryDocument;
  score: number;
}

export function searchLibrary(docs: readonly LibraryDocument[], text: string): SearchHit[] {
  const query = parseLibraryQuery(text);
  if (query.terms.length === 0 && query.year === null && query.month === null) return [];
  const index = indexOf(docs);
  const count = docs.length;
  // Every term must match in some field; the document's score adds each term's best field.
  const scores = new Int32Array(count);
  const missed = new Uint8Array(count);
  for (const term of query.terms) {
    const best = termWeights(index, term);
    for (let at = 0; at < count; at++) {
      if (best[at] === 0) missed[at] = 1;
      else scores[at] += best[at];
    }
  }
  if (query.year !== null) {
    const inYear = new Uint8Array(count);
    for (const at of index.yearDocs.get(query.year) ?? []) inYear[at] = 1;
    for (let at = 0; at < count; at++) if (!inYear[at]) missed[at] = 1;
  }
  const { months, dateRanks } = index;
  const month = query.month ?? 0;
  const found: number[] = [];
  for (let at = 0; at < count; at++) {
    if (!missed[at] && (month === 0 || months[at] === month)) found.push(at);
  }
  // Latest date first; among equals, library order.
  const byDate = (a: number, b: number) => dateRanks[b] - dateRanks[a];
  found.sort(query.latest ? (a, b) => byDate(a, b) || scores[b] - scores[a] || a - b : (a, b) => scores[b] - scores[a] || byDate(a, b) || a - b);
  const bonus = (query.year !== null ? 1 : 0) + (query.month !== null ? 1 : 0);
  const kept = query.limit ? found.slice(0, query.limit) : found;
  return kept.map((at) => ({ doc: docs[at], score: scores[at] + bonus }));
}
