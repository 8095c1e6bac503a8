import { describe, expect, it } from "vitest";
import { byFirstCharacter } from "../scan";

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
