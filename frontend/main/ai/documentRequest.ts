// One short model question per document the rules could not settle, the tolerant reading of
// its one-line answer, and the merge in which the rules keep the last word on firm signs.
import { getLanguage } from "../../appShell/i18n";
import type { DocumentAnalysis } from "../analysis/analyze";
import { detectDesignKind } from "../analysis/designKind";
import { isGenericDocumentName, type ContentInfo, type DocumentFacts } from "../analysis/facts";
import { callAI } from "./aiClient";
import { aiDomainOf, DESIGN_WORDS, DOMAIN_GUIDE, foldWords } from "./words";

export const BILL_TYPES: ReadonlySet<string> = new Set(["invoice", "quote", "credit_note", "payment_reminder"]);
export const WEAK_TYPES: ReadonlySet<string> = new Set([
  "accommodation_booking", "event_ticket", "car_rental", "manual", "newsletter", "ebook",
  "contact_sheet", "inventory_of_fixtures", "meeting_minutes", "timesheet_planning",
]);
export const TRAVEL_BOOKING_TYPES: ReadonlySet<string> = new Set(["accommodation_booking", "event_ticket", "car_rental"]);
export const AI_DOC_TYPES: readonly string[] = [
  "facture", "devis", "contrat", "administratif", "projet", "scan", "charte_graphique",
  "cv", "courrier", "rapport", "presentation", "tableur", "manuel", "autre",
];
const DOC_TYPE_LABELS: Readonly<Record<string, { fr: string; en: string }>> = {
  facture: { fr: "Facture", en: "Invoice" },
  devis: { fr: "Devis", en: "Quote" },
  contrat: { fr: "Contrat", en: "Contract" },
  cv: { fr: "CV", en: "CV" },
  courrier: { fr: "Courrier", en: "Letter" },
  rapport: { fr: "Rapport", en: "Report" },
  presentation: { fr: "Présentation", en: "Presentation" },
  manuel: { fr: "Notice", en: "Manual" },
  charte_graphique: { fr: "Charte graphique", en: "Brand guidelines" },
};
const GENERIC_FOLDER_NAMES = /^(divers|autres?|documents?|fichiers?|misc|other|others|files?|sans[\s_-]?titre|untitled)$/i;
const KNOWN_FOLDERS_SENT = 25;

/** One document queued for the model by the reading pipeline. */
export interface QueuedDocument {
  file: { name: string; extension?: string };
  excerpt: string;
  /** The whole text, masked: what titles, issuers and projects are checked against. */
  source: string;
  analysis: DocumentAnalysis;
}

export interface ParsedAnswer {
  docType: string;
  folder: string;
  title?: string;
  sure: boolean;
  aiDomain: string | null;
  aiIssuer: string | null;
  topic: string | null;
}

// ---- cleaning names proposed by the model ----

