// Whose documents a folder holds, and what that changes for one document's facts.
import type { DocumentFacts } from "./facts";
import { looksLikePerson, nameKey, namesMatch } from "./names";

export const PERSONAL_PAPER_TYPES: ReadonlySet<string> = new Set([
  "identity_card", "passport", "driving_licence", "residence_permit", "rib", "bank_statement", "payslip",
  "cv", "tax_notice", "tax_return", "employment_contract", "employment_certificate", "social_security",
  "health_reimbursement",
]);

export const BILLING_TYPES: ReadonlySet<string> = new Set(["invoice", "quote", "credit_note", "payment_reminder"]);

const INDIVIDUAL_ENTREPRENEUR = /\s+(?:EIRL|EI|micro.entrepreneur|entrepreneur individuel)$/i;

interface OwnerCandidate {
  name: string;
  papers: number;
  sent: number;
}

/** The user's own company when given, else the person most named on personal papers or as a bill's sender. */
export function detectOwner(factsList: ReadonlyArray<DocumentFacts | null | undefined>, ownCompany?: string | null): string | null {
  const own = (ownCompany ?? "").trim();
  if (own) return own;
  const candidates: OwnerCandidate[] = [];
  const count = (name: string, field: "papers" | "sent") => {
    if (!nameKey(name)) return;
    const known = candidates.find((c) => namesMatch(c.name, name));
    if (known) known[field]++;
    else candidates.push({ name, papers: field === "papers" ? 1 : 0, sent: field === "sent" ? 1 : 0 });
  };
  for (const facts of factsList) {
    if (!facts) continue;
    const type = facts.typeId ?? "";
    if (facts.person && PERSONAL_PAPER_TYPES.has(type)) count(facts.person, "papers");
    const sender = (facts.sender ?? "").replace(INDIVIDUAL_ENTREPRENEUR, "").trim();
    if (BILLING_TYPES.has(type) && sender && looksLikePerson(sender)) count(sender, "sent");
  }
  let owner: OwnerCandidate | null = null;
  for (const c of candidates) {
    if (c.papers + c.sent < 2 || (c.papers < 1 && c.sent < 3)) continue;
    if (!owner || 2 * c.papers + c.sent > 2 * owner.papers + owner.sent) owner = c;
  }
  return owner?.name ?? null;
}

/** Marks a bill the owner sent as issued by the user, and drops the owner as issuer elsewhere. */
export function applyOwner(facts: DocumentFacts, owner: string | null | undefined): DocumentFacts {
  if (!owner) return facts;
  if (!BILLING_TYPES.has(facts.typeId ?? "")) {
    return namesMatch(facts.issuer, owner) ? { ...facts, issuer: null } : facts;
  }
  const sentByOwner = facts.sender ? namesMatch(facts.sender, owner) : namesMatch(facts.issuer, owner);
  if (!sentByOwner) return { ...facts, emitted: false };
  const counterpart = facts.recipient && !namesMatch(facts.recipient, owner) ? facts.recipient : null;
  return { ...facts, emitted: true, issuer: counterpart, domain: "work" };
}
