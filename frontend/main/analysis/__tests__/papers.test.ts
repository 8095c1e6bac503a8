import { describe, expect, it } from "vitest";
import { analyzeDocument } from "../analyze";
import { PAPERS } from "./fixtures/papers";

describe("whole papers: type, date, amount and issuer together", () => {
  it.each(PAPERS.map((p) => [p.name, p] as const))("%s", (_name, paper) => {
    const result = analyzeDocument(paper.text);
    expect({
      type: result.type?.id ?? null,
      date: result.date,
      amount: result.amount?.value ?? null,
      issuer: result.issuer?.name ?? null,
    }).toEqual({ type: paper.type, date: paper.date, amount: paper.amount, issuer: paper.issuer });
  });

  it("no invoice or payslip carries a card number", () => {
    for (const paper of PAPERS) expect(analyzeDocument(paper.text).entities.cards, paper.name).toEqual([]);
  });
});
