import { describe, expect, it } from "vitest";
import { analyzeDocument } from "../analyze";
import type { DocumentEntities } from "../types";
import { excerptOf } from "./excerpt";
import { WHOLE_PAPERS } from "./fixtures/wholePapers";

const compact = (id: string) => id.replace(/[\s.-]/g, "").toUpperCase();

/** Identifiers found that are not part of one the paper holds. */
function foreignIds(entities: DocumentEntities, held: readonly string[]): string[] {
  const holds = (id: string) => held.some((h) => compact(h).includes(compact(id)));
  const found = [
    ...entities.ibans.map((i) => i.value), ...entities.bics, ...entities.ribs, ...entities.sirens, ...entities.sirets,
    ...entities.vatNumbers.map((v) => v.value), ...entities.nirs, ...entities.vins, ...entities.plates,
  ];
  const cards = entities.cards.filter((card) => !held.some((h) => compact(h).endsWith(card.slice(-4))));
  return [...found.filter((id) => !holds(id)), ...cards];
}

// Each paper as the program reads it: its extracted text made into the excerpt, then analysed.
// The few the rules still read wrong are measured by the accuracy bench only.
describe("whole papers, read from their excerpt", () => {
  it.each(WHOLE_PAPERS.filter((p) => !p.missed).map((p) => [p.name, p] as const))("%s", (_name, paper) => {
    const result = analyzeDocument(excerptOf(paper.text));
    expect({
      type: result.type?.id ?? null,
      date: result.date,
      amount: result.amount?.value ?? null,
      issuer: result.issuer?.name ?? null,
      foreignIds: foreignIds(result.entities, paper.ids ?? []),
      zone: result.entities.mrz?.number ?? null,
      ...(paper.people ? { people: result.people.map((p) => p.name).filter((n) => paper.people!.includes(n)) } : {}),
    }).toEqual({
      type: paper.type,
      date: paper.date,
      amount: paper.amount,
      issuer: paper.issuer,
      foreignIds: [],
      zone: paper.mrz ?? null,
      ...(paper.people ? { people: paper.people } : {}),
    });
  });
});
