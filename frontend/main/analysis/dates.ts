// Dates written in a document, with the role their context gives them.
import { currentYear } from "./clock";
import { byFirstCharacter, matchesAt, matchesWhere, notAfter } from "./scan";
import type { DateKind, FoundDate } from "./types";

const MONTHS: ReadonlyArray<[string, number]> = [
  ["janvier", 1], ["janv", 1], ["jan", 1], ["january", 1],
  ["fevrier", 2], ["fevr", 2], ["fev", 2], ["february", 2], ["feb", 2],
  ["mars", 3], ["march", 3], ["mar", 3],
  ["avril", 4], ["avr", 4], ["april", 4], ["apr", 4],
  ["mai", 5], ["may", 5],
  ["juin", 6], ["june", 6], ["jun", 6],
  ["juillet", 7], ["juil", 7], ["july", 7], ["jul", 7],
  ["aout", 8], ["august", 8], ["aug", 8],
  ["septembre", 9], ["sept", 9], ["sep", 9], ["september", 9],
  ["octobre", 10], ["oct", 10], ["october", 10],
  ["novembre", 11], ["nov", 11], ["november", 11],
  ["decembre", 12], ["dec", 12], ["december", 12],
];
const MONTH_NUMBER = new Map(MONTHS);
// Longest first, whole words, so "Renov" is not November (the start is checked in code).
const MONTH = "(" + byFirstCharacter([...MONTH_NUMBER.keys()].sort((a, b) => b.length - a.length)) + ")(?![a-z])";

const DAY_FIRST = /(\d{1,2})[\s]?[/.-][\s]?(\d{1,2})[\s]?[/.-][\s]?(\d{4}|\d{2})(?![\d/.-]\d)/g;
const ISO = /(\d{4})-(\d{2})-(\d{2})(?!\d)/g;
const DAY_MONTH_YEAR = new RegExp(`(\\d{1,2})(?:er|st|nd|rd|th)?\\s+${MONTH}\\.?,?\\s+(\\d{4})(?!\\d)`, "y");
const MONTH_DAY_YEAR = new RegExp(`${MONTH}\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?,?\\s+(\\d{4})(?!\\d)`, "y");
const MONTH_YEAR = new RegExp(`${MONTH}\\.?\\s+(\\d{4})(?!\\d)`, "y");
// Day, month and year glued, as airlines print them ("11MAR2024").
const GLUED = new RegExp(`(\\d{1,2})${MONTH}(\\d{4})(?!\\d)`, "y");
// Where a month name starts after anything but a letter: after a word boundary, or after a
// digit or "_". Two searches opening on a boundary or a class cost less in the web view's engine
// than one trying the names at every position; no such start lies inside another month name.
const MONTH_AFTER_BOUNDARY = new RegExp(`\\b${MONTH}`, "g");
const MONTH_AFTER_DIGIT = new RegExp(`[\\d_](?=${MONTH})`, "g");

function monthStarts(folded: string): number[] {
  const starts: number[] = [];
  for (const m of folded.matchAll(MONTH_AFTER_BOUNDARY)) starts.push(m.index);
  for (const m of folded.matchAll(MONTH_AFTER_DIGIT)) starts.push(m.index + 1);
  return starts.sort((a, b) => a - b);
}

const isDigitAt = (text: string, at: number) => at >= 0 && text.charCodeAt(at) >= 48 && text.charCodeAt(at) <= 57;
const WHITE = /\s/;

/**
 * Where a day before a month name can start ("1er mars"): the digits before the white space and
 * ordinal suffix that end at a month start, so that form needs no search of its own.
 */
function daysBefore(folded: string, months: readonly number[]): number[] {
  const starts: number[] = [];
  for (const month of months) {
    let at = month - 1;
    if (at < 0 || !WHITE.test(folded[at])) continue;
    while (at >= 0 && WHITE.test(folded[at])) at--;
    if (!isDigitAt(folded, at)) at -= 2;
    if (!isDigitAt(folded, at)) continue;
    while (isDigitAt(folded, at - 1)) at--;
    starts.push(at);
  }
  return starts;
}

