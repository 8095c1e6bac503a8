import { describe, expect, it } from "vitest";
import { classifyFile } from "../classification";
import { getRelativeParts, isGenericFileName, parseStampFromName } from "../names";
import { BASE, file } from "./fixtures";

describe("classifyFile", () => {
  const jan1 = new Date(2024, 0, 1, 12);
  // name, extra, level 1, level 2, docType, shouldNotMove, suggestion
  const rows: [string, Parameters<typeof file>[1], string, string | null, string, boolean, string | undefined][] = [
    ["IMG_1234.jpg", { modifiedAt: jan1 }, "Images", null, "image", false, "Image_2024-01-01.jpg"],
    ["ChatGPT Image 12 mars 2025, 10_15_30.png", {}, "Images", "Créations IA/ChatGPT", "ia_generated", false, "ChatGPT_2025-03-12_10-15-30.png"],
    ["Gemini_Generated_Image_x.png", {}, "Images", "Créations IA/Gemini", "ia_generated", false, "Gemini_2024-01-01.png"],
    ["Firefly beach.jpg", {}, "Images", "Créations IA/Autres", "ia_generated", false, "IA_2024-01-01.jpg"],
    ["Screenshot_2024-03-05-10-12-44.PNG", { extension: "png" }, "Images", null, "capture", false, "Capture_2024-03-05_10-12-44.png"],
    ["logo.svg", {}, "Images", "Assets graphiques", "asset_graphique", false, undefined],
    ["maquette.psd", {}, "Images", "Assets graphiques", "asset_graphique", false, undefined],
    ["budget.xlsx", {}, "Documents", null, "tableur", false, undefined],
    ["cours.pptx", {}, "Documents", null, "presentation", false, undefined],
    ["scan_0012.pdf", {}, "Documents", "Scans", "scan", false, "Scan_2024-01-01.pdf"],
    ["Facture Orange.pdf", {}, "Documents", "Factures", "facture", false, undefined],
    ["notes.pdf", { dir: "/home/u/Rangement/mon projet" }, "Documents", "Projets", "document_projet", true, undefined],
    ["x.pdf", { dir: `${BASE}/Compta 2024` }, "Documents", "Factures", "facture", true, undefined],
    ["default.jpg", {}, "Images", null, "image", false, undefined],
    ["photo_thumb.png", {}, "Images", null, "image", false, undefined],
    ["notes", { extension: null }, "Autres", null, "unknown", false, undefined],
    ["scan", { extension: null }, "Autres", null, "unknown", false, "Document_2024-01-01"],
    ["song.mp3", {}, "Audio", null, "audio", false, undefined],
    ["clip.mkv", {}, "Vidéos", null, "video", false, undefined],
    ["setup.exe", {}, "Exécutables", null, "executable", false, undefined],
    ["backup.7z", {}, "Archives", null, "archive", false, undefined],
    // The extension field may be missing: the name says it.
    ["rapport.docx", { extension: undefined }, "Documents", null, "document", false, undefined],
    [".env", { extension: null }, "Autres", null, "unknown", false, undefined],
    ["archive.", { extension: null }, "Autres", null, "unknown", false, undefined],
    // Accented words are whole words.
    ["santé x.pdf", {}, "Documents", "Administratif", "document_administratif", false, undefined],
    ["relevé de compte.pdf", {}, "Documents", "Administratif", "document_administratif", false, undefined],
    ["pièce d'identité.pdf", {}, "Documents", "Administratif", "document_administratif", false, undefined],
    ["carte d’identité.pdf", {}, "Documents", "Administratif", "document_administratif", false, undefined],
    ["sante.pdf", {}, "Documents", "Administratif", "document_administratif", false, undefined],
    ["santéfamille.pdf", {}, "Documents", null, "document", false, undefined],
    // A date that cannot exist comes from the file's time instead.
    ["scan 31 février 2024.pdf", {}, "Documents", "Scans", "scan", false, undefined],
    ["document 31 février 2024.pdf", {}, "Documents", null, "document", false, undefined],
    ["Screenshot 31 février 2024.png", {}, "Images", null, "capture", false, "Capture_2024-01-01.png"],
    ["Screenshot 29 février 2024.png", {}, "Images", null, "capture", false, "Capture_2024-02-29.png"],
    ["Screenshot 29 février 2023.png", {}, "Images", null, "capture", false, "Capture_2024-01-01.png"],
    // 23:30 UTC on 31 December is already 1 January in Paris.
    ["IMG_0001.jpg", { modifiedAt: new Date(Date.UTC(2023, 11, 31, 23, 30)) }, "Images", null, "image", false, "Image_2024-01-01.jpg"],
    ["IMG_0002.jpg", { modifiedAt: undefined, createdAt: new Date(2022, 5, 3) }, "Images", null, "image", false, "Image_2022-06-03.jpg"],
    ["IMG_0003.jpg", { modifiedAt: undefined }, "Images", null, "image", false, undefined],
  ];
  it.each(rows)("%s", (name, extra, level1, level2, docType, shouldNotMove, suggestion) => {
    const c = classifyFile(file(name, extra), BASE);
    expect([c.level1Category, c.level2Category, c.detectedDocType, c.shouldNotMove, c.suggestedRename]).toEqual([
      level1,
      level2,
      docType,
      shouldNotMove,
      suggestion,
    ]);
  });

  it("does not take a folder merely beginning like the tidied one for a subfolder", () => {
    const c = classifyFile(file("a.pdf", { path: `${BASE}2/a.pdf`, parentFolder: `${BASE}2` }), BASE);
    expect(c.shouldNotMove).toBe(true); // outside the base: never moved one by one
    expect(classifyFile(file("a.pdf", { path: `${BASE}\\a.pdf` }), `${BASE}/`).shouldNotMove).toBe(false);
  });

  it("reads the text sample of a document", () => {
    const c = classifyFile(file("notes.txt", { content: "Objet : avenant au contrat de location" }), BASE);
    expect([c.level2Category, c.detectedDocType]).toEqual(["Contrats", "contrat"]);
  });
});

