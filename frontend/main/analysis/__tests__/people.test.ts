import { describe, expect, it } from "vitest";
import { extractEntities } from "../entities";
import { cleanName, cleanPersonName, leadingName, looksLikePerson, namesMatch } from "../names";
import { findParties } from "../parties";
import { extractPeople } from "../people";
import { oneLine } from "../fold";

describe("parties of a bill", () => {
  it.each([
    ["labelled both ways", "Émetteur : Atelier Morel\nDestinataire : Jeanne Roux\nFacture n° 12", { sender: "Atelier Morel", recipient: "Jeanne Roux" }],
    ["English labels", "From: Brightside Ltd\nBill to: Acme Corp\nInvoice", { sender: "Brightside Ltd", recipient: "Acme Corp" }],
    ["business name at the top", "Menuiserie Blanchard FACTURE N° 12\nClient : Paul Henry", { sender: "Menuiserie Blanchard", recipient: "Paul Henry" }],
    ["business name then a dash", "Plomberie du Lac – Devis 2024-03\nFacturé à : SCI Les Tilleuls", { sender: "Plomberie du Lac", recipient: "SCI Les Tilleuls" }],
    ["legal form after the name, recipient in its window", "Facture 2024-12\nDurand Bâtiment SARL\n4 rue Haute\nClient :\nHôtel Bleu SAS\n", { sender: "Durand Bâtiment SARL", recipient: "Hôtel Bleu SAS" }],
    ["legal form before the name", "Facture n° 8\nSARL Atelier Lumière\n12 rue Sainte\nSAS Nova Conseil", { sender: "SARL Atelier Lumière", recipient: "SAS Nova Conseil" }],
    ["a person-like sender", "Claire Vasseur\nGraphiste indépendante\nFacture n° 3\nDestinataire : Studio Nord", { sender: "Claire Vasseur", recipient: "Studio Nord" }],
    ["sender equal to recipient", "Émetteur : Studio Nord\nClient : studio nord", { sender: "Studio Nord", recipient: null }],
    ["recipient name cut before its address", "Client : Jeanne Roux 12 rue des Lilas\nFacture", { sender: null, recipient: "Jeanne Roux" }],
    ["nothing", "bonjour", { sender: null, recipient: null }],
    ["empty", "", { sender: null, recipient: null }],
  ])("%s", (_why, text, expected) => {
    expect(findParties(oneLine(text))).toEqual(expected);
  });
});

