// The AI-assisted tidy of a folder that already holds a few folders, as a Downloads folder does
// (an empty new folder, an unpacked printer driver, a photo album), through the real core in a
// 960 × 600 window: keeping the current organisation sends no file into a folder for no reason,
// the stepper goes back to the structure choice without analysing again, Enter confirms the run,
// and the labels shown while it works read at 4.5:1.
import fs from "node:fs";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, control, host, openWindow, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { textContrasts } from "./contrast";
import { answerDialog, holdCommand, makeHome, manifest, openTidy, releaseCommand, waitHeld, writeTree } from "./tidyKit";

const home = makeHome();
useHost({ home });
afterAll(() => fs.rmSync(home, { recursive: true, force: true }));

const jpeg = (n: number) => Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from(`photo ${n}`)]);
const STRAY = ["Nouveau dossier", "printer_driver"];

function downloads(zone: string): void {
  fs.rmSync(zone, { recursive: true, force: true });
  writeTree(zone, {
    "Nouveau dossier": null,
    "printer_driver/setup.exe": "MZ setup",
    "printer_driver/driver.inf": "[Version]",
    "printer_driver/driver.dll": "MZ dll",
    "facture_edf.pdf": "%PDF-1.4 facture",
    "rapport annuel.docx": "PK docx",
    "chanson.mp3": "ID3 chanson",
    "film.mp4": "mp4 film",
    "archive.zip": "PK zip",
    "zoom_installer.exe": "MZ zoom",
    "Capture d'écran 2024-03-05.png": "png capture",
  });
  fs.mkdirSync(path.join(zone, "Vacances 2023"));
  for (const [name, n] of [["Vacances 2023/plage1.jpg", 1], ["Vacances 2023/plage2.jpg", 2], ["Vacances 2023/port.jpg", 3], ["IMG_1234.jpg", 4], ["IMG_1235.jpg", 5]] as const) {
    fs.writeFileSync(path.join(zone, name), jpeg(n));
  }
}

const CASES = [
  ["light", "fr"],
  ["dark", "en"],
] as const;

const stage = (page: Page) => page.locator("[data-ai-stage]").getAttribute("data-ai-stage");
const mainButton = (page: Page) => page.locator('[data-spotlight="ai-run"]');
const destinations = (page: Page) =>
  page.locator("[data-row] select").evaluateAll((els) => els.map((el) => [el.closest("[data-row]")!.getAttribute("data-row"), (el as HTMLSelectElement).value]));

async function readable(page: Page, what: string): Promise<void> {
  const found = await textContrasts(mainButton(page).locator("span.relative"));
  expect(found.length, what).toBe(1);
  expect(found[0].ratio, `${what}: "${found[0].text}"`).toBeGreaterThanOrEqual(4.5);
  // Over the part already filled too.
  const fill = mainButton(page).locator("span.absolute");
  if ((await fill.count()) > 0) {
    const over = await textContrasts(fill);
    expect(over[0].ratio, `${what} over its fill`).toBeGreaterThanOrEqual(4.5);
  }
}

/** The whole button is inside the window, with nothing to scroll. */
async function inView(page: Page): Promise<void> {
  const box = (await mainButton(page).boundingBox())!;
  expect(box.y + box.height).toBeLessThanOrEqual(600);
  expect(box.y).toBeGreaterThanOrEqual(0);
}

async function openRows(page: Page): Promise<void> {
  const closed = page.locator('[data-group] [role="button"][aria-expanded="false"]');
  while ((await closed.count()) > 0) await closed.first().click();
}