/** Where a day glued to a month name can start ("11mar2024"): one or two digits right before the month. */
function gluedDays(folded: string, months: readonly number[]): number[] {
  const starts: number[] = [];
  for (const month of months) {
    if (!isDigitAt(folded, month - 1)) continue;
    const start = isDigitAt(folded, month - 2) ? month - 2 : month - 1;
    if (!isDigitAt(folded, start - 1) && !/[a-z]/.test(folded[start - 1] ?? "")) starts.push(start);
  }
  return starts;
}

// "Fait à Lyon, le" and "Rennes, le": the line that dates and signs the paper. An amount may sit
// between the "le" and its date (a column read before the other).
const AMOUNT_BETWEEN = "(?:\\d[\\d .,]*\\s?(?:€|eur(?:os?)?)\\s*)?";
const SIGNATURE = new RegExp(`(?:\\bfait a [^.]{1,30}?,? le|[a-z]{2}, le)\\s*:?\\s*${AMOUNT_BETWEEN}()$`);
const PERIOD_END = /(?:\bau|\bfin|\bto)\s*:?\s*$/;
// An unlabelled date followed by a place ("12.05.1985 à Lyon") is a birth when it lies at least
// BIRTH_AGE years before the paper's latest date (a wedding or an arrival is not).
const BIRTH_PLACE = /^\s*(?:a|in)\s+[a-z]{2}/;
const BIRTH_AGE = 14;
// Papers where a sample's date ("prélevé le") is the paper's date, not a debit.
// Named in a lab paper's head.
const LAB_PAPER = /laboratoire|biologie medicale|analyses? medicales|analyses de biologie|hematologie|biochimie|prescripteur/;
const LAB_REACH = 1200;

/**
 * A test of the characters before a date: a label, then at most `reach` characters of the same
 * sentence. The label nearest the date is found (group 1 holds what lies between).
 * Alternatives grouped by first character: the web view's engine tries each at every position otherwise.
 */
const labelBefore = (labels: readonly string[], reach: number): RegExp & { nearest?: RegExp } => {
  const source = `(?:${byFirstCharacter(labels)})([^.]{0,${reach}})$`;
  // A search without the leading ".*" fails faster where there is no label (most dates); it
  // finds the first label within reach, the anchored one the nearest.
  return Object.assign(new RegExp(source), { nearest: new RegExp(`^.*${source}`) });
};

type KindTest = { kind: DateKind; test: RegExp & { nearest?: RegExp }; weak?: boolean; signature?: boolean };

const DEBITS = ["preleve(?:e|s)? (?:le|a partir du|sur votre compte le)", "prelevement (?:le|du|effectue le|prevu le)", "date de prelevement"];
const DUE_LABELS = [
  "echeance", "a regler", "a payer avant", "payable", "paiement avant", "avant le", "date limite", "due date", "due on", "pay by",
  "au plus tard", "debite(?:e)? le",
];

// A registration certificate's fields: B its first registration, I this certificate's date.
const REGISTRATION_FIELDS: KindTest[] = [
  { kind: "reference", test: /(?:^|[^a-z0-9.])b\s*:?\s*()$/ },
  { kind: "issue", test: /(?:^|[^a-z0-9.])i\s*:?\s*()$/ },
];
const REGISTRATION_WORDS = ["certificat d'immatriculation", "carte grise"];

