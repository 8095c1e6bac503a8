// The people a document names: its machine-readable zone, labelled fields, award phrases, civilities.
import { foldText, lowerCase } from "./fold";
import { cleanPersonName, firstSegment, leadingName } from "./names";
import { byFirstCharacter, matchesWhere, notAfter } from "./scan";
import type { DocumentEntities } from "./types";

export interface Person {
  name: string;
  source: "mrz" | "label" | "salutation" | "civility";
  weight: number;
}

const LABEL_WORDS = [
  "nom et pr[ée]nom", "nom d['’]usage", "nom de naissance", "nom", "pr[ée]nom",
  "titulaire(?: du compte)?", "cliente?", "adh[ée]rente?", "assur[ée]e?", "souscripteur",
  "b[ée]n[ée]ficiaire", "destinataire", "locataire", "bailleur", "salari[ée]e?", "patiente?",
  "[ée]l[èe]ve", "[ée]tudiante?", "allocataire", "mandant", "emprunteur", "co-?emprunteur",
  "propri[ée]taire", "vendeur", "acheteur", "d[ée]clarante?", "demandeur", "name", "customer",
  "holder", "insured", "bill to", "billed to", "employee", "tenant", "landlord",
  // Tickets name their traveller this way.
  "passag[eè]re?", "voyageur", "voyageuse", "passenger", "traveller",
];
const LABELS = byFirstCharacter(LABEL_WORDS);
const LABEL = new RegExp(`(?:${LABELS})(?:\\s*\\(e\\))?\\s*[:\\-–]\\s*`, "gi");
const FAMILY_LABEL = /^nom(?: d'usage| de naissance)?\s*[:\-–]/;
// The same patterns without the case-blind flag, searched in the lower-cased text (a case-blind
// pattern is slow in the web view's engine); positions are the same unless lower-casing changes
// a character's length ("İ"), and then the case-blind patterns are used.
const LABEL_LOWER = new RegExp(LABEL.source, "y");
// Every label is followed by a separator: the labels are looked for only where one can end
// before a separator (the web view's engine tries a long alternation at every position, which
// costs several times a search for the separators). No label is longer than its source.
const SEPARATOR = /[:\-–]/g;
const LABEL_END = new RegExp(`(?:${LABELS})$`);
const LONGEST_LABEL = Math.max(...LABEL_WORDS.map((word) => word.length));
// What \s matches, by code: a pattern test for each character costs more in that engine.
const isSpace = (code: number) =>
  (code >= 9 && code <= 13) || code === 32 || code === 0xa0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) ||
  code === 0x2028 || code === 0x2029 || code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff;
// Every label ends on a lower-case letter, of ASCII or Latin-1.
const endsLikeLabel = (code: number) => (code >= 97 && code <= 122) || (code >= 0xdf && code <= 0xff && code !== 0xf7);

/** What matchesWhere(LABEL_LOWER as a global pattern, lower, afterLetter) finds. */
function labelsInLower(lower: string): RegExpExecArray[] {
  const found: RegExpExecArray[] = [];
  let next = 0; // starts below it are tried or inside a match
  SEPARATOR.lastIndex = 0;
  for (let separator = SEPARATOR.exec(lower); separator; separator = SEPARATOR.exec(lower)) {
    let end = separator.index;
    while (end > 0 && isSpace(lower.charCodeAt(end - 1))) end--;
    const ends = [end];
    if (lower.startsWith("(e)", end - 3)) {
      let before = end - 3;
      while (before > 0 && isSpace(lower.charCodeAt(before - 1))) before--;
      ends.unshift(before);
    }
    for (const labelEnd of ends) {
      if (!endsLikeLabel(lower.charCodeAt(labelEnd - 1))) continue;
      if (!LABEL_END.test(lower.slice(Math.max(0, labelEnd - LONGEST_LABEL), labelEnd))) continue;
      for (let start = Math.max(next, labelEnd - LONGEST_LABEL); start < labelEnd; start = Math.max(start + 1, next)) {
        LABEL_LOWER.lastIndex = start;
        const m = LABEL_LOWER.exec(lower);
        if (m && afterLetter(lower, start)) {
          found.push(m);
          next = start + m[0].length;
        }
      }
      next = Math.max(next, labelEnd);
    }
  }
  return found;
}

const AWARD = /(?:d[ée]cern[ée]e?|d[ée]livr[ée]e?|attribu[ée]e?|au nom de|awarded to|issued to)\s+(?:[àa]\s+)?(?:(?:M\.|Mme|Mlle|Monsieur|Madame|Mr|Mrs|Ms)\s+)?/gi;
const CIVILITY = new RegExp(`(${byFirstCharacter(["Monsieur", "Madame", "Mademoiselle", "Mme", "Mlle", "Mrs", "Mr", "Ms", "M\\.", "Dr", "Docteur", "Maître", "Me"])})\\s+`, "g");
const afterLetter = notAfter(/\p{L}/u);
// (The pattern holds no upper-case escape, so its lower-cased source means the same.)
const AWARD_LOWER = new RegExp(AWARD.source.toLowerCase(), "g");
const SALUTATIONS = new Set(["Dr", "Docteur", "Maître", "Me"]);
const DOTTED_CIVILITY = /^(?:M|Mr|Mrs|Ms|Dr)\.\s+/;

export function extractPeople(text: string, entities: Pick<DocumentEntities, "mrz"> | null): Person[] {
  const people: Person[] = [];
  const seen = new Set<string>();
  const add = (raw: string, source: Person["source"], weight: number) => {
    const name = cleanPersonName(raw);
    const key = foldText(name);
    if (name.length < 3 || seen.has(key)) return;
    seen.add(key);
    people.push({ name, source, weight });
  };
  // "M." before a name would end it at its dot: the civility goes first.
  const after = (index: number, length: number) =>
    leadingName(firstSegment(text.slice(index, index + length)).replace(DOTTED_CIVILITY, ""));

  const mrz = entities?.mrz;
  if (mrz?.surname) add(`${mrz.givenNames} ${mrz.surname}`.trim(), "mrz", mrz.reliable ? 1 : 0.8);

  let given: string | null = null;
  let family: string | null = null;
  const lower = lowerCase(text);
  const sameLength = lower.length === text.length;
  for (const m of sameLength ? labelsInLower(lower) : matchesWhere(LABEL, text, afterLetter)) {
    const value = after(m.index + m[0].length, 80);
    if (!value) continue;
    const label = foldText(m[0]);
    // On the excerpt's one line a value runs on into the next field: each part is cleaned alone.
    if (label.startsWith("prenom")) given ??= cleanPersonName(value) || null;
    else if (FAMILY_LABEL.test(label)) family ??= cleanPersonName(value) || null;
    else add(value, "label", 0.8);
  }
  if (given && family) add(`${given} ${family}`, "label", 0.9);
  else if (family) add(family, "label", 0.6);

  for (const m of sameLength ? lower.matchAll(AWARD_LOWER) : text.matchAll(AWARD)) {
    const value = after(m.index + m[0].length, 60);
    if (value) add(value, "label", 0.8);
  }
  for (const m of matchesWhere(CIVILITY, text, afterLetter)) {
    const value = after(m.index + m[0].length, 60);
    if (value) add(value, SALUTATIONS.has(m[1]) ? "salutation" : "civility", 0.6);
  }
  return people;
}
