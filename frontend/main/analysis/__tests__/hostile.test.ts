import { describe, expect, it } from "vitest";
import { analyzeDocument } from "../analyze";
import { extractEntities } from "../entities";
import { guessPhotoDocumentType, scoreDocumentTypes } from "../scoring";

const KB5 = 5000;
const hostile: Array<[string, string]> = [
  ["empty", ""],
  ["white space only", " \n\t \r\n  "],
  ["one repeated letter", "a".repeat(KB5)],
  ["a long run of digits", "7".repeat(KB5)],
  ["spaces and dots", ". ".repeat(KB5 / 2)],
  ["digits with spaces", "12 ".repeat(KB5 / 3)],
  ["500 '<'", "<".repeat(500)],
  ["zone-like lines", ("P<FRA" + "<".repeat(39) + "\n").repeat(100)],
  ["e-mail-like run", "a.".repeat(KB5 / 2) + "@"],
  ["no line breaks", "Facture n° 12 Total TTC 10 € ".repeat(170)],
  ["NUL and control characters", "Fac\u0000ture\u0001 n° 12\u0007 Total\u001b TTC 10 €"],
  ["lone surrogates and BOM", "\ufeffFacture \ud800 n° 12 \udc00 total 10 €"],
  ["Arabic and Chinese", "فاتورة رقم ١٢٣ المجموع ١٠٠ ريال 发票号码 12345 总计 100 元"],
  ["OCR noise", "bu11etin de sa1aire |'emp|oyeur n0m : DUP0NT net a payer 1 5OO,OO €"],
  ["identifier look-alikes", "FR00 0000 0000 0000 0000 0000 000 SIRET 123 456 789 00012 4970 1012 3456 7894 31/02/2024 00/13/2024 1.2.3 € 1,234,567.89 $"],
  ["month words glued", "janvier".repeat(700)],
  ["label runs", "facture ".repeat(600)],
  ["hyphens and slashes", "-/".repeat(KB5 / 2)],
  ["capitalised words without end", "Jean ".repeat(KB5 / 5)],
  ["labels without values", "Nom : Client : Fournisseur : ".repeat(KB5 / 30)],
  ["legal forms in a row", "SARL SAS Dupont ".repeat(KB5 / 16)],
  ["one very long line of names", ("Madame Claire Petit de la Tour " + "x".repeat(20)).repeat(100)],
];

function analyseAll(text: string) {
  const entities = extractEntities(text);
  const result = scoreDocumentTypes(text, entities);
  guessPhotoDocumentType(text);
  analyzeDocument(text, { knownNames: ["Claire Petit", "Dupont", "SARL Le Cabinet"], photo: true });
  return result;
}

// An ordinary document of the same length, timed in the same run, so a loaded machine slows
// both sides alike.
const ORDINARY = "Facture n° FA-2024-0012 du 12/03/2024. EDF, 22-30 avenue de Wagram, 75008 Paris. Total TTC 84,20 €.\n".repeat(50);
function elapsed(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

describe("hostile input", () => {
  it.each(hostile)("%s: no throw, bounded time", (_why, text) => {
    const ordinary = elapsed(() => analyseAll(ORDINARY));
    let result = analyseAll("");
    const took = elapsed(() => (result = analyseAll(text)));
    // Generous: a catastrophic pattern takes seconds or never ends.
    expect(took).toBeLessThan(Math.max(1500, 40 * ordinary));
    expect(result.confidence).toBeGreaterThanOrEqual(0);
    expect(result.confidence).toBeLessThanOrEqual(1);
  });

  it("drops candidates that fail their checks", () => {
    const entities = extractEntities(hostile.find(([why]) => why === "identifier look-alikes")![1]);
    expect(entities.ibans).toEqual([]);
    expect(entities.sirets).toEqual([]);
    expect(entities.cards).toEqual([]);
    expect(entities.dates).toEqual([]);
    expect(new Set(entities.amounts.map((a) => a.value))).toEqual(new Set([1234567.89]));
  });
});
