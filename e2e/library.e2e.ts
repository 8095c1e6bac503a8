// The documents library through the real core: the panel searches, lists deadlines and clears
// the badge, shows files, forgets a missing one, and prepares a set to send as byte-identical
// copies while the originals stay untouched.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, host, openWindow, until, useHost } from "./harness";
import { loadModule } from "./bundle";

useHost();

type Api = typeof import("./entries/library");
declare global {
  interface Window {
    VantryLibrary: Api;
  }
}
let page: Page;
let papers: string;
const TODAY = new Date("2025-03-14T10:00:00");
const digest = (p: string) => crypto.createHash("sha256").update(fs.readFileSync(p)).digest("hex");
const iso = (days: number) => new Date(TODAY.getTime() + days * 86_400_000).toISOString().slice(0, 10);

function seedDocs() {
  const d = (name: string, facts: Record<string, unknown>, addedAt = 1) => {
    const p = path.join(papers, name);
    fs.writeFileSync(p, `%PDF ${name} ${crypto.randomUUID()}`);
    return { path: p, name, addedAt, facts };
  };
  return [
    d("avis-impot-2023.pdf", { typeId: "tax_notice", typeLabel: "Avis d'imposition", issuer: "DGFiP", date: "2023-08-30", due: iso(20) }),
    d("impots-2022.pdf", { typeId: "tax_notice", date: "2022-09-01" }),
    d("passeport.pdf", { typeId: "passport", person: "Julie Martin", date: "2020-03-01", expiry: iso(60) }),
    d("quittance-fevrier.pdf", { typeId: "rent_receipt", date: "2025-02-01" }),
    d("paie-janvier.pdf", { typeId: "payslip", date: "2025-01-31" }),
    d("paie-decembre.pdf", { typeId: "payslip", date: "2024-12-31" }),
    d("paie-novembre.pdf", { typeId: "payslip", date: "2024-11-30" }),
    d("contrat-travail.pdf", { typeId: "employment_contract", date: "2021-09-01" }),
    d("facture-edf.pdf", { typeId: "energy_bill", issuer: "EDF", date: "2019-05-01" }),
    d("releve-2018.pdf", { typeId: "bank_statement", issuer: "Banque Postale", date: "2018-04-30" }),
  ];
}

async function openPanel(tab: string) {
  await page.evaluate((t) => window.VantryLibrary.requestOpenDocuments(t as never), tab);
  await page.getByTestId("documents").waitFor();
}
async function closePanel() {
  await page.getByTestId("documents").getByRole("button", { name: /Fermer|Close/ }).click();
}

beforeAll(async () => {
  papers = path.join(host.home, "Papiers");
  fs.mkdirSync(papers, { recursive: true });
  const context = await browser.newContext({ bypassCSP: true, viewport: { width: 1100, height: 760 } });
  ({ page } = await openWindow(host, context));
  await page.clock.install({ time: TODAY });
  await page.reload();
  await loadModule(page, "e2e/entries/library.tsx", "VantryLibrary");
  await page.evaluate((docs) => {
    window.VantryLibrary.saveLibrary({ v: 1, docs: docs as never });
    window.VantryLibrary.mount("fr");
  }, seedDocs());
});