describe.each(CASES)("%s theme (%s)", (theme, lang: Lang) => {
  it("keeps what the folder's own folders are for, goes back without a new analysis, and runs on Enter", async () => {
    const zone = path.join(home, `Downloads-${lang}`);
    downloads(zone);
    const before = manifest(zone);
    const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width: 960, height: 600 } });
    await context.addInitScript((t) => localStorage.setItem("vantry_theme", t), theme);
    const { page, errors } = await openWindow(host, context);
    await page.evaluate(() => localStorage.setItem("vantry_ai_content_reading", "off"));
    await openTidy(page);
    await page.locator('[data-tour="ai"]').click();
    await page.getByRole("button", { name: new RegExp(`${tr(lang, "rgChangeFolder")}|${tr(lang, "rgPickFolder")}`) }).click();
    await answerDialog(host, zone);
    await page.getByText(zone, { exact: true }).waitFor();

    // While the folder is read, the button's label says so, readably.
    await holdCommand(host, "scan_directory_inventory", 1);
    await mainButton(page).click();
    await waitHeld(host);
    await until(() => mainButton(page).textContent(), (t) => (t ?? "").includes(tr(lang, "rgInventory")), PATIENCE);
    await readable(page, "reading the folder");
    await page.screenshot({ path: artifact(`ai-structure-reading-${theme}-${lang}.png`) });
    await releaseCommand(host);

    await until(() => stage(page), (s) => s === "structure", 90_000);
    // From here every inventory read is counted (the hold is for a call that never comes).
    await holdCommand(host, "scan_directory_inventory", 1000);
    // Keeping the current organisation is offered first, with the folders found.
    expect(await page.getByRole("radiogroup").getByText(tr(lang, "rgBaseExisting")).count()).toBe(1);
    await page.screenshot({ path: artifact(`ai-structure-choice-${theme}-${lang}.png`) });
    await inView(page);
    await mainButton(page).click();
    await page.locator("[data-group]").first().waitFor({ timeout: PATIENCE });
    await openRows(page);
    const kept = await destinations(page);
    expect(kept.length).toBeGreaterThan(0);
    for (const [row, to] of kept) expect(STRAY.some((s) => to === s || to!.startsWith(`${s}/`)), `${row} -> ${to}`).toBe(false);
    // The album takes the photos, as its content says.
    expect(kept.find(([row]) => row!.endsWith("IMG_1234.jpg"))?.[1]).toBe("Vacances 2023");
    await page.screenshot({ path: artifact(`ai-structure-proposals-${theme}-${lang}.png`) });
    await inView(page);

    // Back to the structure choice from the stepper: no second analysis.
    await page.locator("[data-step-back='2']").click();
    expect(await stage(page)).toBe("structure");
    expect((await control<{ seen: number }>(host, "held")).seen).toBe(0);
    await releaseCommand(host);
    await page.getByText(tr(lang, "rgBaseNew")).click();
    await mainButton(page).click();
    await page.locator("[data-group]").first().waitFor({ timeout: PATIENCE });
    await openRows(page);
    const fresh = await destinations(page);
    expect(fresh.find(([row]) => row!.endsWith("IMG_1234.jpg"))?.[1]).toBe("Images");
    await page.locator("[data-step-back='2']").click();
    await page.getByText(tr(lang, "rgBaseExisting")).click();
    await mainButton(page).click();
    await page.locator("[data-group]").first().waitFor({ timeout: PATIENCE });

    // The confirmation answers Enter: its focus is on the confirm button.
    await until(() => mainButton(page).textContent(), (t) => (t ?? "").includes(tr(lang, "rgRun")), PATIENCE);
    await mainButton(page).click();
    const confirm = page.getByRole("dialog");
    await confirm.waitFor();
    expect(await confirm.evaluate(() => (document.activeElement as HTMLElement | null)?.textContent ?? "")).toBe(tr(lang, "cfRangerOk"));
    await page.keyboard.press("Enter");
    await page.locator("[data-toast]").waitFor({ timeout: PATIENCE });
    await until(() => stage(page), (s) => s === "proposals", PATIENCE);

    expect(fs.readdirSync(path.join(zone, "Nouveau dossier"))).toEqual([]);
    expect(fs.readdirSync(path.join(zone, "printer_driver")).sort()).toEqual(["driver.dll", "driver.inf", "setup.exe"]);
    expect(fs.existsSync(path.join(zone, "Vacances 2023", "IMG_1234.jpg"))).toBe(true);
    expect(fs.existsSync(path.join(zone, "Images", "Capture d'écran 2024-03-05.png"))).toBe(true);
    await page.screenshot({ path: artifact(`ai-structure-done-${theme}-${lang}.png`) });

    // The undo, which puts files back one by one, reads as well.
    await holdCommand(host, "move_file_safe", 2);
    await mainButton(page).click();
    await page.getByRole("dialog").getByRole("button", { name: tr(lang, "cfUndoOk") }).click();
    await waitHeld(host);
    await until(() => mainButton(page).textContent(), (t) => /\d/.test(t ?? ""), PATIENCE);
    await readable(page, "undoing");
    await page.screenshot({ path: artifact(`ai-structure-undo-${theme}-${lang}.png`) });
    await releaseCommand(host);
    await until(() => stage(page), (s) => s === "initial", PATIENCE);
    expect(manifest(zone)).toEqual(before);
    expect(errors).toEqual([]);
    await context.close();
  });
});