export function cleanName(text: string): string {
  return text
    .replace(/[<>:"/\\|?*\u0000-\u001f]/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/[.\s]+$/, "");
}

/** A leading dot would make a hidden folder or file here. */
const stripLeadingDots = (text: string) => text.replace(/^[.\s]+/, "");

export function cleanFolderName(text: unknown): string {
  if (typeof text !== "string") return "";
  const name = stripLeadingDots(cleanName(text.replace(/_/g, " "))).slice(0, 40).trim();
  if (!name || GENERIC_FOLDER_NAMES.test(name)) return "";
  return name.charAt(0).toUpperCase() + name.slice(1);
}

export function cleanTitle(text: unknown): string | undefined {
  if (typeof text !== "string") return undefined;
  const title = stripLeadingDots(cleanName(text).replace(/\.[\p{L}\d]{2,5}$/u, ""))
    .replace(/\s+/g, "_")
    .replace(/_+/g, "_")
    .replace(/^_+|_+$/g, "")
    .slice(0, 80);
  return title.length >= 3 ? title : undefined;
}

// ---- answer parsing ----

const EMPTY_FIELD = /^(?:-|null|none|aucun|n\/a)?$/i;
const NOT_SURE = /^(?:0|false|non|no)$/i;

function field(fields: readonly string[], index: number): string {
  const value = fields[index];
  return value === undefined || EMPTY_FIELD.test(value) ? "" : value;
}

export function parseDocumentAnswer(text: unknown): ParsedAnswer | null {
  if (typeof text !== "string") return null;
  const line = text
    .split(/\r?\n/)
    .map((l) => l.trim().replace(/^`+|`+$/g, "").trim())
    .find((l) => l.split("|").length >= 3);
  if (!line) return null;
  const fields = line.split("|").map((f) => f.trim());
  let type = 0, domain = -1, issuer = -1, project: number, subject = -1, title: number, sure: number;
  if (fields.length >= 7) [domain, issuer, project, subject, title, sure] = [1, 2, 3, 4, 5, 6];
  else if (fields.length === 6) [domain, issuer, project, title, sure] = [1, 2, 3, 4, 5];
  else [project, title, sure] = [1, 2, 3];
  const rawType = field(fields, type).toLowerCase();
  const issuerText = domain >= 0 && issuer >= 0 ? field(fields, issuer) : "";
  const subjectText = subject >= 0 ? field(fields, subject) : "";
  const projectText = field(fields, project);
  const titleText = field(fields, title);
  const domainText = domain >= 0 ? field(fields, domain) : "";
  const cleanedIssuer = issuerText ? cleanName(issuerText).slice(0, 50).trim() : "";
  const cleanedTopic = subjectText ? cleanName(subjectText).replace(/\s+/g, " ").trim().slice(0, 80).trim() : "";
  return {
    docType: AI_DOC_TYPES.includes(rawType) ? rawType : "autre",
    folder: projectText ? cleanFolderName(projectText) : "",
    title: titleText ? cleanTitle(titleText) : undefined,
    sure: !NOT_SURE.test(field(fields, sure)),
    aiDomain: domainText ? aiDomainOf(domainText) : null,
    aiIssuer: cleanedIssuer || null,
    topic: cleanedTopic || null,
  };
}

// ---- checks against the document itself ----

const PLACEHOLDER_WORD = /(?:^|_)(?:type|sujet|subject|date|titre|title)(?:_|$)/i;

export function validateAITitle(title: string | undefined, fileName: string, source: string): string | undefined {
  if (!title || !isGenericDocumentName(fileName) || PLACEHOLDER_WORD.test(title)) return undefined;
  const haystack = `${fileName} ${source}`;
  for (const year of title.match(/(?:19|20)\d\d/g) ?? []) if (!haystack.includes(year)) return undefined;
  return title;
}

function foldPlain(text: string): string {
  return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/[^a-z0-9]+/g, " ").trim();
}

export function mentionedIn(name: string, text: string): boolean {
  const word = foldPlain(name).split(" ").find((w) => w.length >= 3);
  return word !== undefined && ` ${foldPlain(text)} `.includes(word);
}

// ---- facts ----

/** What the rules alone say of a document. */
export function factsFromAnalysis(analysis: DocumentAnalysis, language: string): DocumentFacts {
  const typed = analysis.type !== null && analysis.typeConfidence >= 0.55;
  const issuerName = analysis.issuer?.name ?? null;
  const issuerLower = (issuerName ?? "").toLowerCase();
  const person = analysis.people.find(
    (p) => p.source !== "salutation" && p.weight >= 0.6 && !(issuerLower && issuerLower.includes(p.name.toLowerCase())),
  );
  const dates = analysis.entities?.dates ?? [];
  const fullDate = (kind: string) => dates.find((d) => d.kind === kind && d.iso.length === 10)?.iso ?? null;
  const facts: DocumentFacts = {
    domain: analysis.domain,
    typeId: typed ? analysis.type!.id : null,
    typeLabel: typed ? (language === "en" ? analysis.type!.en : analysis.type!.fr) : null,
    issuer: issuerName,
    date: analysis.date,
    amount: analysis.amount?.value ?? null,
    reference: analysis.reference,
    person: person?.name ?? null,
    expiry: analysis.entities?.mrz?.expiryDate ?? fullDate("expiry"),
    due: fullDate("due"),
  };
  if (analysis.type && BILL_TYPES.has(analysis.type.id)) {
    facts.sender = analysis.parties?.sender ?? null;
    facts.recipient = analysis.parties?.recipient ?? null;
  }
  return facts;
}

// ---- the prompt ----

export function buildDocumentPrompt(language: string, long: boolean): string {
  const L = language === "fr" ? "français" : "anglais";
  const lines = [
    "Tu ranges UN document (nom, extension, début du texte ; données sensibles masquées). Réponds par UNE ligne : type|domaine|emetteur|projet|sujet|title|sure",
    "- type : facture, devis, contrat, administratif, projet, scan, charte_graphique, cv, courrier, rapport, presentation, tableur, manuel ou autre.",
    `- domaine : d'après le SUJET du document (ce dont il parle), jamais d'après un mot isolé : ${DOMAIN_GUIDE}`,
    "  En cas de doute entre deux domaines, prends autre et mets sure à 0.",
    "- emetteur : l'entreprise ou l'organisme qui a émis le document (fournisseur, banque, employeur, administration, médecin), écrit comme dans le texte ; « - » s'il n'apparaît pas ; jamais le client ni le destinataire.",
    `- projet : le nom du projet ou du client concerné s'il est ÉCRIT dans le texte (ex. « Atelier Lumen », « Refonte Orbis »), en ${L} ; sinon « - ».`,
    `- sujet : ce dont parle le document en 3 à 8 mots précis en ${L} (ex. « routine du service petit déjeuner de l'hôtel », « plan nutrition pour un semi-marathon », « facture de travaux de miniature »), sans nom de personne ni numéro.`,
    "- title : « - » si le nom actuel dit déjà ce que c'est (ex. « Facture EDF mars 2024 », « Contrat de bail Dupuis », « CV Martin ») ; un nouveau titre SEULEMENT si le nom est un hash, un nombre, un code ou un mot générique (ex. « 3f9a2c7b1e », « 4829163 », « AB12 », « scan_0012 », « download ») : type, sujet et date séparés par des tirets bas (ex. Facture_Emetteur_AAAA-MM), uniquement avec des mots écrits dans le texte.",
    "- sure : 1, ou 0 si le texte est trop court, sans sens ou ambigu.",
  ];
  if (long) lines.push("L'extrait est long : décide maintenant (sure à 1 sauf texte inexploitable).");
  lines.push(
    "Exemples :",
    "facture|logement|Énergie Ouest|-|facture d'électricité du logement|-|1",
    "administratif|sante|Dr Claire Morel|-|ordonnance de médecin généraliste|Ordonnance_Dr_Morel_2024-02|1",
    "presentation|projet|-|Atelier Lumen|proposition de refonte du site web pour un client|-|1",
  );
  return lines.join("\n");
}

// ---- the merge ----

export async function mergeAIAnswer(
  item: QueuedDocument,
  prompt: string,
  knownFolders: readonly string[],
): Promise<ContentInfo | null> {
  const name = item.file.name;
  const ext = (item.file.extension ?? (name.includes(".") ? name.slice(name.lastIndexOf(".") + 1) : "")).toLowerCase();
  const user = JSON.stringify({ known_folders: knownFolders.slice(0, KNOWN_FOLDERS_SENT), file: { name, ext, text: item.excerpt } });
  const answer = await callAI({
    messages: [{ role: "system", content: prompt }, { role: "user", content: user }],
    temperature: 0.2,
    maxTokens: 110,
  });
  const parsed = parseDocumentAnswer(answer.content);
  if (!parsed) return null;
  parsed.title = validateAITitle(parsed.title, name, item.source);
  const language = getLanguage();
  const analysis = item.analysis;
  const base = factsFromAnalysis(analysis, language);
  const topic = parsed.topic ?? "";
  const design =
    detectDesignKind(name, parsed.topic, parsed.docType) !== null || DESIGN_WORDS.test(foldWords(`${name} ${topic}`));
  const ai = parsed.aiDomain === "creative" && !design ? null : parsed.aiDomain;
  const typeId = base.typeId ?? null;
  const booking = typeId !== null && TRAVEL_BOOKING_TYPES.has(typeId) && (ai === null || ai === "housing" || ai === "purchases" || ai === "other");
  const issuerDomain = analysis.issuer?.domain ?? null;
  const taxIssuer = issuerDomain === "tax";
  const baseDomain = base.domain ?? null;

  let domain: string | null;
  if (parsed.docType === "charte_graphique" && design) domain = "creative";
  else if (typeId && !WEAK_TYPES.has(typeId) && baseDomain) domain = baseDomain;
  else if (booking) domain = "travel";
  else if (taxIssuer) domain = "tax";
  else if (ai !== null) domain = ai;
  else if (baseDomain === "creative" && !design) domain = null;
  else domain = baseDomain;

  const issuer =
    parsed.docType === "cv"
      ? null
      : (base.issuer ?? (parsed.aiIssuer && mentionedIn(parsed.aiIssuer, `${name} ${item.source}`) ? parsed.aiIssuer : null));
  const anchored =
    (typeId !== null && TRAVEL_BOOKING_TYPES.has(typeId) && domain === "travel") ||
    taxIssuer ||
    (issuerDomain !== null && issuerDomain === domain);
  const fallbackDomain = ai && ai !== "creative" ? ai : baseDomain !== "creative" ? baseDomain : null;

  const weak = typeId !== null && WEAK_TYPES.has(typeId);
  const facts: DocumentFacts = { ...base, domain, issuer };
  if (weak) facts.typeId = null;
  const label = DOC_TYPE_LABELS[parsed.docType];
  facts.typeLabel = !weak && base.typeLabel
    ? base.typeLabel
    : parsed.docType === "charte_graphique" && !design
      ? null
      : label
        ? (language === "en" ? label.en : label.fr)
        : null;
  if (parsed.docType === "cv" && !typeId) facts.typeId = "cv";
  facts.project =
    domain === "projects" && parsed.folder && mentionedIn(parsed.folder, `${name} ${item.source}`) ? parsed.folder : null;
  facts.topic = parsed.topic;

  const info: ContentInfo = {
    docType: parsed.docType,
    folder: parsed.folder,
    sure: parsed.sure,
    facts,
    anchored,
    fallbackDomain,
  };
  if (parsed.title) info.title = parsed.title;
  if (parsed.aiDomain) info.aiDomain = parsed.aiDomain;
  if (parsed.aiIssuer) info.aiIssuer = parsed.aiIssuer;
  if (parsed.topic) info.topic = parsed.topic;
  return info;
}
