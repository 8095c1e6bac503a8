import { describe, expect, it } from "vitest";
import { TidyEngine } from "../engine";
import type { ContentInfo, DocumentFacts } from "../readerTypes";
import { BASE, file, folder } from "./fixtures";
import { action, creates, moves, run } from "./proposalHarness";

const jan5 = new Date(2024, 0, 5, 10);
const read = (facts: DocumentFacts, extra: Partial<ContentInfo> = {}): ContentInfo => ({ docType: "facture", folder: "", facts, ...extra });

describe("generateProposals", () => {
  it("needs an analysis and a context", async () => {
    const engine = new TidyEngine({ rules: null });
    engine.reset();
    await expect(engine.generateProposals([], {})).rejects.toThrow("Analyse et contexte requis avant génération");
    await engine.analyzeDirectory([], BASE);
    await expect(engine.generateProposals([], {})).rejects.toThrow("Analyse et contexte requis avant génération");
  });

  it("sorts by type in the simple proposal, with names, descriptions and created folders", async () => {
    const { engine, proposals } = await run([file("a.pdf"), file("photo.jpg"), file("song.mp3")]);
    const simple = proposals.simple;
    expect([simple.id, simple.name, simple.folderStructure]).toEqual(["simple", "Rangement simple", ["Documents", "Images", "Audio"]]);
    expect(moves(simple)).toEqual(["a.pdf -> Documents/a.pdf", "photo.jpg -> Images/photo.jpg", "song.mp3 -> Audio/song.mp3"]);
    expect(simple.actions.slice(0, 3).map((a) => [a.type, a.from])).toEqual([
      ["create_folder", BASE],
      ["create_folder", BASE],
      ["create_folder", BASE],
    ]);
    expect(simple.description).toBe("Classe 3 fichiers au bon endroit. Aucun renommage, aucune modification de structure.");
    expect(engine.getProposal("advanced")).toBe(proposals.advanced);
    expect(engine.getProposal("nope")).toBeNull();
  });

  it.each([
    ["simple never renames", "simple", {}, undefined],
    ["harmonized renames a generic document", "harmonized", {}, "Scan_2024-01-05.pdf"],
    ["renaming options all off", "harmonized", { renameDocuments: false, renameImages: false, renameOthers: false }, undefined],
    ["renaming options all off (advanced)", "advanced", { renameDocuments: false }, undefined],
  ] as const)("%s", async (_label, id, options, newName) => {
    const { proposals } = await run([file("scan.pdf", { modifiedAt: jan5 })], { options });
    expect(action(proposals[id], "scan.pdf")?.newName).toBe(newName);
  });

  it("numbers repeated new names in one category folder", async () => {
    const items = [file("document.txt", { content: "facture", modifiedAt: jan5 }), file("document 2.txt", { content: "facture", modifiedAt: jan5 })];
    const { proposals } = await run(items);
    expect(moves(proposals.harmonized)).toEqual([
      "document.txt -> Documents/Facture_2024-01-05.txt",
      "document 2.txt -> Documents/Facture_2024-01-05_2.txt",
    ]);
    expect(proposals.harmonized.description).toBe("Classe 2 fichiers et renomme 2 fichier(s) générique(s). Nommage sobre\u00a0: Type_Date.");
  });

  it("puts month folders in the interface language and image formats", async () => {
    const march = new Date(2024, 2, 10);
    const items = [file("photo.jpg", { modifiedAt: march }), file("b.jpeg", { modifiedAt: march }), file("c.heif", { modifiedAt: march })];
    const en = await run(items, { options: { dateFolders: "year-month" }, language: "en" });
    expect(moves(en.proposals.simple)[0]).toBe("photo.jpg -> Images/2024/03 - March/photo.jpg");
    expect(en.proposals.simple.name).toBe("Simple");
    const formats = await run(items, { options: { imageFormatFolders: true, dateFolders: "year" } });
    expect(moves(formats.proposals.simple)).toEqual(["photo.jpg -> Images/JPG/2024/photo.jpg", "b.jpeg -> Images/JPG/2024/b.jpeg", "c.heif -> Images/HEIC/2024/c.heif"]);
    expect(formats.proposals.simple.folderStructure).toEqual(["Images", "Images/JPG/2024", "Images/HEIC/2024"]);
  });

  it("reuses the detected folders whose name suits a file, and makes a category folder for the rest", async () => {
    const items = [folder("Factures"), folder("Photos"), file("Facture EDF.pdf"), file("vacances.png"), file("song.mp3")];
    const { proposals } = await run(items, { context: { structureChoice: "detected", referenceFolders: ["Factures", "Photos", ".cache", "$RECYCLE", "../x"] } });
    for (const p of Object.values(proposals)) {
      expect(creates(p)).toEqual(["Audio"]);
      expect(moves(p)).toEqual(["Facture EDF.pdf -> Factures/Facture EDF.pdf", "vacances.png -> Photos/vacances.png", "song.mp3 -> Audio/song.mp3"]);
    }
    // The user's own catch-all takes files of no known kind, not songs.
    const withOthers = await run([...items, file("notes.xyz")], { context: { structureChoice: "detected", referenceFolders: ["Factures", "Photos", "autres"] } });
    expect(moves(withOthers.proposals.simple).slice(2)).toEqual(["song.mp3 -> Audio/song.mp3", "notes.xyz -> autres/notes.xyz"]);
  });

  it("uses the chosen folder's structure as the target root", async () => {
    const items = [file("Facture EDF.pdf"), file("photo.jpg")];
    const { proposals } = await run(items, { context: { structureChoice: "choose", referencePath: "/home/u/Rangé", referenceFolders: ["Images", "Papiers"] } });
    expect(proposals.simple.actions.map((a) => a.to)).toEqual(["/home/u/Rangé/Papiers/Facture EDF.pdf", "/home/u/Rangé/Images/photo.jpg"]);
  });

  it("never moves a file of a subfolder, but sends its copy in the folder to Doublons", async () => {
    const items = [folder("sub"), file("a.pdf", { dir: `${BASE}/sub` }), file("a.pdf"), file("b.pdf")];
    const contents = { [`${BASE}/sub/a.pdf`]: "1", [`${BASE}/a.pdf`]: "1" };
    const { proposals } = await run(items, { contents, options: { organizeFolders: false } });
    for (const p of Object.values(proposals)) {
      expect(moves(p)).toEqual(["a.pdf -> Doublons/a.pdf", "b.pdf -> Documents/b.pdf"]);
      expect(action(p, "a.pdf")?.category).toBe("Doublons");
    }
  });

  it("files invoices of one issuer under the business area in the professional profile", async () => {
    const edf = (n: number) => file(`releve ${n}.pdf`);
    const facts: DocumentFacts = { typeId: "invoice", typeLabel: "Facture", issuer: "EDF", date: "2024-02-01", domain: "housing", topic: "électricité" };
    const readAll = Object.fromEntries([1, 2, 3].map((n) => [`${BASE}/releve ${n}.pdf`, read(facts)]));
    const { engine, proposals } = await run([edf(1), edf(2), edf(3)], { read: readAll, options: { profile: "pro" } });
    const a = action(proposals.advanced, "releve 1.pdf")!;
    expect(a.to).toBe(`${BASE}/Documents/Factures/EDF/2024-02 – Facture – EDF.pdf`);
    expect([a.topic, a.review]).toEqual(["électricité", undefined]);
    expect(moves(proposals.advanced)[1]).toBe("releve 2.pdf -> Documents/Factures/EDF/2024-02 – Facture – EDF_2.pdf");
    expect(action(proposals.harmonized, "releve 1.pdf")!.to).toBe(`${BASE}/Documents/Factures/2024-02 – Facture – EDF.pdf`);
    expect(engine.getFacts(`${BASE}/releve 1.pdf`)).toMatchObject({ issuer: "EDF" });
  });

  it("puts older versions aside in the richer proposals", async () => {
    const items = [file("Rapport.docx", { modifiedAt: new Date(2024, 0, 1) }), file("Rapport_v2.docx", { modifiedAt: new Date(2024, 1, 1) })];
    const { proposals } = await run(items, { options: { renameDocuments: false } });
    expect(moves(proposals.simple)).toEqual(["Rapport.docx -> Documents/Rapport.docx", "Rapport_v2.docx -> Documents/Rapport_v2.docx"]);
    for (const p of [proposals.harmonized, proposals.advanced]) {
      expect(moves(p)).toEqual(["Rapport.docx -> Documents/Anciennes versions/Rapport.docx", "Rapport_v2.docx -> Documents/Rapport_v2.docx"]);
      expect(p.folderStructure).toEqual(["Documents", "Documents/Anciennes versions"]);
    }
  });

  it("flags unread documents when contents were read", async () => {
    const { proposals } = await run([file("a.pdf"), file("b.pdf"), file("plan.dwg")], { read: { [`${BASE}/b.pdf`]: read({ typeLabel: "Facture" }) } });
    expect([action(proposals.simple, "a.pdf")?.review, action(proposals.simple, "b.pdf")?.review, action(proposals.simple, "plan.dwg")?.review]).toEqual(["unread", undefined, undefined]);
  });

  it("applies learned placements before the plan, cleaned segment by segment", async () => {
    const facts: DocumentFacts = { typeId: "invoice", typeLabel: "Facture", issuer: "EDF", domain: "housing" };
    const { proposals } = await run([file("f.pdf")], {
      read: { [`${BASE}/f.pdf`]: read(facts) },
      options: { renameDocuments: false },
      services: { loadLearned: () => [{ key: "i:edf", folder: "../Maison/CON/ /Énergie", at: 1 }] },
    });
    expect(moves(proposals.harmonized)).toEqual(["f.pdf -> Documents/Maison/CON_/Énergie/f.pdf"]);
    expect(moves(proposals.simple)).toEqual(["f.pdf -> Documents/f.pdf"]);
  });

  it.each([
    ["an AI title holding a separator", "scan.pdf", "x/y", "Scan_2024-01-05.pdf"],
    ["an AI title with a backslash", "scan.pdf", "a\\b", "Scan_2024-01-05.pdf"],
    ["a usable AI title", "scan.pdf", "Bail Dupont", "Bail Dupont.pdf"],
  ])("renames with the next candidate past %s", async (_label, name, title, expected) => {
    const item = file(name, { modifiedAt: jan5, extension: name.includes(".") ? "pdf" : null });
    const { proposals } = await run([item], { read: { [item.path]: read({}, { title, docType: "scan" }) } });
    expect(action(proposals.advanced, name)?.newName).toBe(expected);
  });

  it("takes an aiFolder of '/' as no folder level", async () => {
    const r = { [`${BASE}/a.pdf`]: read({ typeLabel: "Facture" }, { folder: "/" }), [`${BASE}/b.pdf`]: read({ typeLabel: "Facture" }, { folder: "/" }) };
    const { proposals } = await run([file("a.pdf"), file("b.pdf")], { read: r, options: { renameDocuments: false } });
    expect(moves(proposals.advanced)).toEqual(["a.pdf -> Documents/a.pdf", "b.pdf -> Documents/b.pdf"]);
  });

  it("refuses to meet document facts without the rules analysis", async () => {
    const r = { [`${BASE}/a.pdf`]: read({ typeLabel: "Facture" }) };
    await expect(run([file("a.pdf")], { read: r, services: { rules: null } })).rejects.toThrow(/rules analysis/);
  });
});

