// The entry point of the analysis by rules: one document's excerpt to a DocumentAnalysis.
import { pickAmount } from "./amounts";
import type { DocumentTypeGroupId } from "./catalogueData";
import { type ClientMatch, matchClients } from "./clients";
import { pickDocumentDate } from "./dates";
import { extractEntities } from "./entities";
import { foldText, hasVisible, oneLine } from "./fold";
import { byFirstCharacter } from "./scan";
import { type Issuer, detectIssuer } from "./issuer";
import { type Parties, findParties } from "./parties";
import { type Person, extractPeople } from "./people";
import { type Classification, guessPhotoDocumentType, scoreDocumentTypes } from "./scoring";
import { DOCUMENT_TYPES } from "./catalogueData";
import type { Currency, DocumentEntities, ReferenceKind } from "./types";

export type ReviewReason = "unreadable" | "unknown_type" | "ambiguous_client" | "uncertain_client" | "no_client";

export interface DocumentAnalysis {
  type: { id: string; group: DocumentTypeGroupId; fr: string; en: string } | null;
  typeConfidence: number;
  classification: Classification;
  entities: DocumentEntities;
  date: string | null;
  amount: { value: number; currency: Currency } | null;
  reference: string | null;
  people: Person[];
  issuer: Issuer | null;
  domain: string | null;
  client: ClientMatch;
  review: { needed: boolean; reasons: ReviewReason[] };
  parties: Parties;
}

export interface AnalyzeOptions {
  knownNames?: readonly string[];
  minTypeConfidence?: number;
  minClientScore?: number;
  /** The text was recognised from an image classified as a photo. */
  photo?: boolean;
}

export const TYPE_DOMAINS: Readonly<Record<string, string>> = {
  energy_bill: "housing", telecom_bill: "housing", water_bill: "housing", property_tax: "tax",
  health_reimbursement: "health", registered_letter: "letters", statement_of_facts: "letters",
  subscription_cancel: "letters", complaint: "letters", letter: "letters", official_letter: "admin",
  family_allowance: "admin", proof_of_income: "admin", social_security: "health", retirement: "work",
  timesheet_planning: "work", expense_report: "work", presentation: "projects", business_report: "projects",
  meeting_minutes: "projects", commercial_proposal: "projects", brief: "projects", tender: "projects",
  childcare: "identity", brand_guidelines: "creative", manual: "purchases", warranty: "purchases",
};

export const GROUP_DOMAINS: Readonly<Record<DocumentTypeGroupId, string>> = {
  identity: "identity", banking: "bank", tax: "tax", employment: "work", billing: "purchases", legal: "legal",
  insurance: "insurance", health: "health", property: "housing", vehicle: "vehicle", education: "education",
  travel: "travel", admin: "admin", business: "work", utilities: "housing", other: "other",
};

// Whole words, grouped by first character: the web view's engine tries every alternative at every position otherwise.
const wordsRule = (words: readonly string[]) => new RegExp(`\\b(?:${byFirstCharacter(words)})\\b`);
export const BILLING_DOMAIN_RULES: ReadonlyArray<[string, RegExp]> = [
  ["housing", wordsRule([
    "plomberie", "plombier", "chauffe.eau", "chaudiere", "chauffagiste", "cuisine equipee", "salle de bain", "toiture", "couvreur",
    "menuiserie", "electricien", "ravalement", "isolation", "carrelage", "peinture (?:du |des |de la )?(?:salon|chambre|facade|piece)",
    "fuite", "renovation", "fourniture et pose", "travaux", "loyers?",
  ])],
  ["education", wordsRule(["restauration scolaire", "cantine", "periscolaire", "garderie", "accueil du soir", "frais de scolarite", "school fees"])],
  // The stems take their usual endings (kinesitherapie, osteopathe, psychologue...).
  ["health", wordsRule([
    "consultation", "soins", "kinesitherap[a-z]*", "pharmacie", "dentiste", "dental", "orthophon[a-z]*", "osteopath[a-z]*", "psycholog[a-z]*", "medecin",
  ])],
];

export const REFERENCE_PRIORITY: readonly ReferenceKind[] = [
  "invoice", "credit", "quote", "order", "delivery", "contract", "policy", "claim", "receipt", "file", "customer", "other",
];

const CONTENT_DOMAIN_TYPES = new Set(["invoice", "quote", "receipt", "payment_reminder"]);
const CONTENT_REACH = 1200;

export function analyzeDocument(excerpt: string, options: AnalyzeOptions = {}): DocumentAnalysis {
  // Every rule reads the excerpt's one line: no rule may rest on a line break.
  const text = oneLine(excerpt);
  const knownNames = options.knownNames ?? [];
  const minTypeConfidence = options.minTypeConfidence ?? 0.55;
  const minClientScore = options.minClientScore ?? 0.8;

  const entities = extractEntities(text);
  const classification = scoreDocumentTypes(text, entities);
  const people = extractPeople(text, entities);
  const picked = pickAmount(entities.amounts);
  let reference: string | null = null;
  for (const kind of REFERENCE_PRIORITY) {
    const found = entities.references.find((r) => r.kind === kind);
    if (found) {
      reference = found.value;
      break;
    }
  }

  let type: DocumentAnalysis["type"] = classification.best
    ? { id: classification.best.id, group: classification.best.group, fr: classification.best.fr, en: classification.best.en }
    : null;
  let confidence = classification.confidence;
  if (options.photo && (!type || confidence < minTypeConfidence)) {
    const guess = guessPhotoDocumentType(text);
    const guessed = guess && DOCUMENT_TYPES.find((t) => t.id === guess.id);
    if (guessed) {
      type = { id: guessed.id, group: guessed.group, fr: guessed.fr, en: guessed.en };
      confidence = 0.8;
    }
  }

  const accepted = type !== null && confidence >= minTypeConfidence;
  const issuer = detectIssuer(text, accepted && type ? type.group : null);
  // A payslip concerns its employee; its employer is who issued it.
  const notClients = accepted && type?.id === "payslip" && issuer ? [issuer.name] : [];
  const client: ClientMatch = knownNames.length
    ? matchClients(text, knownNames, people, notClients)
    : { best: null, ambiguous: false, others: [] };

  const reasons: ReviewReason[] = [];
  const unreadable = !hasVisible(text, 25) && !entities.mrz;
  if (unreadable) reasons.push("unreadable");
  else if (!type || confidence < minTypeConfidence) reasons.push("unknown_type");
  if (knownNames.length && !unreadable) {
    if (client.best && client.ambiguous) reasons.push("ambiguous_client");
    else if (client.best && client.best.score < minClientScore) reasons.push("uncertain_client");
    else if (!client.best) reasons.push("no_client");
  }

  let domain: string | null;
  if (accepted && type) {
    let contentDomain: string | null = null;
    if (CONTENT_DOMAIN_TYPES.has(type.id) && !issuer?.domain) {
      const head = foldText(text).slice(0, CONTENT_REACH);
      contentDomain = BILLING_DOMAIN_RULES.find(([, rule]) => rule.test(head))?.[0] ?? null;
    }
    domain = (type.group === "billing" && issuer?.domain) || contentDomain || TYPE_DOMAINS[type.id] || GROUP_DOMAINS[type.group];
  } else {
    domain = issuer?.domain ?? null;
  }

  return {
    type,
    typeConfidence: confidence,
    classification,
    entities,
    date: pickDocumentDate(entities.dates),
    amount: picked ? { value: picked.value, currency: picked.currency } : null,
    reference,
    people,
    issuer,
    domain,
    client,
    review: { needed: reasons.length > 0, reasons },
    parties: findParties(text),
  };
}