describe("parseStampFromName", () => {
  it.each([
    ["photo 1 janvier 2024.jpg", "2024-01-01"],
    ["12 mars 2025, 10_15_30", "2025-03-12_10-15-30"],
    ["3 févr. 2024 9h05", "2024-02-03_09-05-00"],
    ["3 Feb 2024 9:05m07", "2024-02-03_09-05-07"],
    ["3 feb 2024, 09.05.07", "2024-02-03_09-05-07"],
    ["3 february 2024 09-05", "2024-02-03_09-05-00"],
    ["15 août 2024", "2024-08-15"],
    ["15 aug 2024", "2024-08-15"],
    ["1 déc 2024", "2024-12-01"],
    ["1 decembre 2024", "2024-12-01"],
    ["1 janvier 1999", null],
    ["1 janvier 2000", "2000-01-01"],
    ["1 janvier 2100", "2100-01-01"],
    ["1 janvier 2101", null],
    ["0 janvier 2024", null],
    ["32 janvier 2024", null],
    ["31 avril 2024", null],
    ["29 février 2024", "2024-02-29"],
    ["29 février 2023", null],
    ["12 brumaire 2024", null],
    ["1999-05-01", null],
    ["2000-05-01", "2000-05-01"],
    ["2100.12.31", "2100-12-31"],
    ["2101_01_01", null],
    ["2024-13-01", null],
    ["2024-02-30", null],
    ["2024-03-05T10-12-44", "2024-03-05_10-12-44"],
    ["2024-03-05 10h12", "2024-03-05_10-12-00"],
    ["2024_03_05__10.12m44", "2024-03-05_10-12-44"],
    ["2024-03-05_10:12:44", "2024-03-05_10-12-44"],
    ["2024-03-05-10_12", "2024-03-05_10-12-00"],
    ["rien", null],
  ])("%s -> %s", (name, expected) => {
    expect(parseStampFromName(name)).toBe(expected);
  });
});

describe("isGenericFileName", () => {
  it.each([
    ["scan.pdf", true],
    ["Scan_3.pdf", true],
    ["document-12.docx", true],
    ["Téléchargement.pdf", true],
    ["telechargement 2.pdf", true],
    ["sans titre.txt", true],
    ["Sans_Titre.txt", true],
    ["sanstitre.txt", true],
    ["untitled.txt", true],
    ["nouveau.txt", true],
    ["new 5.txt", true],
    ["20240101.pdf", true],
    ["1234567.pdf", false],
    ["IMG_123.jpg", true],
    ["IMG12.jpg", true],
    ["IMGA12.jpg", false],
    ["DSC_0001.jpg", true],
    ["DSCF0001.jpg", true],
    ["P1234567.jpg", true],
    ["P123456.jpg", false],
    ["Screenshot from 2024.png", true],
    ["Capture d'écran 2024.png", true],
    ["Capture_d’écran.png", true],
    ["Copy of report.docx", true],
    ["Copie de rapport.docx", true],
    ["Photo ChatGPT.png", true],
    ["DALL·E 2024.png", true],
    ["Facture Orange.pdf", false],
    ["scan de la facture.pdf", false],
    ["", false],
  ])("%s -> %s", (name, expected) => {
    expect(isGenericFileName(name)).toBe(expected);
  });
});

describe("getRelativeParts", () => {
  it.each<[string, string, string[]]>([
    ["/a/b/c.pdf", "/a", ["b", "c.pdf"]],
    ["/a", "/a", []],
    ["/a/", "/a", []],
    ["/ab/c.pdf", "/a", ["ab", "c.pdf"]], // a sibling sharing the base's first letters lies outside it
    ["/a//b///c", "/a", ["b", "c"]],
    ["\\a\\b\\c.pdf", "/a/", ["b", "c.pdf"]],
    ["/x/y", "/a", ["x", "y"]],
    ["x/y", "", ["x", "y"]],
    ["  /a/b  ", "/a", ["b"]],
  ])("%s below %s", (path, base, parts) => {
    expect(getRelativeParts(path, base)).toEqual(parts);
  });
});
