// The AI-assisted tidy through the real core on real files, reading documents with the stand-in
// model server: the full run with review edits, its cancel, a leave in the middle of the moves,
// and an analysis with reading off that sends nothing.
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { artifact, jsonLines, launchBrowser, openWindow, startHost, until, type Host, PATIENCE } from "./harness";
import { standinEngine } from "./localaiKit";
import { textPdf } from "./pdf";
import { answerDialog, holdCommand, makeHome, manifest, openTidy, releaseCommand, waitHeld, writeTree } from "./tidyKit";

const EMAIL = "jean.dupont@example.com";

const { engineDir, seams } = standinEngine("vantry-ai-tidy-");
// Matched on the file name in the user message; a hostile answer for one of the scans.
fs.writeFileSync(
  path.join(engineDir, "standin.json"),
  JSON.stringify({
    loadMs: 100,
    answers: [
      { match: "scan_0013", content: "autre|travail|-|../../outside|reunion|Notes/../secretes|1" },
      { match: "scan_0012", content: "autre|travail|ACME|Projet Alpha|reunion|Compte rendu Alpha|1" },
      { content: "autre|-|-|-|-|-|0" },
    ],
  }),
);
const requests = () => jsonLines<{ authorised: boolean; body: string }>(path.join(engineDir, "standin-requests.jsonl"));

const jpeg = (n: number) => Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from(`photo ${n}`)]);

function fixture(zone: string): void {
  fs.rmSync(zone, { recursive: true, force: true });
  writeTree(zone, {
    "Image": null,
    "Vacances": null,
    "Divers/Sous/profond.txt": "deux niveaux plus bas",
    "chanson.mp3": "ID3 chanson",
    "archive.zip": "PK archive",
    "copie_a.txt": "le meme contenu",
    "copie_b.txt": "le meme contenu",
    "Rapport.docx": "rapport v1",
    "Rapport_v2.docx": "rapport v2",
  });
  const files: Record<string, Buffer> = {
    "facture_edf_janvier.pdf": textPdf(["EDF Facture d electricite", "Facture numero 2025-0112", "Date : 12 janvier 2025", "Montant TTC 84,20 EUR"]),
    "facture_edf_fevrier.pdf": textPdf(["EDF Facture d electricite", "Facture numero 2025-0212", "Date : 12 fevrier 2025", "Montant TTC 79,10 EUR"]),
    "releve_banque.pdf": textPdf(["Banque Populaire", "Releve de compte", "Periode du 01/03/2025 au 31/03/2025", "Solde 1 204,00 EUR"]),
    "scan_0012.pdf": textPdf(["Notes diverses", "projet Alpha reunion du mardi", `contact ${EMAIL}`]),
    "scan_0013.pdf": textPdf(["Quelques notes", "a relire plus tard"]),
    "IMG_20240612_101500.jpg": jpeg(1),
    "IMG_20240613_090000.jpg": jpeg(2),
    "Image/p1.jpg": jpeg(3),
    "Image/p2.jpg": jpeg(4),
    "Image/p3.jpg": jpeg(5),
    "Vacances/plage1.jpg": jpeg(6),
    "Vacances/plage2.jpg": jpeg(7),
  };
  for (const [rel, data] of Object.entries(files)) fs.writeFileSync(path.join(zone, rel), data);
}

let browser: Browser;
let host: Host;
let home: string;
let zone: string;

beforeAll(async () => {
  browser = await launchBrowser();
  home = makeHome();
  // A plain name: the parent folder's name takes part in classifying documents.
  zone = path.join(home, "Classement");
  host = await startHost({ home, args: ["--local-ai-seams", seams] });
});
afterAll(async () => {
  await host?.stop();
  await browser?.close();
});

async function flowPage(locale = "en-US", colorScheme: "light" | "dark" = "light"): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
  const context = await browser.newContext({ locale, colorScheme, viewport: { width: 1280, height: 900 } });
  const { page, errors } = await openWindow(host, context);
  await openTidy(page);
  await page.locator('[data-tour="ai"]').click();
  await page.locator('[data-ai-stage="initial"]').waitFor();
  return { context, page, errors };
}

const stage = (page: Page) => page.locator("[data-ai-stage]").getAttribute("data-ai-stage");
const mainButton = (page: Page) => page.locator('[data-spotlight="ai-run"]');
const stored = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);