describe("unique targets", () => {
  it("gives a kept name equal to another's new name the next free name", async () => {
    const items = [file("Image_2024-01-01.jpg"), file("IMG_1234.jpg", { modifiedAt: new Date(2024, 0, 1, 9) })];
    const { proposals } = await run(items, { options: { renameImages: true } });
    expect(moves(proposals.harmonized)).toEqual(["Image_2024-01-01.jpg -> Images/Image_2024-01-01.jpg", "IMG_1234.jpg -> Images/Image_2024-01-01_2.jpg"]);
    expect(action(proposals.harmonized, "IMG_1234.jpg")?.newName).toBe("Image_2024-01-01_2.jpg");
  });

  it("moves a top-level 2024 photo folder beside, not onto, the created year folder", async () => {
    const items = [file("photo.jpg", { modifiedAt: new Date(2024, 5, 1) }), folder("2024"), file("x.jpg", { dir: `${BASE}/2024` })];
    const { proposals } = await run(items, { options: { dateFolders: "year" } });
    expect(moves(proposals.simple)).toEqual(["photo.jpg -> Images/2024/photo.jpg", "2024 -> Images/2024 (1)"]);
  });

  it("gives a merged item meeting a moved file the next free name", async () => {
    const items = [file("photo.jpg"), folder("Image"), file("photo.jpg", { dir: `${BASE}/Image` })];
    const { proposals } = await run(items);
    expect(moves(proposals.simple)).toEqual(["photo.jpg -> Images/photo.jpg", "Image/photo.jpg -> Images/photo_2.jpg"]);
    expect(action(proposals.simple, "Image/photo.jpg")).toMatchObject({ mergeFrom: `${BASE}/Image`, newName: "photo_2.jpg" });
  });

  it("compares targets by the platform's letter case rule", async () => {
    const items = [file("A.txt"), file("a.txt")];
    const sensitive = await run(items);
    expect(moves(sensitive.proposals.simple)).toEqual(["A.txt -> Documents/A.txt", "a.txt -> Documents/a.txt"]);
    const insensitive = await run(items, { services: { fileNamesIgnoreCase: true } });
    expect(moves(insensitive.proposals.simple)).toEqual(["A.txt -> Documents/A.txt", "a.txt -> Documents/a_2.txt"]);
  });
});

