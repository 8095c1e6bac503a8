// The proposal review: rows from actions and the user's changes, names typed by the user,
// grouping, counts and the destination tree; and the stored options.
import { beforeEach, describe, expect, it } from "vitest";
import { loadTidyOptions, TIDY_OPTIONS_KEY, tidyOptionsKey } from "../options";
import {
  buildDestinationTree,
  buildProposalItems,
  cleanUserFileName,
  countItemsByFolder,
  groupProposalItems,
  proposalStats,
  setProposalOverride,
  type ProposalItem,
  type TidyActionLike,
} from "../review";
import { DEFAULT_TIDY_OPTIONS } from "../../tidy-engine/options";

const root = "/z";
const move = (from: string, to: string, extra: Partial<TidyActionLike> = {}): TidyActionLike => ({ type: "move_file", from, to, ...extra });

describe("options store", () => {
  beforeEach(() => localStorage.clear());
  it.each([
    ["absent", null, DEFAULT_TIDY_OPTIONS],
    ["not JSON", "{x", DEFAULT_TIDY_OPTIONS],
    ["a list", "[1]", DEFAULT_TIDY_OPTIONS],
    ["wrong profile and date folders, long company", JSON.stringify({ profile: "business", dateFolders: "month", ownCompany: "x".repeat(100), renameImages: "yes" }), { ...DEFAULT_TIDY_OPTIONS, ownCompany: "x".repeat(80) }],
    ["each field on its own", JSON.stringify({ renameDocuments: false, organizeFolders: false, dateFolders: "year-month", profile: "pro", extra: 1 }), { ...DEFAULT_TIDY_OPTIONS, renameDocuments: false, organizeFolders: false, dateFolders: "year-month", profile: "pro" }],
    ["a company beyond the basic plane cut whole", JSON.stringify({ ownCompany: "😀".repeat(90) }), { ...DEFAULT_TIDY_OPTIONS, ownCompany: "😀".repeat(80) }],
  ])("%s", (_label, text, expected) => {
    if (text !== null) localStorage.setItem(TIDY_OPTIONS_KEY, text);
    expect(loadTidyOptions()).toEqual(expected);
  });

  it.each([
    [DEFAULT_TIDY_OPTIONS, "1|0|0|none|0|1|personal|"],
    [{ ...DEFAULT_TIDY_OPTIONS, profile: "pro" as const, ownCompany: "  Acme SARL " }, "1|0|0|none|0|1|pro|acme sarl"],
  ])("tidyOptionsKey %#", (options, key) => expect(tidyOptionsKey(options)).toBe(key));
});

describe("buildProposalItems", () => {
  const actions = [
    { type: "create_folder", to: "/z/Documents" },
    move("/z/report.pdf", "/z/Documents/Factures/report.pdf", { newName: "2024 - Facture.pdf" }),
    move("C:\\z\\odd.txt", "/z/Autres/odd.txt"),
    { type: "move_folder", from: "/z/Photos", to: "/z/Images/Photos", newName: "ignored", mergeFrom: "/z/Image" },
    move("/z/out.txt", "/elsewhere/out.txt", { review: "unsure" as const, topic: "Bank" }),
  ];

  it("only moves make rows; a proposal of folders only makes none", () => {
    expect(buildProposalItems([{ type: "create_folder", to: "/z/A" }], root, {}, new Set())).toEqual([]);
    expect(buildProposalItems(actions, root, {}, new Set()).map((i) => i.fromPath)).toEqual(["/z/report.pdf", "C:\\z\\odd.txt", "/z/Photos", "/z/out.txt"]);
  });

  it.each([
    ["the proposal", {}, [], "2024 - Facture.pdf", "Documents/Factures", false],
    ["kept names for pdf", {}, ["pdf"], "report.pdf", "Documents/Factures", false],
    ["a typed name wins over the kept names", { name: "mine.pdf" }, ["pdf"], "mine.pdf", "Documents/Factures", true],
    ["the original name", { name: null }, [], "report.pdf", "Documents/Factures", true],
    ["moved to the root", { destRel: "" }, [], "2024 - Facture.pdf", "", false],
    ["moved elsewhere", { destRel: "Autres" }, [], "2024 - Facture.pdf", "Autres", false],
  ])("report.pdf with %s", (_label, override, kept, finalName, destRel, edited) => {
    const [item] = buildProposalItems(actions, root, { "/z/report.pdf": override }, new Set(kept));
    expect([item.finalName, item.destRel, item.edited, item.group]).toEqual([finalName, destRel, edited, destRel.split("/")[0]]);
    expect(item.movedByUser).toBe("destRel" in override);
  });

  it("folder rows keep their name and carry the merged folder; targets outside the root have no destRel", () => {
    const items = buildProposalItems(actions, root, { "/z/Photos": { name: "x", destRel: "Else" } }, new Set());
    expect(items[2]).toMatchObject({ isDir: true, finalName: "Photos", renamed: false, ext: "", destRel: "Images", movedByUser: false, mergeFromName: "Image", edited: false });
    expect(items[3]).toMatchObject({ destRel: "", group: "", review: "unsure", topic: "Bank" });
  });
});

