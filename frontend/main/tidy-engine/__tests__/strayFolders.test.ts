// Keeping a folder's own organisation: files go where a folder's name or content says they
// belong; a folder that says nothing and holds nothing (a new empty folder, a driver's folder)
// draws no file, whatever it is called and wherever it stands in the list.
import { describe, expect, it } from "vitest";
import { BASE, file, folder } from "./fixtures";
import { creates, moves, run } from "./proposalHarness";

const jpg = (name: string, dir = BASE) => file(name, { dir });

// A Downloads folder as people have it: a stray empty folder, a printer driver unpacked, a photo
// album, and loose files of every kind.
const DOWNLOADS = [
  folder("Nouveau dossier"),
  folder("printer_driver"),
  file("setup.exe", { dir: `${BASE}/printer_driver` }),
  file("driver.inf", { dir: `${BASE}/printer_driver` }),
  file("driver.dll", { dir: `${BASE}/printer_driver` }),
  folder("Vacances 2023"),
  ...["plage1.jpg", "plage2.jpg", "plage3.jpg", "port.jpg"].map((n) => jpg(n, `${BASE}/Vacances 2023`)),
  file("Facture_EDF_janvier.pdf"),
  file("rapport annuel.docx"),
  file("IMG_1234.jpg"),
  file("IMG_1235.jpg"),
  file("Screenshot 2024-03-05.png"),
  file("chanson.mp3"),
  file("film.mp4"),
  file("photos.zip"),
  file("zoom_installer.exe"),
  file("notes.xyz"),
];

describe("keeping the current organisation", () => {
  it.each([
    ["fr", ["Nouveau dossier", "printer_driver", "Vacances 2023"]],
    ["en", ["Nouveau dossier", "printer_driver", "Vacances 2023"]],
    // The order of the folders found decides nothing.
    ["fr", ["printer_driver", "Vacances 2023", "Nouveau dossier"]],
    ["en", ["Vacances 2023", "Nouveau dossier", "printer_driver"]],
  ] as const)("sends nothing into an empty or unrelated folder (%s, %j)", async (language, found) => {
    const { proposals } = await run(DOWNLOADS, { language, context: { structureChoice: "detected", referenceFolders: [...found] } });
    for (const p of Object.values(proposals)) {
      const lines = moves(p);
      expect(lines.filter((l) => / -> (Nouveau dossier|printer_driver)\//.test(l)), p.id).toEqual([]);
      // The album takes the photos; a screenshot is not a holiday photo.
      expect(lines).toContain("IMG_1234.jpg -> Vacances 2023/IMG_1234.jpg");
      expect(lines).toContain("Screenshot 2024-03-05.png -> Images/Screenshot 2024-03-05.png");
      expect(lines).toContain("zoom_installer.exe -> Exécutables/zoom_installer.exe");
      expect(lines).toContain("notes.xyz -> Autres/notes.xyz");
      // Every file is placed, and every folder it needs is made.
      expect(lines).toHaveLength(10);
      for (const line of lines) {
        const top = line.split(" -> ")[1].split("/")[0];
        expect((found as readonly string[]).includes(top) || creates(p).includes(top), line).toBe(true);
      }
    }
  });

  it.each([
    ["a folder of mixed files", ["a.jpg", "b.pdf", "c.mp3", "d.zip"], null],
    ["a folder holding a program among photos", ["a.jpg", "b.jpg", "c.jpg", "setup.exe"], null],
    ["a folder of documents of no definite kind", ["a.pdf", "b.pdf", "c.docx"], null],
    ["an album", ["a.jpg", "b.jpg", "c.jpg", "d.pdf"], "Mon dossier"],
    ["a folder of invoices", ["facture 1.pdf", "facture 2.pdf", "devis.pdf"], "Mon dossier"],
  ] as const)("%s draws files of its own kind only", async (_label, held, expected) => {
    const items = [folder("Mon dossier"), folder("Autre chose"), ...held.map((n) => file(n, { dir: `${BASE}/Mon dossier` })), file("photo.jpg"), file("facture EDF.pdf")];
    const { proposals } = await run(items, { context: { structureChoice: "detected", referenceFolders: ["Autre chose", "Mon dossier"] } });
    const drawn = moves(proposals.simple).filter((l) => l.includes(" -> Mon dossier/"));
    const kind = held[0].endsWith(".jpg") ? "photo.jpg" : "facture EDF.pdf";
    expect(drawn).toEqual(expected ? [`${kind} -> Mon dossier/${kind}`] : []);
    expect(moves(proposals.simple).filter((l) => l.includes(" -> Autre chose/"))).toEqual([]);
  });
});
