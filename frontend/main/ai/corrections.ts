// With the whole folder in view: facts about the person (owner, hospitality or teaching job,
// design work) correct each document's domain by fixed word lists.
import { getLanguage } from "../../appShell/i18n";
import { detectDesignKind, MINOR_DESIGN_KINDS } from "../analysis/designKind";
import type { ContentInfo, DesignKind, DocumentFacts } from "../analysis/facts";
import { namesMatch } from "../analysis/names";
import { detectOwner } from "../analysis/owner";
import {
  ATTENDANCE_WORDS,
  BOOKING_WORDS,
  DESIGN_WORDS,
  fileNameOf,
  foldWords,
  HOSPITALITY_PLACES,
  HOSPITALITY_ROUTINES,
  REVISION_WORDS,
  SCHOOL_WORDS,
  SERVICE_ROUTINES,
  SPORT_WORDS,
  TEACHER_WORDS,
} from "./words";

export interface FolderContext {
  design: Map<string, DesignKind>;
  owner: string | null;
  hospitality: boolean;
  teaching: boolean;
}

export type ReadingResults = Map<string, ContentInfo>;

const SCHOOL_RECORD_TYPES: ReadonlySet<string> = new Set(["transcript", "school_certificate", "diploma", "scholarship"]);
const text = (value: unknown) => (typeof value === "string" ? value : "");

export function folderContext(results: ReadingResults): FolderContext {
  const design = new Map<string, DesignKind>();
  let routines = 0;
  let teachers = 0;
  let hospitality = false;
  const allFacts: DocumentFacts[] = [];
  for (const [path, info] of results) {
    const facts = info?.facts;
    if (!facts) continue;
    allFacts.push(facts);
    const name = fileNameOf(path);
    const T = `${foldWords(name)} ${foldWords(text(facts.topic))} ${foldWords(text(facts.issuer))}`;
    const kind = detectDesignKind(name, text(facts.topic), info.docType === "charte_graphique" ? "charte_graphique" : facts.typeId);
    if (kind) design.set(path, kind);
    const workish = facts.typeId === "payslip" || facts.typeId === "employment_contract" || facts.domain === "work";
    if (workish && HOSPITALITY_PLACES.test(T)) hospitality = true;
    if (SERVICE_ROUTINES.test(T)) routines++;
    if ((facts.domain === "work" || facts.typeId === "payslip") && TEACHER_WORDS.test(`${T} ${foldWords(text(facts.typeLabel))}`)) teachers++;
  }
  if (design.size < 2) for (const [path, kind] of design) if (MINOR_DESIGN_KINDS.has(kind)) design.delete(path);
  return { design, owner: detectOwner(allFacts), hospitality: hospitality || routines >= 2, teaching: teachers >= 2 };
}

function sameAsOwner(person: string, owner: string | null): boolean {
  if (!owner) return false;
  if (namesMatch(person, owner)) return true;
  const folded = foldWords(person).trim();
  const ownerWords = foldWords(owner).trim().split(/\s+/);
  return folded !== "" && folded === ownerWords[ownerWords.length - 1];
}

const PROTECTED = new Set(["tax", "bank", "identity", "health", "sport"]);
const NOT_SPORT = new Set(["tax", "bank", "identity", "health", "insurance", "work"]);

/** Corrects one reading in place; true when a deciding rule applied. */
export function correctDocument(path: string, info: ContentInfo, context: FolderContext): boolean {
  if (!info?.facts) return false;
  const facts: DocumentFacts = { ...info.facts };
  info.facts = facts;
  const T = `${foldWords(fileNameOf(path))} ${foldWords(text(facts.topic))}`;
  const decide = (domain: string, extra: Partial<DocumentFacts> = {}) => {
    Object.assign(facts, { domain, project: null }, extra);
    return true;
  };

  const kind = context.design.get(path);
  if (kind) return decide("creative", { designKind: kind });
  if (facts.domain === "creative" && !DESIGN_WORDS.test(T)) {
    const ai = info.aiDomain && info.aiDomain !== "creative" ? info.aiDomain : null;
    facts.domain = info.fallbackDomain ?? ai ?? null;
    facts.designKind = null;
  }
  const domain = facts.domain ?? null;

  const hotelRoutine = context.hospitality && HOSPITALITY_ROUTINES.test(T) && !BOOKING_WORDS.test(T);
  if ((SERVICE_ROUTINES.test(T) || hotelRoutine) && !ATTENDANCE_WORDS.test(T) && !SPORT_WORDS.test(T) && !PROTECTED.has(domain ?? "")) {
    return decide("work");
  }

  const M = `${T} ${foldWords(text(facts.issuer))}`;
  const schoolish =
    ((domain === null || ["education", "projects", "admin", "other"].includes(domain)) && SCHOOL_WORDS.test(M)) ||
    (domain === "travel" && /\b(?:scolaires?|eleves?)\b/.test(M));
  if (context.teaching && (schoolish || domain === "work")) {
    const person = text(facts.person).trim();
    const personal =
      SCHOOL_RECORD_TYPES.has(text(facts.typeId)) || (person.includes(" ") && !sameAsOwner(person, context.owner));
    if (!personal && schoolish) return decide("work");
    if (personal && SCHOOL_WORDS.test(M)) return decide("education");
  }

  if (!context.teaching && REVISION_WORDS.test(T) && (domain === null || ["work", "projects", "other"].includes(domain))) {
    return decide("education");
  }

  if (ATTENDANCE_WORDS.test(T)) {
    return decide("work", {
      typeId: null,
      typeLabel: getLanguage() === "en" ? "Attendance sheet" : "Feuille d’émargement",
      sender: null,
      recipient: null,
    });
  }

  if (SPORT_WORDS.test(T) && !NOT_SPORT.has(domain ?? "")) return decide("sport");
  return false;
}

export function applyFolderCorrections(results: ReadingResults): void {
  const context = folderContext(results);
  for (const [path, info] of results) correctDocument(path, info, context);
}
