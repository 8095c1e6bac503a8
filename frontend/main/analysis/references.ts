// Document references (invoice, quote, contract, customer numbers...).
import { foldText, lowerCase } from "./fold";
import { byFirstCharacter, matchesWhere, notAfter } from "./scan";
import type { FoundReference, ReferenceKind } from "./types";

const LABELS = byFirstCharacter([
  "proposition commerciale", "bon de commande", "purchase order", "bon de livraison", "delivery note",
  "facture", "invoice", "avoir", "devis", "quote", "estimate", "commande", "order", "livraison",
  "contrat", "contract", "convention", "police", "policy", "dossier", "sinistre", "claim",
  "client", "abonn[ée]", "adh[ée]rent", "cotisant", "allocataire", "customer", "account",
  "re[çc]u", "quittance", "receipt", "r[ée]f[ée]rence", "r[ée]f",
]);
// "Réf." is how French papers print it: a dot may close the label.
const REFERENCE = new RegExp(
  `(${LABELS})\\.?[ \\t]*(?:(?:num[ée]ro|num|n°|nº|nr|no)\\.?[ \\t]*)?(?:[:#][ \\t]*)?` +
    `([A-Za-z0-9][A-Za-z0-9\\-/_.]{2,24})`,
  "gi",
);

const KIND_TESTS: ReadonlyArray<[ReferenceKind, RegExp]> = [
  ["credit", /^avoir/],
  ["invoice", /^facture|^invoice/],
  ["quote", /^devis|^quote|^estimate|^proposition/],
  ["order", /^bon de commande|^commande|^order|^purchase order/],
  ["delivery", /^bon de livraison|^livraison|^delivery/],
  ["contract", /^contrat|^contract|^convention/],
  ["policy", /^police|^policy/],
  ["file", /^dossier|^file|^case/],
  ["claim", /^sinistre|^claim/],
  ["customer", /^(?:numero |n° |no )?(?:client|abonne|adherent|cotisant|allocataire|customer|account)/],
  ["receipt", /^recu|^quittance|^receipt/],
];

const DATE_LIKE = /^\d{1,2}[/.-]\d{1,2}[/.-]\d{2,4}$/;
const YEAR = /^(?:19|20)\d{2}$/;

// The same pattern without the case-blind flag, searched in the lower-cased text (a case-blind
// pattern is slow in the web view's engine); values are read back from the text as written.
// Opening on a word boundary lets that engine pass over most positions at once: a label right
// after a letter or digit is refused anyway, and "_" (a word character) is searched as "-",
// which every part of the pattern treats alike.
const REFERENCE_LOWER = new RegExp(`\\b${REFERENCE.source}`, "g");
const notInWord = notAfter(/[A-Za-z\u00C0-\u024F\d]/);

export function findReferences(lines: string): FoundReference[] {
  const found: FoundReference[] = [];
  const lower = lowerCase(lines);
  // Lower-casing keeps positions unless a character changes length ("İ").
  const matches = lower.length === lines.length
    ? matchesWhere(REFERENCE_LOWER, lower.includes("_") ? lower.replaceAll("_", "-") : lower, notInWord)
    : matchesWhere(REFERENCE, lines, notInWord);
  for (const m of matches) {
    const valueStart = m.index + m[0].length - m[2].length;
    const value = lines.slice(valueStart, m.index + m[0].length).replace(/[.\-/_]+$/, "");
    if (!/\d/.test(value) || DATE_LIKE.test(value) || YEAR.test(value)) continue;
    const label = foldText(m[1]);
    const kind = KIND_TESTS.find(([, test]) => test.test(label))?.[0] ?? "other";
    if (!found.some((f) => f.kind === kind && f.value === value)) found.push({ kind, value });
  }
  return found;
}