describe("documents panel through the test host", () => {
  it("counts the reminders for the badge, and the deadlines tab clears it", async () => {
    // The tax notice is due in 20 days (one reminder), the passport expires in 60 (one reminder).
    expect(await page.evaluate(() => window.VantryLibrary.badge.count)).toBe(2);
    await openPanel("search");
    await page.getByText("Échéances (2)").click();
    await page.getByText(/Expire le/).first().waitFor();
    await page.screenshot({ path: artifact("documents-deadlines-fr.png") });
    expect(await until(() => page.evaluate(() => window.VantryLibrary.badge.count), (n) => n === 0, 5000)).toBe(0);
  });

  it("searches in plain words and shows a file through the launcher", async () => {
    const field = page.getByTestId("documents").getByRole("textbox");
    await field.fill("impots 2023");
    await page.getByText("1 résultat(s)").waitFor();
    await page.screenshot({ path: artifact("documents-search-fr.png") });
    await page.getByRole("button", { name: "Afficher" }).first().click();
    const launches = () => (fs.existsSync(path.join(host.home, ".vantry-launches.jsonl")) ? fs.readFileSync(path.join(host.home, ".vantry-launches.jsonl"), "utf8") : "");
    expect(await until(async () => launches(), (t) => t.includes("avis-impot-2023.pdf"), 5000)).toContain('"show_item"');
  });

  it("shows a deleted file as missing and forgets it on request", async () => {
    fs.rmSync(path.join(papers, "facture-edf.pdf"));
    await page.getByTestId("documents").getByRole("textbox").fill("edf");
    await page.getByText("Introuvable à cet endroit (déplacé ou supprimé).").waitFor();
    expect(await page.evaluate(() => window.VantryLibrary.loadLibrary().docs.length)).toBe(10);
    await page.getByRole("button", { name: "Retirer de la liste" }).click();
    expect(await page.evaluate(() => window.VantryLibrary.loadLibrary().docs.length)).toBe(9);
    await page.getByTestId("documents").getByRole("textbox").fill("");
  });

  it("prepares the rental set as byte-identical copies and never touches the originals", async () => {
    const originals = fs.readdirSync(papers).map((n) => {
      const p = path.join(papers, n);
      return [p, digest(p), fs.statSync(p).mtimeMs] as const;
    });
    fs.rmSync(path.join(host.home, "Documents"), { recursive: true, force: true });
    await page.getByText("Dossiers à envoyer").click();
    await page.screenshot({ path: artifact("documents-bundles-fr.png") });
    await page.getByRole("button", { name: "Préparer le dossier" }).click();
    // Without a Documents folder known to the system, the home folder takes its place.
    await until(() => page.evaluate(() => window.VantryLibrary.toasts.length), (n) => n >= 1, 10_000);
    const folder = path.join(host.home, "Vantry – À envoyer", "Dossier de location 2025-03-14");
    await until(async () => fs.existsSync(folder) && fs.readdirSync(folder).length, (n) => n === 7, 10_000);
    const copies = fs.readdirSync(folder).sort();
    expect(copies[0]).toBe("01 – passeport.pdf");
    expect(copies.every((c, i) => c.startsWith(`${String(i + 1).padStart(2, "0")} – `))).toBe(true);
    for (const c of copies) {
      const original = path.join(papers, c.slice(5));
      expect(digest(path.join(folder, c))).toBe(digest(original));
    }

    // Again the same day: nothing is added. A changed copy is replaced by a fresh one.
    fs.writeFileSync(path.join(folder, copies[1]), "changed by the user");
    await page.getByRole("button", { name: "Préparer le dossier" }).click();
    await until(async () => digest(path.join(folder, copies[1])), (d) => d === digest(path.join(papers, copies[1].slice(5))), 10_000);
    expect(fs.readdirSync(folder).sort()).toEqual(copies);

    // A source that is gone is marked missing, the others are copied.
    fs.rmSync(path.join(papers, "contrat-travail.pdf"));
    await page.getByRole("button", { name: "Préparer le dossier" }).click();
    await until(() => page.evaluate(() => window.VantryLibrary.toasts.length), (n) => n >= 3, 10_000);
    expect(await page.evaluate(() => window.VantryLibrary.toasts.at(-1))).toEqual({ message: "6 pièce(s) copiée(s) dans le dossier à envoyer", kind: "success" });

    for (const [p, d, mtime] of originals) {
      if (!fs.existsSync(p)) continue;
      expect([digest(p), fs.statSync(p).mtimeMs]).toEqual([d, mtime]);
    }
    expect(fs.readdirSync(papers).filter((n) => n.startsWith(".vantry-copy-"))).toEqual([]);
  });

  it("shows the retention tab, and the four tabs in English", async () => {
    await page.getByText("Conservation").click();
    await page.getByText(/dont la durée conseillée est passée/).waitFor();
    await page.screenshot({ path: artifact("documents-keep-fr.png") });
    await closePanel();
    await page.evaluate(() => window.VantryLibrary.mount("en"));
    for (const [tab, name] of [["search", "search"], ["deadlines", "deadlines"], ["bundles", "bundles"], ["keep", "keep"]]) {
      await openPanel(tab);
      await page.screenshot({ path: artifact(`documents-${name}-en.png`) });
      await closePanel();
    }
  });
});
