// A readable title for a document that gets a new name: month, type and who it concerns.
import type { DocumentFacts } from "./readerTypes";
import { text } from "./domains";

const PERSONAL_PAPERS = new Set([
  "identity_card", "passport", "driving_licence", "residence_permit", "birth_certificate", "diploma", "transcript",
  "school_certificate", "vaccination", "cv",
]);
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f\u007f-\u009f]/g;

/** "YYYY-MM – Type – Who" without extension, or null when the facts say too little. */
export function documentTitle(facts: DocumentFacts, { requireWho }: { requireWho: boolean }): string | null {
  const label = text(facts?.typeLabel).trim();
  if (!label) return null;
  const person = text(facts.person).trim();
  const who = PERSONAL_PAPERS.has(text(facts.typeId)) && person ? person : text(facts.issuer).trim();
  const date = text(facts.date).trim();
  if (!who && (!date || requireWho)) return null;
  const joined = [date.slice(0, 7), label, who].filter((p) => p !== "").join(" – ");
  const clean = joined.replace(UNSAFE, " ").replace(/\s+/g, " ").trim();
  const cut = Array.from(clean).slice(0, 120).join("").trim();
  return cut === "" ? null : cut;
}