/** From the start screen to the proposals, with the zone picked and the new structure chosen. */
async function toProposals(page: Page, consent: "Keep reading" | "Turn off" | null): Promise<void> {
  await page.getByRole("button", { name: /Changer de dossier|Change folder|Choose a folder/ }).click();
  await answerDialog(host, zone);
  await page.getByText(zone, { exact: true }).waitFor();
  await page.screenshot({ path: artifact("ai-tidy-initial-en.png") });
  await mainButton(page).click();
  if (consent) await page.getByRole("button", { name: consent }).click();
  await until(() => stage(page), (s) => s === "structure" || s === "proposals", 60_000);
  if ((await stage(page)) === "structure") {
    await page.getByText("Create a new organization").click();
    await mainButton(page).click();
  }
  await page.getByRole("button", { name: "Advanced" }).click();
  await page.locator("[data-row]").first().waitFor({ timeout: 60_000 });
  await until(async () => (await mainButton(page).textContent()) ?? "", (t) => t.includes("Start organizing"), PATIENCE);
}

async function openGroups(page: Page): Promise<void> {
  const closed = page.locator('[data-group] [role="button"][aria-expanded="false"]');
  while ((await closed.count()) > 0) await closed.first().click();
}

async function run(page: Page): Promise<void> {
  await mainButton(page).click();
  await page.getByRole("dialog").getByRole("button", { name: "Organize", exact: true }).click();
}

