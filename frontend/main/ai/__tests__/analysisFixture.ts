// A DocumentAnalysis with only what a test sets; the rest empty.
import type { DocumentAnalysis } from "../../analysis/analyze";

export function analysisOf(part: Partial<DocumentAnalysis> & { typeId?: string; group?: string } = {}): DocumentAnalysis {
  const { typeId, group, ...rest } = part;
  return {
    type: typeId ? ({ id: typeId, group: group ?? "admin", fr: `fr:${typeId}`, en: `en:${typeId}` } as DocumentAnalysis["type"]) : null,
    typeConfidence: 0,
    classification: {} as DocumentAnalysis["classification"],
    entities: { dates: [], amounts: [], references: [], mrz: null } as unknown as DocumentAnalysis["entities"],
    date: null,
    amount: null,
    reference: null,
    people: [],
    issuer: null,
    domain: null,
    client: { best: null } as unknown as DocumentAnalysis["client"],
    review: { needed: false, reasons: [] },
    parties: { sender: null, recipient: null },
    ...rest,
  };
}
