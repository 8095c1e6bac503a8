// How long each kind of paper is worth keeping (indicative French durations), and which
// documents are past it. Nothing is ever deleted.
import type { TranslateFn } from "../../appShell";
import type { LibraryDocument } from "./store";

export type RetentionKind = "retirement" | "life" | "validity" | "owned" | "years" | "contract";
export interface RetentionRule {
  kind: RetentionKind;
  years?: number;
}

const RULES: [RetentionRule, string][] = [
  [{ kind: "retirement" }, "payslip employment_contract employment_certificate"],
  [
    { kind: "life" },
    "retirement medical_report lab_results imaging vaccination birth_certificate marriage_certificate family_record_book " +
      "nationality_certificate diploma notarial_deed will_donation court_decision purchase_agreement",
  ],
  [{ kind: "validity" }, "identity_card passport driving_licence residence_permit warranty"],
  [{ kind: "owned" }, "vehicle_registration"],
  [{ kind: "years", years: 1 }, "property_tax telecom_bill"],
  [{ kind: "years", years: 2 }, "health_reimbursement"],
  [{ kind: "years", years: 3 }, "tax_notice tax_return rent_receipt"],
  [{ kind: "years", years: 5 }, "bank_statement bank_export cheque energy_bill water_bill"],
  [{ kind: "years", years: 10 }, "works_quote"],
  [{ kind: "contract", years: 2 }, "insurance_policy insurance_certificate insurance_notice loan_agreement"],
  [{ kind: "contract", years: 3 }, "lease inventory_of_fixtures"],
];
export const RETENTION_RULES: ReadonlyMap<string, RetentionRule> = new Map(RULES.flatMap(([rule, ids]) => ids.split(" ").map((id) => [id, rule] as const)));

export function retentionRuleOf(doc: LibraryDocument): RetentionRule | undefined {
  return doc.facts.typeId ? RETENTION_RULES.get(doc.facts.typeId) : undefined;
}

export function keepUntilYear(doc: LibraryDocument): number | undefined {
  const rule = retentionRuleOf(doc);
  const year = /^(\d{4})/.exec(doc.facts.date ?? "")?.[1];
  if (rule?.kind !== "years" || !year) return undefined;
  return Number(year) + rule.years!;
}

export function listArchivable(docs: readonly LibraryDocument[], now: Date): LibraryDocument[] {
  const year = now.getFullYear();
  return docs
    .filter((d) => {
      const last = keepUntilYear(d);
      return last !== undefined && last < year;
    })
    .sort((a, b) => ((a.facts.date ?? "") < (b.facts.date ?? "") ? -1 : (a.facts.date ?? "") > (b.facts.date ?? "") ? 1 : 0));
}

export function retentionLabel(doc: LibraryDocument, t: TranslateFn): string | undefined {
  const rule = retentionRuleOf(doc);
  if (!rule) return undefined;
  switch (rule.kind) {
    case "years": {
      const last = keepUntilYear(doc);
      return last !== undefined ? t("docKeepUntil", { year: last }) : t("docKeepYears", { n: rule.years! });
    }
    case "retirement":
      return t("docKeepRetirement");
    case "life":
      return t("docKeepLife");
    case "validity":
      return t("docKeepValidity");
    case "owned":
      return t("docKeepOwned");
    case "contract":
      return t("docKeepContract", { n: rule.years! });
  }
}

/** A document's date as people read it: "14 mars 2025" / "14 Mar 2025", or "mars 2025" without a day. */
export function formatDocDate(date: string | null | undefined, language: "fr" | "en"): string {
  const m = date ? /^(\d{4})(?:-(\d{2}))?(?:-(\d{2}))?/.exec(date) : null;
  if (!m) return "";
  const local = new Date(Number(m[1]), m[2] ? Number(m[2]) - 1 : 0, m[3] ? Number(m[3]) : 1);
  const locale = language === "en" ? "en-GB" : "fr-FR";
  return m[3]
    ? local.toLocaleDateString(locale, { day: "numeric", month: "short", year: "numeric" })
    : local.toLocaleDateString(locale, { month: "long", year: "numeric" });
}