function kindTests(lab: boolean, registration = false): KindTest[] {
  return [
    ...(registration ? REGISTRATION_FIELDS : []),
    { kind: "reference", test: new RegExp(`\\b(?:${byFirstCharacter(["loi", "decret", "arrete", "ordonnance", "directive", "reglement", "code"])})(?: n[°o]? ?[\\w-]+)? du\\s*()$`) },
    { kind: "birth", test: labelBefore(["\\bne(?:\\(e\\)|e)? ?(?:le|a)\\b", "naissance", "born", "birth", "(?:^|[a-z] )3 ?[.:]"], 15) },
    { kind: "expiry", test: labelBefore(["valable", "valide", "validite", "expire", "expiration", "echeance de validite", "valid until", "valid to", "expiry", "expires", "\\b4b ?[.:]"], 25) },
    // Debits and payment deadlines: a bill is filed under its own date, never these.
    { kind: "due", test: labelBefore(lab ? DUE_LABELS : [...DUE_LABELS, ...DEBITS], 25) },
    { kind: "issue", test: SIGNATURE, signature: true },
    // The paper's title, its number and "du", or its number then a dash: "Facture d'eau n° 12 du", "Facture n° 12 —".
    { kind: "issue", test: /\b(?:facture|devis|avoir|avis d'echeance|attestation|quittance|note d'honoraires|note de frais|bulletin de (?:paie|salaire)|bon de (?:commande|livraison))(?: d'[a-z]+| de (?!periode|consommation)[a-z]+| (?:mensuelle|annuelle|mobile|internet|fixe|rectificative|unique))?(?: n[°o] ?:? ?[\w/-]+)? du\s*:?\s*()$/ },
    { kind: "issue", test: /\b(?:facture|devis|avoir|note d'honoraires|bon de (?:commande|livraison)) (?:n[°o]|no|numero) ?:? ?[\w/-]*\d[\w/-]*\s*(?:[-–—,]|du|le)\s*()$/ },
    // Events the paper reports, not its own date.
    { kind: "reference", test: labelBefore(["depuis le", "ouvert(?:e)? le", "prend(?:ra)? effet (?:le|au)", "a compter du", "date de (?:commande|l'intervention|debut|fin|survenance|l'accident|sortie|entree|mise en service|mise en circulation|(?:premiere )?immatriculation)", "commande (?:n[°o] ?:? ?[\\w/-]+ )?(?:du|le)", "votre (?:courrier|lettre|demande|declaration|mail|message) du", "ancien solde (?:au|du)", "survenu(?:e)? le", "depose(?:e)? le", "acquitte(?:e|s)? le"], 6) },
    {
      kind: "issue",
      test: labelBefore([
        "date d'?emission", "date of issue", "emis(?:e)? le", "edite(?:e)? le", "date de (?:la )?facture", "facture du", "devis du", "en date du",
        "date du document", "etabli(?:e)? le", "delivre(?:e)? (?:a [^.]{1,30}? )?le", "signe(?:e)? le", "facture(?:e)? le", "reserve(?:e)? le", "imprime(?:e)? le",
        "date de (?:signature|creation|edition|facturation|la consultation|l'avis|delivrance|l'acte|l'examen|mise a jour|(?:la )?declaration|(?:la )?reservation|depot|la note|la demande|l'attestation|l'achat|l'operation|la quittance)",
        "date du (?:decompte|releve|bordereau)", "date d'(?:edition|achat|envoi)", "a jour au", "nouveau solde (?:crediteur |debiteur )?au", "arrete(?:e)? au",
        "situation au", "\\b4a ?[.:]", "issued", "invoice date",
      ], 6),
    },
    // Labels that date the paper only when nothing names its own date: a bare "Date", the transfer
    // or refund it reports, the delivery of a delivery note, the sample of a lab's results.
    {
      kind: "issue",
      weak: true,
      test: labelBefore([
        "dated?", "virement effectue le", "paiement effectue le", "remboursement du", "livre(?:e)? le", "date de livraison", "vendu(?:e)? le",
        "solde (?:crediteur |debiteur )?au",
        "date d[eu] (?:paiement|virement)", ...(lab ? ["preleve(?:e)? le", "date d[eu] prelevement", "prelevement (?:du|le)"] : []),
      ], 6),
    },
    // "du" and "au" as words ("jusqu'au" ends a validity, "bureau" is no label).
    { kind: "period", test: labelBefore(["periode", "mois de", "debut", "from", "period", "(?:^|[^a-z'])(?:du|au|fin|to)"], 4) },
    { kind: "issue", weak: true, test: /(?:^|,)\s*le\s*:?\s*()$/ },
  ];
}
const KIND_TESTS = kindTests(false);
const LAB_KIND_TESTS = kindTests(true);
const REGISTRATION_KIND_TESTS = kindTests(false, true);

const afterDateChar = notAfter(/[\d/.-]/);
const afterLetter = notAfter(/[a-z]/);
// A month name and year not preceded by a day ("1er mars 2024" is read whole).
const DAY_BEFORE = /\d(?:er|st|nd|rd|th)?\s+$/;
const monthWithoutDay = (text: string, index: number) =>
  afterLetter(text, index) && !DAY_BEFORE.test(text.slice(Math.max(0, index - 40), index));

/** The test whose label stands nearest before the date (the first listed among equals), or null. */
function dateKind(tests: readonly KindTest[], folded: string, index: number): KindTest | null {
  const before = folded.slice(Math.max(0, index - 45), index);
  let best: KindTest | null = null;
  let gap = Infinity;
  for (const test of tests) {
    let m = test.test.exec(before);
    if (m && test.test.nearest && m[1].length > 0) m = test.test.nearest.exec(before);
    if (m && m[1].length < gap) {
      best = test;
      gap = m[1].length;
      // No later test can stand nearer: the first listed wins a tie.
      if (gap === 0) break;
    }
  }
  return best;
}

function twoDigitYear(yy: number): number {
  return yy > (currentYear() % 100) + 10 ? 1900 + yy : 2000 + yy;
}

function isoOf(year: number, month: number, day: number): string | null {
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1) return null;
  if (day > new Date(Date.UTC(year, month, 0)).getUTCDate()) return null;
  return `${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

// Day, month and year apart by spaces ("19 09 2022", as identity papers print them): read only after a date label.
// Not inside a longer run of digit groups, but one such date may follow another ("03 03 2023 02 03 2033").
const SPACED = /(\d{2}) (\d{2}) (\d{4})(?!\d)(?! \d(?!\d \d\d \d{4}(?!\d)))/g;
const afterSpacedDigit = notAfter(/[\d]/);

/**
 * "Le 03/05/2024" opening a line: on the excerpt's one line only its capital tells it from "payé
 * le" (read by code: a pattern per date is slow in the web view's engine).
 */
function headingLe(text: string, index: number): boolean {
  let at = index - 1;
  while (at >= 0 && (text[at] === " " || text[at] === ":")) at--;
  if (at < 1 || text[at] !== "e" || text[at - 1] !== "L") return false;
  const before = text[at - 2];
  return before === undefined || !(before !== before.toLowerCase() || before !== before.toUpperCase() || before === "'" || before === "’");
}

/** The birth and expiry a machine-readable zone gives: the same dates printed on the card are those. */
export interface ZoneDates {
  birth: string | null;
  expiry: string | null;
}

/**
 * Dates of the folded text; `text`, the same text unfolded, lets a capital "Le" date the paper.
 * With a zone's dates, dates printed apart by spaces need no label (an identity card's fields).
 */
export function findDates(folded: string, text?: string, zone?: ZoneDates): FoundDate[] {
  const dates: FoundDate[] = [];
  const tests = LAB_PAPER.test(folded.slice(0, LAB_REACH)) ? LAB_KIND_TESTS
    : REGISTRATION_WORDS.some((word) => folded.includes(word)) ? REGISTRATION_KIND_TESTS : KIND_TESTS;
  const placed: FoundDate[] = [];
  const add = (index: number, year: number, month: number, day: number, monthOnly = false, length = 0, labelledOnly = false) => {
    const iso = isoOf(year, month, day);
    if (!iso) return;
    const test = dateKind(tests, folded, index);
    if (labelledOnly && !test) return;
    const date: FoundDate = { iso, kind: test?.kind ?? "other", index };
    if (monthOnly) date.monthOnly = true;
    if (test?.weak) date.weak = true;
    if (!test && text?.length === folded.length && headingLe(text, index)) {
      date.kind = "issue";
      date.weak = true;
    }
    if (test?.signature) date.signature = true;
    if (date.kind === "period" && PERIOD_END.test(folded.slice(Math.max(0, index - 8), index))) date.periodEnd = true;
    if (date.kind === "other" && BIRTH_PLACE.test(folded.slice(index + length, index + length + 12))) placed.push(date);
    dates.push(date);
  };
  for (const m of matchesWhere(DAY_FIRST, folded, afterDateChar)) {
    const year = m[3].length === 2 ? twoDigitYear(Number(m[3])) : Number(m[3]);
    add(m.index, year, Number(m[2]), Number(m[1]), false, m[0].length);
  }
  for (const m of matchesWhere(ISO, folded, afterDateChar)) add(m.index, Number(m[1]), Number(m[2]), Number(m[3]), false, m[0].length);
  if (folded.includes(" ")) {
    for (const m of matchesWhere(SPACED, folded, (text, at) => afterSpacedDigit(text, at) && !/(?:^|\s)\d{1,3} $/.test(text.slice(Math.max(0, at - 5), at)))) {
      add(m.index, Number(m[3]), Number(m[2]), Number(m[1]), false, m[0].length, !zone);
    }
  }
  const starts = monthStarts(folded);
  for (const m of matchesAt(DAY_MONTH_YEAR, folded, daysBefore(folded, starts))) {
    add(m.index, Number(m[3]), MONTH_NUMBER.get(m[2]) ?? 0, Number(m[1]), false, m[0].length);
  }
  for (const m of matchesAt(MONTH_DAY_YEAR, folded, starts, afterLetter)) {
    add(m.index, Number(m[3]), MONTH_NUMBER.get(m[1]) ?? 0, Number(m[2]));
  }
  for (const m of matchesAt(MONTH_YEAR, folded, starts, monthWithoutDay)) add(m.index, Number(m[2]), MONTH_NUMBER.get(m[1]) ?? 0, 1, true);
  for (const m of matchesAt(GLUED, folded, gluedDays(folded, starts))) add(m.index, Number(m[3]), MONTH_NUMBER.get(m[2]) ?? 0, Number(m[1]), false, m[0].length);
  if (zone) {
    for (const date of dates) {
      if (date.iso === zone.birth) date.kind = "birth";
      else if (date.iso === zone.expiry) date.kind = "expiry";
    }
  }
  if (placed.length) {
    const latest = Math.max(...dates.map((d) => Number(d.iso.slice(0, 4))));
    for (const date of placed) if (Number(date.iso.slice(0, 4)) <= latest - BIRTH_AGE) date.kind = "birth";
  }
  return dates.sort((a, b) => a.index - b.index);
}

/**
 * The document's own date: the signature line, else the first issue date named as such, else
 * the first issue date by a weaker sign, else the end of its period, else another date, else the
 * start of a period; month-only dates last.
 */
export function pickDocumentDate(dates: readonly FoundDate[]): string | null {
  for (const monthOnly of [false, true]) {
    const pool = dates.filter((d) => Boolean(d.monthOnly) === monthOnly);
    const signed = pool.filter((d) => d.signature);
    const hit = signed[signed.length - 1] ?? pool.find((d) => d.kind === "issue" && !d.weak)
      ?? pool.find((d) => d.kind === "issue") ?? pool.find((d) => d.periodEnd) ?? pool.find((d) => d.kind === "other") ?? pool.find((d) => d.kind === "period");
    if (hit) return monthOnly ? hit.iso.slice(0, 7) : hit.iso;
  }
  return null;
}
