import { afterEach, describe, expect, it, vi } from "vitest";
import { changeLanguage } from "../../appShell";
import type { AutoSortEntry } from "./config";
import { planFolderMoves, planRuleMoves, type PlannerWorld } from "./planner";
import { rule, template } from "./__tests__/testFixtures";
import type { TidyTemplate } from "../tidy/types";

const ZONE = "/home/u/Téléchargements";
const entry = (preset: TidyTemplate): AutoSortEntry => ({ categoryId: "dl", mode: "auto", path: ZONE, label: "Téléchargements", preset });
const world = (date: Date | null = null, counts: Record<string, number>[] | Error = []): PlannerWorld & { formatCounts: ReturnType<typeof vi.fn> } => ({
  fileDate: async () => date,
  formatCounts: vi.fn(async () => {
    if (counts instanceof Error) throw counts;
    return counts;
  }),
});
const file = (name: string) => ({ path: `${ZONE}/${name}`, name, size: 1 });
const MARCH_2024 = new Date(2024, 2, 14, 10);

afterEach(() => changeLanguage("fr"));

describe("planRuleMoves", () => {
  const images = rule("Images", ["jpg", ".PNG", " gif ", "", "."]);
  it.each([
    ["master folder, no destination", "fr", template({ masterFolder: "Rangé", rules: [images] }), "photo.JPG", null, `${ZONE}/Rangé/Images`, "Rangé/Images"],
    ["extension written .PNG", "fr", template({ rules: [images] }), "capture.png", null, `${ZONE}/Images`, "Images"],
    ["extension with spaces", "fr", template({ rules: [images] }), "anim.gif", null, `${ZONE}/Images`, "Images"],
    ["destination root", "fr", template({ destinationRoot: "/d/", masterFolder: "Rangé", rules: [images] }), "photo.jpg", null, "/d/Rangé/Images", "/d/Rangé/Images"],
    ["destination of spaces", "fr", template({ destinationRoot: "   ", rules: [images] }), "photo.jpg", null, `${ZONE}/Images`, "Images"],
    ["master folder ../..", "fr", template({ masterFolder: "../..", rules: [images] }), "photo.jpg", null, `${ZONE}/Images`, "Images"],
    ["no extension", "fr", template({ rules: [images] }), "notes", null, `${ZONE}/Autres`, "Autres"],
    ["dot file", "fr", template({ rules: [images, rule("Env", ["env"])] }), ".env", null, `${ZONE}/Autres`, "Autres"],
    ["trailing dot", "fr", template({ rules: [images] }), "archive.", null, `${ZONE}/Autres`, "Autres"],
    ["English catch-all", "en", template({ rules: [images] }), "notes", null, `${ZONE}/Others`, "Others"],
    ["catch-all rule", "fr", template({ rules: [images, rule("Divers/x", [], { isOthers: true })] }), "unknown.xyz", null, `${ZONE}/Divers`, "Divers"],
    ["catch-all by name", "en", template({ rules: [rule({ fr: "Autres", en: "Others" }, ["xyz"])] }), "a.xyz", null, `${ZONE}/Others`, "Others"],
    ["year", "fr", template({ rules: [rule("Images", ["jpg"], { dateMode: "year" })] }), "p.jpg", MARCH_2024, `${ZONE}/Images/2024`, "Images/2024"],
    ["month", "fr", template({ rules: [rule("Images", ["jpg"], { dateMode: "month" })] }), "p.jpg", MARCH_2024, `${ZONE}/Images/03 - Mars`, "Images/03 - Mars"],
    ["year-month", "fr", template({ rules: [rule("Images", ["jpg"], { dateMode: "year-month" })] }), "p.jpg", MARCH_2024, `${ZONE}/Images/2024/03 - Mars`, "Images/2024/03 - Mars"],
    ["year-month in English", "en", template({ rules: [rule("Images", ["jpg"], { dateMode: "year-month" })] }), "p.jpg", MARCH_2024, `${ZONE}/Images/2024/03 - March`, "Images/2024/03 - March"],
    ["date mode, no date", "fr", template({ rules: [rule("Images", ["jpg"], { dateMode: "year" })] }), "p.jpg", null, `${ZONE}/Images`, "Images"],
    ["deepest rule wins", "fr", template({ rules: [rule("Images", ["png", "jpg"]), rule("Images/Captures", ["png"])] }), "s.png", null, `${ZONE}/Images/Captures`, "Images/Captures"],
    ["a name holding a backslash", "fr", template({ rules: [images] }), "a\\b.jpg", null, `${ZONE}/Images`, "Images"],
  ] as const)("%s", async (_, language, preset, name, date, targetDir, folderLabel) => {
    changeLanguage(language);
    const [move] = await planRuleMoves([file(name)], entry(preset), world(date));
    expect(move).toEqual({ source: `${ZONE}/${name}`, fileName: name, targetDir, folderLabel });
  });

  it("asks no date of rules without a date mode, and keeps the files' order", async () => {
    const w = { ...world(), fileDate: vi.fn(async () => MARCH_2024) };
    const moves = await planRuleMoves([file("b.pdf"), file("a.jpg")], entry(template()), w);
    expect(moves.map((m) => m.fileName)).toEqual(["b.pdf", "a.jpg"]);
    expect(w.fileDate).not.toHaveBeenCalled();
  });
});