describe("people named in a document", () => {
  const people = (raw: string) => {
    const text = oneLine(raw);
    return extractPeople(text, extractEntities(text));
  };
  it.each([
    ["family and given name labels combine", "Nom : DUPONT  Prénom : Vadud", [{ name: "Vadud DUPONT", source: "label", weight: 0.9 }]],
    ["a family name alone", "Nom : Martin Date de naissance : 01/01/1990", [{ name: "Martin", source: "label", weight: 0.6 }]],
    ["a civility", "Bonjour Madame Claire Petit, voici", [{ name: "Claire Petit", source: "civility", weight: 0.6 }]],
    ["a salutation after Maître", "Maître Paul Durand, notaire", [{ name: "Paul Durand", source: "salutation", weight: 0.6 }]],
    ["a particle runs the family name on", "Titulaire : Jean Pierre Martin de la Tour", [{ name: "Jean Pierre", source: "label", weight: 0.8 }]],
    ["a particle kept inside a name", "Locataire : Charles de Gaulle", [{ name: "Charles de Gaulle", source: "label", weight: 0.8 }]],
    ["an award phrase", "Le diplôme est décerné à Mme Salomé Renard", [{ name: "Salomé Renard", source: "label", weight: 0.8 }, ]],
    ["a stop word first", "Nom : Logement Social", []],
    ["label values in capitals and hyphens", "ASSURÉ : JEAN-MARC L'HERMITE\nN° 12", [{ name: "JEAN-MARC L'HERMITE", source: "label", weight: 0.8 }]],
    ["the next label on the same line is cut", "Salarié : Julie Perrin  Emploi : vendeuse", [{ name: "Julie Perrin", source: "label", weight: 0.8 }]],
    ["a dotted civility after the label", "Bailleur : M. Henri Joly, 3 rue du Château", [{ name: "Henri Joly", source: "label", weight: 0.8 }]],
    ["a traveller", "Passager : Benjamin Marchal (adulte)", [{ name: "Benjamin Marchal", source: "label", weight: 0.8 }]],
    ["typographic apostrophe in the label", "Nom d’usage : Moreau\nPrénom : Lina", [{ name: "Lina Moreau", source: "label", weight: 0.9 }]],
  ])("%s", (_why, text, expected) => {
    expect(people(text)).toEqual(expected);
  });

  // A text whose lower case changes length ("İ") is searched by the case-blind pattern over the
  // whole text; the others only around each separator. Both must find the same labels.
  it.each([
    ["space and lines before the separator", "Nom\n\n : DUPONT\nPrénom :Jean", "Jean DUPONT"],
    ["a feminine mark", "Client(e) : Marie Curie", "Marie Curie"],
    ["a feminine mark set apart", "Cliente (e)\t: Marie Curie", "Marie Curie"],
    ["a hyphen inside the label", "Co-emprunteur : Jean Martin", "Jean Martin"],
    ["dashes as separators", "Nom et prénom – Paul Henry\nnom de naissance-Dupont", "Paul Henry"],
    ["a long label", "Titulaire du compte : Paul Henry\n(compte joint)", "Paul Henry"],
    ["a label repeated", "Nom : Nom : Paul Henry", null],
    ["English labels", "Bill to: Acme Corp\nbilled to : Hana Sato", "Acme Corp"],
    ["accented label", "Élève : Léa Roux", "Léa Roux"],
    ["a label ending on an accent, wide spaces", "Assuré\u2003\u3000: Paul Henry\nsalariée\ufeff- Léa Roux", "Paul Henry"],
    ["separators after numbers only", "12:30 2024-03 4–5", null],
    ["a label inside a word", "Renom : Paul Henry\nprénoms: x", null],
  ])("finds labels the same way either path: %s", (_why, text, first) => {
    const found = people(text);
    expect(found).toEqual(people(`${text}\nİ`));
    if (first) expect(found[0]?.name).toBe(first);
  });

  it("lists a person of the zone and a label once, as the zone found it", () => {
    const text = "Nom : ERIKSSON  Prénom : Anna Maria\nP<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10";
    expect(people(text)).toEqual([{ name: "ANNA MARIA ERIKSSON", source: "mrz", weight: 1 }]);
  });

  it("keeps the order of addition and ignores texts without names", () => {
    const found = people("Client : Paul Henry\nMonsieur Luc Moreau");
    expect(found.map((p) => p.name)).toEqual(["Paul Henry", "Luc Moreau"]);
    expect(people("")).toEqual([]);
    expect(people("x".repeat(5000))).toEqual([]);
  });
});

describe("names", () => {
  it.each([
    ["Jean Dupont", "DUPONT Jean", true],
    ["Jean Dupont", "Jean-Pierre Dupont", true],
    ["Dupont", "Jean Dupont", false],
    ["Jérôme Lefèvre", "jerome lefevre", true],
    ["", "Jean Dupont", false],
    ["!!", "Jean Dupont", false],
    ["Jean Dupont", "Jean Durand", false],
  ])("namesMatch(%s, %s) = %s", (a, b, expected) => {
    expect(namesMatch(a, b)).toBe(expected);
    expect(namesMatch(b, a)).toBe(expected);
  });

  it.each([
    ["Vadud Zizur", true],
    ["Dupont Plomberie", false],
    ["Martin SARL", false],
    ["Association Les Amis", false],
    ["Jean", false],
    ["Jean Pierre Marie Paul Henri", false],
    ["Boulangerie Martin", false],
  ])("looks like a person: %s → %s", (name, expected) => {
    expect(looksLikePerson(name)).toBe(expected);
  });

  it.each([
    ["  Atelier   Morel –", "Atelier Morel"],
    ["Madame Petit", ""],
    ["Facture Morel", ""],
    ["Morel CONTRAT", ""],
    ["X", ""],
    ["A".repeat(51), ""],
  ])("cleanName(%j) = %j", (input, expected) => {
    expect(cleanName(input)).toBe(expected);
  });

  it.each([
    ["M. Jean Dupont.", "Jean Dupont"],
    ["Jean Dupont Date", "Jean Dupont"],
    ["Patient Jean", ""],
    ["Jean Dupont né le", "Jean Dupont"],
  ])("cleanPersonName(%j) = %j", (input, expected) => {
    expect(cleanPersonName(input)).toBe(expected);
  });

  it.each([
    ["Jean Pierre Martin de la Tour", "Jean Pierre"],
    ["Élodie Garnier, 12 rue", "Élodie Garnier"],
    ["jean", null],
    ["Anne Marie Louise Sophie Claire", "Anne Marie Louise Sophie"],
  ])("leadingName(%j) = %j", (input, expected) => {
    expect(leadingName(input)).toBe(expected);
  });
});
