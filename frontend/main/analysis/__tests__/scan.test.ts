import { describe, expect, it } from "vitest";
import { byFirstCharacter, matchesAt, notAfter, occurrences } from "../scan";

const all = (source: string, flags: string, text: string) => [...text.matchAll(new RegExp(`(${source})`, flags))].map((m) => [m.index, m[1]]);

describe("alternatives written once per leading character", () => {
  it.each([
    { words: ["sept", "septembre", "mars", "mar"], text: "septembre, sept. mars ou mar" },
    // A class-led alternative between two "e" words: it is still tried before "el".
    { words: ["ex", "[ée]l[èe]ve", "el"], text: "un eleve, une élève, el, ex" },
    { words: ["el", "[ée]l[èe]ve", "ex"], text: "un eleve, une élève, el, ex" },
    { words: ["co-?emprunteur", "client", "nom", "nom et pr[ée]nom"], text: "Nom et prénom : co emprunteur, CLIENT" },
    { words: ["M\\.", "Mme", "Monsieur", "Me"], text: "M. Dupont, Mme Durand, Monsieur, Me Leroy" },
  ])("finds what the plain list finds in $text", ({ words, text }) => {
    for (const flags of ["g", "gi"]) expect(all(byFirstCharacter(words), flags, text)).toEqual(all(words.join("|"), flags, text));
  });

  it("refuses capturing groups, which would be renumbered", () => {
    expect(() => byFirstCharacter(["a(b)", "ac"])).toThrow();
  });
});

describe("a pattern tried only where its plain start occurs", () => {
  const global = (source: string, text: string) => [...text.matchAll(new RegExp(source, "g"))].map((m) => [m.index, m[0]]);
  it.each([
    // The first "ttc" lies inside the first match: it starts no match of its own.
    { source: "(?:total|ttc)[^\\d]{0,9}\\d+", starts: ["total", "ttc"], text: "total ttc 12, ttc 4" },
    // One word inside another: each place is tried once.
    { source: "(?:euros|euro|eur)(?![a-z])", starts: ["eur", "euro"], text: "12 euros, valeur 3 eur, 4 euro" },
    { source: "€|\\$", starts: ["€", "$"], text: "€$ 5 €" },
    { source: "abc", starts: ["abc"], text: "no match here" },
  ])("finds what the global pattern finds in $text", ({ source, starts, text }) => {
    const found = matchesAt(new RegExp(source, "y"), text, occurrences(text, starts)).map((m) => [m.index, m[0]]);
    expect(found).toEqual(global(source, text));
  });

  it("skips a start the test refuses and goes on from the next place", () => {
    const text = "xeur eur";
    const found = matchesAt(/eur/y, text, occurrences(text, ["eur"]), notAfter(/[a-z]/));
    expect(found.map((m) => m.index)).toEqual([5]);
  });
});