describe("planFolderMoves", () => {
  const preset = template({
    masterFolder: "Rangé/Sous",
    rules: [rule("Images", ["jpg", "png"]), rule("Programmes/Setup", ["exe"]), rule("Divers", [], { isOthers: true })],
  });
  const folder = (name: string, path = `${ZONE}/${name}`) => ({ path, name });

  it.each([
    ["the catch-all's name", "divers"],
    ["the first master segment", "RANGÉ"],
    ["a rule's top folder", "programmes"],
    ["a rule's top folder in another case", "images"],
  ])("never moves a folder named like %s", async (_, name) => {
    const w = world();
    expect(await planFolderMoves([folder(name)], entry(preset), w)).toEqual([]);
    expect(w.formatCounts).not.toHaveBeenCalled();
  });

  it("never moves the destination or one of its ancestors", async () => {
    const withRoot = entry(template({ ...preset, destinationRoot: `${ZONE}/Tri/Final` }));
    const w = world();
    expect(await planFolderMoves([folder("Tri"), folder("tri", `${ZONE}/tri/`)], withRoot, w)).toEqual([]);
    const [move] = await planFolderMoves([folder("Trier")], withRoot, w);
    expect(move.source).toBe(`${ZONE}/Trier`);
  });

  it("sends each folder to the rule covering most of its files, else the catch-all", async () => {
    const w = world(null, [{ jpg: 8, txt: 2 }, { exe: 1, txt: 1 }, { txt: 3 }]);
    const moves = await planFolderMoves([folder("Vacances"), folder("Outil"), folder("Notes")], entry(preset), w);
    expect(moves).toEqual([
      { source: `${ZONE}/Vacances`, fileName: "Vacances", targetDir: `${ZONE}/Rangé/Sous/Images`, folderLabel: "Rangé/Sous/Images", isDir: true },
      { source: `${ZONE}/Outil`, fileName: "Outil", targetDir: `${ZONE}/Rangé/Sous/Programmes/Setup`, folderLabel: "Rangé/Sous/Programmes/Setup", isDir: true },
      { source: `${ZONE}/Notes`, fileName: "Notes", targetDir: `${ZONE}/Rangé/Sous/Divers`, folderLabel: "Rangé/Sous/Divers", isDir: true },
    ]);
    expect(w.formatCounts).toHaveBeenCalledWith([`${ZONE}/Vacances`, `${ZONE}/Outil`, `${ZONE}/Notes`]);
  });

  it("sends every folder to the catch-all when the counts cannot be read", async () => {
    const moves = await planFolderMoves([folder("Vacances"), folder("Outil")], entry(preset), world(null, new Error("scan_failed:")));
    expect(moves.map((m) => m.folderLabel)).toEqual(["Rangé/Sous/Divers", "Rangé/Sous/Divers"]);
  });

  it("makes no call for an empty list", async () => {
    const w = world();
    expect(await planFolderMoves([], entry(preset), w)).toEqual([]);
    expect(w.formatCounts).not.toHaveBeenCalled();
  });
});