describe("setProposalOverride", () => {
  it("an override with nothing left leaves the map", () => {
    let o = setProposalOverride({}, "a", { kind: "exclude", paths: ["a", "b"], excluded: true });
    o = setProposalOverride(o, "a", { kind: "name", name: null });
    expect(o).toEqual({ a: { excluded: true, name: null }, b: { excluded: true } });
    o = setProposalOverride(o, "", { kind: "exclude", paths: ["a", "b"], excluded: false });
    o = setProposalOverride(o, "a", { kind: "name" });
    expect(Object.keys(o)).toEqual([]);
    o = setProposalOverride(o, "__proto__", { kind: "move", destRel: "" });
    expect(Object.keys(o)).toEqual(["__proto__"]);
  });
});

describe("cleanUserFileName", () => {
  const long = "a".repeat(300);
  it.each([
    ["report", "report.pdf", "report.pdf"],
    ["report.PDF", "report.pdf", "report.PDF"],
    ["a/b", "report.pdf", "a b.pdf"],
    ["..", "report.pdf", null],
    ["...", "x.txt", null],
    ["   ", "x.txt", null],
    ["name. . ", "x.txt", "name.txt"],
    ["tab\there\u0007", "x.txt", "tab here.txt"],
    ["plain", "README", "plain"],
    ["😀".repeat(200), "x.txt", `${"😀".repeat(176)}.txt`],
  ])("%j for %j", (typed, original, expected) => expect(cleanUserFileName(typed, original)).toBe(expected));

  it("a long name keeps its extension and stays within 180 characters", () => {
    const out = cleanUserFileName(long, "report.pdf")!;
    expect(out.endsWith(".pdf")).toBe(true);
    expect(Array.from(out)).toHaveLength(180);
  });
});

describe("grouping and counts", () => {
  const item = (destRel: string, extra: Partial<ProposalItem> = {}): ProposalItem => ({
    fromPath: `/z/${destRel}/${extra.originalName ?? "f"}`,
    originalName: "f",
    proposedName: "f",
    finalName: "f",
    destDir: `/z/${destRel}`,
    destRel,
    group: destRel.split("/")[0],
    ext: "",
    excluded: false,
    renamed: false,
    edited: false,
    isDir: false,
    movedByUser: false,
    ...extra,
  });

  it("groups in the fixed order, unknown ones after by name, duplicates last", () => {
    const groups = groupProposalItems([item("Doublons"), item("Zeta"), item("Images"), item("Alpha"), item("Documents/B", { originalName: "b" }), item("Documents/A")]);
    expect(groups.map((g) => g.id)).toEqual(["Documents", "Images", "Alpha", "Zeta", "Doublons"]);
    expect(groups[0].items.map((i) => i.destRel)).toEqual(["Documents/A", "Documents/B"]);
  });

  it("counts folders by every prefix, and leaves excluded rows out", () => {
    const items = [item("A/B"), item("A/B", { renamed: true, review: "unread" }), item("Doublons"), item("C", { excluded: true }), item("D", { isDir: true })];
    expect(proposalStats(items)).toEqual({ moved: 3, movedFolders: 1, renamed: 1, excluded: 1, duplicates: 1, folders: 4, toReview: 1 });
    expect([...countItemsByFolder(items)]).toEqual([["A/B", 2], ["Doublons", 1], ["D", 1]]);
  });

  it("the destination tree names folders with their counts", () => {
    const tree = buildDestinationTree("Zone", ["A/B", "A", "C\\D"], new Map([["A/B", 2], ["C/D", 1]]));
    expect(tree).toEqual({
      id: "Zone",
      name: "Zone",
      children: [
        { id: "Zone/A", name: "A", children: [{ id: "Zone/A/B", name: "B (2)", children: [] }] },
        { id: "Zone/C", name: "C", children: [{ id: "Zone/C/D", name: "D (1)", children: [] }] },
      ],
    });
  });
});
