import { describe, expect, it } from "vitest";
import { analyzeDocument, type DocumentAnalysis } from "../analyze";
import { renderNameTemplate } from "../nameTemplate";

const invoice = analyzeDocument("Facture n° 2024/001\nDate de facture : 12/03/2024\nNet à payer : 1 234,50 €\nMontant HT 1 000 € TVA 20 %");

function withFields(fields: Partial<DocumentAnalysis>): DocumentAnalysis {
  return { ...invoice, ...fields };
}

describe("file names from a template", () => {
  it.each([
    ["a segment without client is dropped", "{client} – {type} – {date}", {}, "Facture – 2024-03-12"],
    ["the only segment incomplete", "{type} {reference}", { reference: null }, null],
    ["the amount", "{amount}", {}, "1234,50 EUR"],
    ["a slash in the reference", "{type} {reference}", {}, "Facture 2024 001"],
    ["year and month", "{year}-{month} {original}", {}, "2024-03 scan_0012"],
    ["group label", "{group} – {type}", {}, "Factures – Facture"],
    ["unknown placeholders vanish", "{type} {nothing} – {date}", {}, "Facture – 2024-03-12"],
    ["unbalanced braces stay text", "{type – {date}}", {}, "{type – 2024-03-12}"],
    ["only separators", " – - – ", {}, null],
    ["trailing dots removed", "{type}...", {}, "Facture"],
    ["the people's first name as client", "{client}", { people: [{ name: "Lina Moreau", source: "label", weight: 0.8 }] }, "Lina Moreau"],
    ["path pieces from the text", "{reference} – {type}", { reference: "../../etc/passwd" }, "etc passwd – Facture"],
    ["control characters", "{reference}", { reference: "A\u0000B\u001fC\nD" }, "A B C D"],
    ["an empty template", "", {}, null],
  ])("%s", (_why, template, fields, expected) => {
    expect(renderNameTemplate(template, { analysis: withFields(fields as Partial<DocumentAnalysis>), original: "scan_0012", language: "fr" })).toBe(expected);
  });

  it("uses the English labels", () => {
    expect(renderNameTemplate("{group} – {type}", { analysis: invoice, original: "x", language: "en" })).toBe("Invoices – Invoice");
  });

  it("prefers the given client name, and never substitutes inside a value", () => {
    const name = renderNameTemplate("{client} – {date}", { analysis: invoice, original: "x", language: "fr", clientName: "Studio {date}" });
    expect(name).toBe("Studio {date} – 2024-03-12");
  });

  it("cuts to 150 characters without splitting an emoji", () => {
    const long = renderNameTemplate("{client}", { analysis: invoice, original: "x", language: "fr", clientName: "a".repeat(149) + "😀 fin" });
    expect(long).toBe("a".repeat(149));
    const plain = renderNameTemplate("{original}", { analysis: invoice, original: "b".repeat(300), language: "fr" });
    expect(plain).toBe("b".repeat(150));
    expect(renderNameTemplate("x".repeat(300), { analysis: invoice, original: "", language: "fr" })?.length).toBe(150);
  });

  it.each([
    ["{reference} – {type}", "../../", "Facture"],
    ["{reference}", "../../", null],
    ["{reference}", ".hidden", "hidden"],
    ["{type} {reference}", "..\\..\\x", "Facture .. .. x"],
  ])("a reference %s made of %j gives one harmless name", (template, reference, expected) => {
    const name = renderNameTemplate(template, { analysis: withFields({ reference }), original: "x", language: "fr" });
    expect(name).toBe(expected);
  });
});
