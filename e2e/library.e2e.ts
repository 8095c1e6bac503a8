// The documents library through the real core, shown by the real Tidy page on a documents-open
// event as the program raises it: the panel searches, lists deadlines and marks their reminders
// seen, shows files, forgets a missing one, and prepares a set to send as byte-identical copies
// while the originals stay untouched.
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, host, openWindow, until, useHost, PATIENCE } from "./harness";
import { openTidy } from "./tidyKit";

const home = fs.mkdtempSync(path.join(os.tmpdir(), "vantry-library-"));
// Registered first, so it runs once the host has stopped.
afterAll(() => fs.rmSync(home, { recursive: true, force: true }));
useHost({ home });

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

const panel = () => page.getByTestId("documents");
const storedDocs = () => page.evaluate(() => (JSON.parse(localStorage.getItem("vantry_doc_library") ?? "{}").docs ?? []).length as number);
const statusLine = (text: string | RegExp) => page.getByRole("status").filter({ hasText: text });

// As the program would: the window event, with the tab as its detail.
async function openPanel(tab: string) {
  await page.evaluate((detail) => window.dispatchEvent(new CustomEvent("vantry:documents-open", { detail })), tab);
  await panel().waitFor();
}
async function closePanel() {
  await panel().getByRole("button", { name: /Fermer|Close/ }).click();
  await panel().waitFor({ state: "detached" });
}

async function loadTidy(language: "fr" | "en") {
  await page.evaluate((lang) => localStorage.setItem("vantry_language", lang), language);
  await page.reload();
  await openTidy(page);
}

beforeAll(async () => {
  papers = path.join(host.home, "Papiers");
  fs.mkdirSync(papers, { recursive: true });
  const context = await browser.newContext({ locale: "fr-FR", viewport: { width: 1100, height: 760 } });
  ({ page } = await openWindow(host, context));
  await page.clock.install({ time: TODAY });
  await page.evaluate((docs) => localStorage.setItem("vantry_doc_library", JSON.stringify({ v: 1, docs })), seedDocs());
  await loadTidy("fr");
});

describe("documents panel on the Tidy page", () => {
  it("opens the deadlines tab in place of the folder on an event without a tab, and marks the reminders seen", async () => {
    expect(await page.locator("h1").first().textContent()).toBe("Téléchargements");
    await openPanel("");
    expect(await page.locator("h1").first().textContent()).toBe("Mes documents");
    expect(await page.getByRole("radio", { name: "Échéances (2)" }).getAttribute("aria-checked")).toBe("true");
    await page.getByText(/Expire le/).first().waitFor();
    expect(await page.locator("[data-sidebar-item] [aria-current='true']").count()).toBe(0);
    await page.screenshot({ path: artifact("documents-deadlines-fr.png") });
    // The tax notice is due in 20 days, the passport expires in 60: one reminder each.
    const marks = () => page.evaluate(() => JSON.parse(localStorage.getItem("vantry_deadline_reminders") ?? "[]") as string[]);
    const seen = await until(marks, (m) => m.length >= 2, PATIENCE);
    expect(seen.some((m) => m.includes("avis-impot-2023.pdf|due"))).toBe(true);
    expect(seen.some((m) => m.includes("passeport.pdf|expiry"))).toBe(true);
    await openPanel("search");
    expect(await page.getByRole("radio", { name: "Rechercher" }).getAttribute("aria-checked")).toBe("true");
  });

  it("searches in plain words and shows a file through the launcher", async () => {
    const field = panel().getByRole("textbox");
    await field.fill("impots 2023");
    await page.getByText("1 résultat(s)").waitFor();
    await page.screenshot({ path: artifact("documents-search-fr.png") });
    await page.getByRole("button", { name: "Afficher" }).first().click();
    const launches = () => (fs.existsSync(path.join(host.home, ".vantry-launches.jsonl")) ? fs.readFileSync(path.join(host.home, ".vantry-launches.jsonl"), "utf8") : "");
    expect(await until(async () => launches(), (t) => t.includes("avis-impot-2023.pdf"), PATIENCE)).toContain('"show_item"');
  });

  it("shows a deleted file as missing and forgets it on request", async () => {
    fs.rmSync(path.join(papers, "facture-edf.pdf"));
    await panel().getByRole("textbox").fill("edf");
    await page.getByText("Introuvable à cet endroit (déplacé ou supprimé).").waitFor();
    expect(await storedDocs()).toBe(10);
    await page.getByRole("button", { name: "Retirer de la liste" }).click();
    expect(await until(storedDocs, (n) => n === 9)).toBe(9);
    await panel().getByRole("textbox").fill("");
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
    // A Documents folder that does not exist yet is made with the set (the home folder itself is
    // not the pages' to write in).
    await statusLine("7 pièce(s) copiée(s) dans le dossier à envoyer").waitFor({ timeout: PATIENCE });
    const folder = path.join(host.home, "Documents", "Vantry – À envoyer", "Dossier de location 2025-03-14");
    await until(async () => fs.existsSync(folder) && fs.readdirSync(folder).length, (n) => n === 7, PATIENCE);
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
    await until(async () => digest(path.join(folder, copies[1])), (d) => d === digest(path.join(papers, copies[1].slice(5))), PATIENCE);
    // Each copy is written under a temporary name and renamed: the listing settles once the set is done.
    const listing = await until(async () => fs.readdirSync(folder).sort(), (l) => l.join("|") === copies.join("|"), PATIENCE);
    expect(listing).toEqual(copies);

    // A source that is gone is marked missing, the others are copied.
    fs.rmSync(path.join(papers, "contrat-travail.pdf"));
    await page.getByRole("button", { name: "Préparer le dossier" }).click();
    await statusLine("6 pièce(s) copiée(s) dans le dossier à envoyer").waitFor({ timeout: PATIENCE });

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
    expect(await page.locator("h1").first().textContent()).toBe("Téléchargements");
    await loadTidy("en");
    for (const [tab, label] of [["search", "Search"], ["deadlines", "Deadlines (2)"], ["bundles", "Sets to send"], ["keep", "Retention"]]) {
      await openPanel(tab);
      expect(await page.getByRole("radio", { name: label }).getAttribute("aria-checked")).toBe("true");
      await page.screenshot({ path: artifact(`documents-${tab}-en.png`) });
      await closePanel();
    }
  });
});