describe("AI-assisted tidy", () => {
  it("reads the documents, applies the reviewed proposal and keeps history, library and learned placement", async () => {
    fixture(zone);
    const before = manifest(zone);
    const homeBefore = fs.readdirSync(home).sort();
    const { context, page, errors } = await flowPage();
    await toProposals(page, "Keep reading");

    // The stand-in was asked about the documents the rules could not settle, never with a raw e-mail.
    const asked = requests();
    expect(asked.length).toBeGreaterThan(0);
    expect(asked.every((r) => r.authorised)).toBe(true);
    expect(asked.some((r) => r.body.includes("scan_0012"))).toBe(true);
    expect(asked.some((r) => r.body.includes(EMAIL))).toBe(false);
    // Clear documents are decided by the rules alone.
    expect(asked.some((r) => r.body.includes("facture_edf_janvier"))).toBe(false);
    await page.screenshot({ path: artifact("ai-tidy-proposals-en.png") });

    await openGroups(page);
    const row = (name: string) => page.locator(`[data-row="${path.join(zone, name)}"]`).first();
    // The model's answer names the scan.
    expect(await row("scan_0012.pdf").textContent()).toContain("Alpha");
    await row("chanson.mp3").locator('input[type="checkbox"]').uncheck();
    await row("archive.zip").locator("button:has(svg.lucide-pencil)").click();
    await row("archive.zip").locator("input:not([type])").fill("Mon archive");
    await row("archive.zip").locator("input:not([type])").press("Enter");
    // The other mode and back: the same proposals and edits return.
    await page.evaluate(() => (location.hash = "#/"));
    await until(() => page.locator("[data-ai-stage]").count(), (n) => n === 0, PATIENCE);
    await page.evaluate(() => (location.hash = "#/ranger"));
    await page.locator('[data-ai-stage="proposals"]').waitFor();
    await openGroups(page);
    expect(await row("chanson.mp3").locator('input[type="checkbox"]').isChecked()).toBe(false);
    await row("archive.zip").getByText("Mon archive.zip").waitFor();
    const select = row("facture_edf_janvier.pdf").locator("select");
    const current = await select.inputValue();
    const offered = await select.locator("option").evaluateAll((os) => os.map((o) => (o as HTMLOptionElement).value));
    const other = offered.find((v) => v !== current && v.startsWith("Documents/")) ?? offered.find((v) => v !== current)!;
    await select.selectOption(other);
    await run(page);
    await page.getByText(/item\(s\) organized successfully|file\(s\) organized\./).waitFor({ timeout: 60_000 });
    await page.screenshot({ path: artifact("ai-tidy-done-en.png") });

    const history = await stored(page, "vantry_ranger_actions");
    const entry = history[0];
    expect(entry.categoryName).toBe("Vantry AI");
    const rel = (p: string) => path.relative(zone, p);
    for (const f of entry.files) {
      expect(rel(f.destination).startsWith(".."), f.destination).toBe(false);
      if (!f.isDir) expect(manifest(zone)[rel(f.destination)], f.destination).toBe(before[rel(f.source)]);
    }
    const moved = new Map<string, string>(entry.files.map((f: { source: string; destination: string }) => [rel(f.source), rel(f.destination)]));
    expect(moved.has("chanson.mp3")).toBe(false);
    expect(manifest(zone)["chanson.mp3"]).toBe(before["chanson.mp3"]);
    // The file two levels down is never moved on its own: it stays, or travels whole with its folder.
    const divers = moved.get("Divers") ?? "Divers";
    expect(manifest(zone)[`${divers}/Sous/profond.txt`]).toBe(before["Divers/Sous/profond.txt"]);
    expect([...moved.keys()].some((k) => k.startsWith("Divers/"))).toBe(false);
    expect(path.basename(moved.get("archive.zip")!)).toBe("Mon archive.zip");
    expect(path.dirname(moved.get("facture_edf_janvier.pdf")!)).toBe(other);
    if ([...moved.keys()].filter((k) => k.startsWith("Image/")).length === 3) expect(fs.existsSync(path.join(zone, "Image"))).toBe(false);
    // Nothing was made beside the zone, whatever the model answered.
    expect(fs.readdirSync(home).sort()).toEqual(homeBefore);
    const library = await stored(page, "vantry_doc_library");
    expect(library.docs.length).toBeGreaterThan(0);
    const destinations = new Set(moved.values());
    expect(library.docs.every((d: { path: string }) => destinations.has(rel(d.path)))).toBe(true);
    if (other.startsWith("Documents/")) {
      const learned = await stored(page, "vantry_ranger_learned");
      expect(learned?.[0]?.folder).toBe(other.slice("Documents/".length));
    }

    // Cancel organizing: everything back, made folders gone, the same zone at the start.
    await mainButton(page).click();
    await page.getByRole("button", { name: "Undo organization" }).click();
    await until(() => stage(page), (s) => s === "initial", PATIENCE);
    expect(manifest(zone)).toEqual(before);
    await page.getByText(zone, { exact: true }).waitFor();

    // A second analysis of the same documents reads them from the cache: nothing is sent.
    const sent = requests().length;
    await mainButton(page).click();
    await until(() => stage(page), (s) => s === "structure" || s === "proposals", 60_000);
    expect(requests().length).toBe(sent);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("a leave in the middle of the moves puts every file back and ends the flow", async () => {
    fixture(zone);
    const before = manifest(zone);
    const { context, page } = await flowPage();
    await toProposals(page, "Keep reading");
    // The moves go in one list call: it is held with all of them.
    await holdCommand(host, "move_files_safe", 1);
    await run(page);
    await waitHeld(host);
    await page.getByRole("button", { name: "Leave" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Confirm" }).click();
    await releaseCommand(host);
    await page.getByText("Undo complete").waitFor({ timeout: 60_000 });
    expect(manifest(zone)).toEqual(before);
    expect(await page.locator("[data-ai-stage]").count()).toBe(0);
    await context.close();
  });

  it("with reading off the analysis has two steps and the model receives nothing", async () => {
    fixture(zone);
    fs.rmSync(path.join(engineDir, "standin-requests.jsonl"), { force: true });
    const { context, page } = await flowPage("fr-FR", "dark");
    await page.evaluate(() => localStorage.setItem("vantry_ai_content_reading", "off"));
    await page.getByRole("button", { name: /Changer de dossier|Choisir un dossier/ }).click();
    await answerDialog(host, zone);
    await page.getByText(zone, { exact: true }).waitFor();
    await page.screenshot({ path: artifact("ai-tidy-initial-fr-dark.png") });
    await mainButton(page).click();
    await until(() => mainButton(page).textContent(), (t) => /Étape \d\/2/.test(t ?? ""), PATIENCE);
    await until(() => stage(page), (s) => s === "structure" || s === "proposals", 60_000);
    expect(requests()).toEqual([]);
    await page.screenshot({ path: artifact("ai-tidy-structure-fr-dark.png") });
    await page.getByText("Créer une nouvelle organisation").click();
    await mainButton(page).click();
    await page.locator("[data-group]").first().waitFor({ timeout: 60_000 });
    await page.screenshot({ path: artifact("ai-tidy-proposals-fr-dark.png") });
    expect(await page.getByText("À vérifier", { exact: true }).count()).toBe(0);
    await context.close();
  });

  // Last: the host ends with it.
  it("a quit in the middle of the moves waits, puts every file back and ends with code 0", async () => {
    fixture(zone);
    const before = manifest(zone);
    const { page } = await flowPage();
    await toProposals(page, "Keep reading");
    // The moves go in one list call: it is held with all of them.
    await holdCommand(host, "move_files_safe", 1);
    await run(page);
    await waitHeld(host);
    const trays = async () => (await (await fetch(`${host.origin}/__vantry/control/trays`, { headers: { "X-Vantry-Token": host.token } })).json()) as { id: string; menu: { id: string }[] }[];
    const [tray] = await until(trays, (list) => list.length > 0, PATIENCE);
    await fetch(`${host.origin}/__vantry/control/tray-click`, {
      method: "POST",
      headers: { "X-Vantry-Token": host.token },
      body: JSON.stringify({ tray: tray.id, item: tray.menu.find((m) => m.id === "vantry-quit")!.id }),
    });
    await page.getByRole("button", { name: "Put everything back and quit" }).click();
    await releaseCommand(host);
    expect(await host.exited).toBe(0);
    expect(manifest(zone)).toEqual(before);
  });
});
