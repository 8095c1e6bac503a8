import { beforeEach, describe, expect, it } from "vitest";
import { okAnswer, shell } from "./fakeShell";
import { analysisOf } from "./analysisFixture";
import { changeLanguage } from "../../../appShell/i18n";
import { cleanFolderName, cleanTitle, mergeAIAnswer, parseDocumentAnswer, validateAITitle, buildDocumentPrompt } from "../documentRequest";

beforeEach(() => {
  shell.reset();
  changeLanguage("fr");
});

describe("parseDocumentAnswer", () => {
  it.each([
    ["seven fields", "facture|logement|Société Alpha|-|facture d'électricité|-|1",
      { docType: "facture", aiDomain: "housing", aiIssuer: "Société Alpha", folder: "", title: undefined, sure: true, topic: "facture d'électricité" }],
    ["three fields in backquotes", "```facture|banque|1```", { docType: "facture", folder: "Banque", title: undefined, sure: true, aiDomain: null }],
    ["accents and case", "Administratif|Santé|-|-|-|-|1", { docType: "administratif", aiDomain: "health" }],
    ["unknown type", "Docs|autre|-", { docType: "autre" }],
    ["sure Non", "devis|-|Titre_Long|Non", { sure: false }],
    ["sure oui", "devis|-|-|oui", { sure: true }],
    ["six fields: no subject", "contrat|travail|ACME|-|Contrat_ACME|0", { title: "Contrat_ACME", sure: false, topic: null }],
    ["cut seven-field line read as five", "facture|logement|EDF|-|facture", { folder: "Logement", title: "EDF", aiDomain: null, aiIssuer: null, sure: true }],
    ["prose before the line", "Voici :\nfacture|-|-\n", { docType: "facture" }],
    ["null words", "courrier|NULL|none|aucun|n/a|-|1", { aiDomain: null, aiIssuer: null, topic: null }],
    ["control characters and NUL", "facture|logement|A\u0000B\u0007C|-|x\ty|-|1", { aiIssuer: "A B C", topic: "x y" }],
    ["a thousand fields", `facture|sante|X|-|s|-|1${"|z".repeat(1000)}`, { docType: "facture", aiDomain: "health" }],
  ])("%s", (_n, text, expected) => {
    expect(parseDocumentAnswer(text)).toMatchObject(expected);
  });
  it.each([["", ""], ["no pipe line", "just words"], ["two fields", "a|b"], ["a megabyte", "x".repeat(1 << 20)], ["not text", 5]])(
    "null for %s",
    (_n, text) => expect(parseDocumentAnswer(text)).toBeNull(),
  );
});

describe("names from the model", () => {
  it.each([
    ["documents", ""],
    ["Sans_titre", ""],
    ["projet atlas", "Projet atlas"],
    ["..", ""],
    [".", ""],
    ["../../x", "X"],
    [".cache", "Cache"],
    ["a/b:c", "A b c"],
    [42, ""],
  ])("folder %s → %s", (input, out) => expect(cleanFolderName(input)).toBe(out));
  it.each([
    ["Facture EDF mars.pdf", "Facture_EDF_mars"],
    ["..hidden", "hidden"],
    ["../../etc", "etc"],
    ["ab", undefined],
    ["  x  ", undefined],
    ["  x  y  ", "x_y"],
  ])("title %s → %s", (input, out) => expect(cleanTitle(input)).toBe(out));
  it.each([
    ["Facture_Alpha_2019-03", "scan_0012.pdf", "facture 2020", undefined],
    ["Facture_Alpha_2019-03", "scan_0012.pdf", "facture de mars 2019", "Facture_Alpha_2019-03"],
    ["Facture_Alpha_2023", "Facture 2023.pdf", "2023", undefined],
    ["Type_Alpha", "scan_0012.pdf", "", undefined],
  ])("validate %s for %s", (title, file, source, out) => expect(validateAITitle(title, file, source)).toBe(out));
});

describe("mergeAIAnswer", () => {
  const item = (analysis = analysisOf(), name = "scan_0012.pdf", source = "texte") => ({
    file: { name, extension: "pdf" },
    excerpt: "extrait",
    source,
    analysis,
  });
  it.each([
    ["a lease at 0.6 keeps housing", analysisOf({ typeId: "lease", typeConfidence: 0.6, domain: "housing" }),
      "contrat|voyages|-|-|bail|-|1", { domain: "housing" }, {}],
    ["a car rental answered achats becomes travel, anchored", analysisOf({ typeId: "car_rental", typeConfidence: 0.6, domain: null }),
      "administratif|achats|-|-|location de voiture|-|1", { domain: "travel", typeId: null, typeLabel: null }, { anchored: true }],
    ["creation without a design sign is ignored", analysisOf({ domain: "admin" }),
      "courrier|creation|-|-|lettre de relance|-|1", { domain: "admin" }, { fallbackDomain: "admin" }],
    ["an issuer not in the text is dropped", analysisOf(),
      "facture|logement|Société Alpha|-|facture|-|1", { issuer: null }, {}],
  ])("%s", async (_n, analysis, answer, facts, extra) => {
    shell.answers = [okAnswer(answer)];
    const info = await mergeAIAnswer(item(analysis), buildDocumentPrompt("fr", false), []);
    expect(info?.facts).toMatchObject(facts);
    expect(info).toMatchObject(extra);
  });

  it("keeps an issuer the text names", async () => {
    shell.answers = [okAnswer("facture|logement|Société Alpha|-|facture|-|1")];
    const info = await mergeAIAnswer(item(analysisOf(), "scan_0012.pdf", "SOCIETE ALPHA SA"), "p", []);
    expect(info?.facts.issuer).toBe("Société Alpha");
  });

  it("asks with the request settings and at most 25 known folders", async () => {
    shell.answers = [okAnswer("rien")];
    const folders = Array.from({ length: 30 }, (_, i) => `F${i}`);
    expect(await mergeAIAnswer(item(), "p", folders)).toBeNull();
    const body = shell.sent[0].body as { temperature: number; max_tokens: number; messages: { content: string }[] };
    expect([body.temperature, body.max_tokens, "response_format" in body]).toEqual([0.2, 110, false]);
    expect(JSON.parse(body.messages[1].content).known_folders).toHaveLength(25);
  });
});