describe("merging the folders of the tidied folder", () => {
  const photos = (dir: string, n: number, ext = "jpg") => Array.from({ length: n }, (_, i) => file(`p${i}.${ext}`, { dir: `${BASE}/${dir}` }));
  type Row = [string, Parameters<typeof run>[0], Parameters<typeof run>[1], "simple" | "advanced", string[]];
  it.each<Row>([
    ["Image with 3 pictures is merged into Images", [file("top.jpg"), folder("Image"), ...photos("Image", 3)], {}, "simple",
      ["top.jpg -> Images/top.jpg", "Image/p0.jpg -> Images/p0.jpg", "Image/p1.jpg -> Images/p1.jpg", "Image/p2.jpg -> Images/p2.jpg"]],
    ["Vacances with 8 photos and 2 videos moves whole to Images", [folder("Vacances"), ...photos("Vacances", 8), ...photos("Vacances", 2, "mp4")], {}, "simple",
      ["Vacances -> Images/Vacances"]],
    ["half photos, half documents: Autres", [folder("Mix"), ...photos("Mix", 5), ...photos("Mix", 5, "pdf")], {}, "simple", ["Mix -> Autres/Mix"]],
    ["a program and 2 PDFs: Exécutables", [folder("Outil"), file("setup.exe", { dir: `${BASE}/Outil` }), ...photos("Outil", 2, "pdf")], {}, "simple", ["Outil -> Exécutables/Outil"]],
    ["9 photos and a program: Images", [folder("Album"), ...photos("Album", 9), file("viewer.exe", { dir: `${BASE}/Album` })], {}, "simple", ["Album -> Images/Album"]],
    ["an empty folder: Autres", [folder("Vide")], {}, "simple", ["Vide -> Autres/Vide"]],
    ["Documents and Doublons stay; documents merges", [folder("Documents"), folder("Doublons"), folder("documents"), file("x.txt", { dir: `${BASE}/documents` })], {}, "simple",
      ["documents/x.txt -> Documents/x.txt"]],
    ["2023 moves by content", [folder("2023"), ...photos("2023", 2)], {}, "simple", ["2023 -> Images/2023"]],
    ["jpg is never merged into Images/JPG", [file("a.jpg"), folder("jpg"), ...photos("jpg", 2)], { options: { imageFormatFolders: true } }, "simple",
      ["a.jpg -> Images/JPG/a.jpg", "jpg -> Images/jpg"]],
    ["hidden and system folders stay", [folder(".git"), folder("$RECYCLE.BIN")], {}, "simple", []],
    ["no folder actions when organizeFolders is off", [folder("Vide")], { options: { organizeFolders: false } }, "simple", []],
    ["an existing Images/Vacances receives a top-level Vacances", [folder("Images"), folder("Vacances", `${BASE}/Images`), folder("Vacances"), ...photos("Vacances", 1)], {}, "simple",
      ["Vacances/p0.jpg -> Images/Vacances/p0.jpg"]],
    ["a folder whose items lie beyond the inventory moves with what was listed", [folder("Loin"), folder("a", `${BASE}/Loin`)], {}, "simple", ["Loin -> Autres/Loin"]],
  ])("%s", async (_label, items, setup, id, expected) => {
    const { proposals } = await run(items, setup);
    expect(moves(proposals[id])).toEqual(expected);
  });

  it("merges a Factures folder into Documents/Factures where the advanced proposal files invoices", async () => {
    const items = [
      ...[1, 2, 3].map((n) => file(`facture ${n}.pdf`)),
      folder("Factures"),
      file("old.pdf", { dir: `${BASE}/Factures` }),
      file("older.pdf", { dir: `${BASE}/Factures` }),
    ];
    const { proposals } = await run(items, { options: { renameDocuments: false } });
    expect(moves(proposals.advanced).slice(3)).toEqual(["Factures/old.pdf -> Documents/Factures/old.pdf", "Factures/older.pdf -> Documents/Factures/older.pdf"]);
    expect(moves(proposals.simple).slice(3)).toEqual(["Factures -> Documents/Factures"]);
  });

  it.each([
    [true, []],
    [false, ["documents/x.txt -> Documents/x.txt"]],
  ])("with names ignoring case %s, a folder documents is the folder Documents", async (ignoreCase, expected) => {
    const items = [folder("documents"), file("x.txt", { dir: `${BASE}/documents` })];
    const { proposals } = await run(items, { services: { fileNamesIgnoreCase: ignoreCase } });
    expect(moves(proposals.simple)).toEqual(expected);
  });

  it("creates a merge destination only once", async () => {
    const items = [file("top.jpg"), folder("Image"), ...photos("Image", 1), folder("Vacances"), ...photos("Vacances", 1)];
    const { proposals } = await run(items);
    expect(creates(proposals.simple)).toEqual(["Images"]);
  });
});
