import { beforeEach, describe, expect, it } from "vitest";
import { okAnswer, shell } from "./fakeShell";
import { changeLanguage } from "../../../appShell/i18n";
import type { ContentInfo, DocumentFacts } from "../../analysis/facts";
import { applyFolderCorrections, correctDocument, folderContext, type FolderContext } from "../corrections";
import { acceptConsolidation, consolidateDomains, parseConsolidationAnswer, type ConsolidationCandidate } from "../consolidation";

beforeEach(() => {
  shell.reset();
  changeLanguage("fr");
});

const info = (facts: DocumentFacts, extra: Partial<ContentInfo> = {}): ContentInfo => ({ docType: "autre", folder: "", facts, ...extra });
const plain: FolderContext = { design: new Map(), owner: null, hospitality: false, teaching: false };

describe("correctDocument", () => {
  it.each([
    ["programme d'entraînement.pdf", { domain: "other" }, plain, true, { domain: "sport" }],
    ["plan d'entraînement marathon.pdf", { domain: "health" }, plain, false, { domain: "health" }],
    ["feuille d'heures.pdf", { domain: "other" }, plain, true, { domain: "work" }],
    ["feuille d'émargement marathon.pdf", { domain: "sport", typeId: "x" }, plain, true, { domain: "work", typeId: null, typeLabel: "Feuille d’émargement" }],
    ["routine du petit déjeuner.pdf", { domain: "travel" }, { ...plain, hospitality: true }, true, { domain: "work" }],
    ["confirmation de réservation petit déjeuner.pdf", { domain: "travel" }, { ...plain, hospitality: true }, false, { domain: "travel" }],
    ["séquence pédagogique.pdf", { domain: "education" }, { ...plain, teaching: true }, true, { domain: "work" }],
    ["diplome.pdf", { domain: "work", typeId: "diploma", topic: "diplôme du lycée" }, { ...plain, teaching: true }, true, { domain: "education" }],
    ["fiches de révisions du bac.pdf", { domain: "projects", project: "X" }, plain, true, { domain: "education", project: null }],
    ["lettre.pdf", { domain: "creative", topic: "courrier" }, plain, false, { domain: "admin", designKind: null }],
  ] as const)("%s", (name, facts, context, decided, expected) => {
    const doc = info({ ...facts } as DocumentFacts, { fallbackDomain: "admin" });
    expect(correctDocument(`/home/u/${name}`, doc, context)).toBe(decided);
    expect(doc.facts).toMatchObject(expected);
  });

  it("two accueil procedures make hospitality; a folder named hotel does not", () => {
    const results = new Map<string, ContentInfo>([
      ["/hotel/a.pdf", info({ domain: "other", topic: "procédure d’accueil" })],
      ["/hotel/b.pdf", info({ domain: "other", topic: "procédure d'accueil du soir" })],
    ]);
    expect(folderContext(results).hospitality).toBe(true);
    const alone = new Map([["/hotel/work/x.pdf", info({ domain: "work", typeId: "payslip" })]]);
    expect(folderContext(alone).hospitality).toBe(false);
  });

  it("one logo file is not forced to creative; a brand guide is", () => {
    const results = new Map<string, ContentInfo>([
      ["/p/logo.png", info({ domain: "other" })],
      ["/p/note.pdf", info({ domain: "other" })],
    ]);
    expect(folderContext(results).design.size).toBe(0);
    const brand = new Map<string, ContentInfo>([["/p/charte graphique.pdf", info({ domain: "other" })]]);
    applyFolderCorrections(brand);
    expect(brand.get("/p/charte graphique.pdf")!.facts.domain).toBe("creative");
  });
});

const candidates = (n: number): ConsolidationCandidate[] =>
  Array.from({ length: n }, (_, i) => ({ id: `/d/${i}.pdf`, name: `${i}.pdf`, topic: `sujet ${i}`, domain: "other" }));

describe("consolidation answers", () => {
  const four = candidates(4).map((c, i) => ({ ...c, domain: i === 3 ? "health" : "other" }));
  it.each([
    ["3) Travail", "/d/2.pdf", "work"],
    ["3 - voyages", "/d/2.pdf", "travel"],
    ["**1|Santé**", "/d/0.pdf", "health"],
    ["`2: creation`", "/d/1.pdf", "creative"],
  ])("%s", (line, id, domain) => {
    expect(parseConsolidationAnswer(line, four).get(id)).toBe(domain);
  });
  it.each([
    ["THEMES: travail, sante"],
    ["0|travail"],
    ["9999|travail"],
    ["5|travail"],
    ["2|inconnu"],
    ["1 travail"],
  ])("ignores %s", (line) => expect(parseConsolidationAnswer(line, four).size).toBe(0));
  it("the first answer for a number wins", () => {
    expect(parseConsolidationAnswer("3|travail\n3|sante", four).get("/d/2.pdf")).toBe("work");
  });
  it("autre never replaces a known domain", () => {
    const answers = parseConsolidationAnswer("1|sport\n2|sport\n3|sport\n4|autre", four);
    expect([...acceptConsolidation(four, answers)]).toEqual([["/d/0.pdf", "sport"], ["/d/1.pdf", "sport"], ["/d/2.pdf", "sport"]]);
  });
  it.each([[71, 0], [72, 72]])("%i of 90 answered → %i changes", (answered, changes) => {
    const batch = candidates(90);
    const text = batch.slice(0, answered).map((_, i) => `${i + 1}|travail`).join("\n");
    expect(acceptConsolidation(batch, parseConsolidationAnswer(text, batch)).size).toBe(changes);
  });
});

describe("consolidateDomains", () => {
  const folder = (n: number) =>
    new Map<string, ContentInfo>(
      candidates(n).map((c) => [c.id, info({ domain: "other", topic: `note ${c.id}` }, { topic: "x" })]),
    );
  it("sends nothing below 6 candidates", async () => {
    await consolidateDomains(folder(5), { files: [] });
    expect(shell.sent).toHaveLength(0);
  });
  it("sends 100 candidates as batches of 90 and 10 with their answer budgets", async () => {
    shell.answers = [okAnswer(""), okAnswer("")];
    await consolidateDomains(folder(100), { files: [] });
    expect(shell.sent.map((s) => s.body.max_tokens).sort()).toEqual([130, 850]);
    expect(shell.sent.every((s) => s.body.temperature === 0.1)).toBe(true);
  });
  it("never moves a document into creative; a failed batch keeps earlier changes", async () => {
    const results = folder(6);
    shell.answers = [okAnswer("1|creation\n2|sport\n3|sport\n4|sport\n5|sport\n6|sport")];
    await consolidateDomains(results, { files: [] });
    expect(results.get("/d/0.pdf")!.facts.domain).toBe("other");
    expect(results.get("/d/1.pdf")!.facts.domain).toBe("sport");
    shell.answers = [new Response("boom", { status: 500 })];
    await expect(consolidateDomains(results, { files: [] })).rejects.toMatchObject({ status: 500 });
    expect(results.get("/d/1.pdf")!.facts.domain).toBe("sport");
  });
});
