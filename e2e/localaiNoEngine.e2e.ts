// The local AI where no llama-server may be used, through the real core: the dialog says what
// to install instead of offering a download, "Try again" checks again, and the AI-assisted tidy
// asks before it reads a single document.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, control, host, openWindow, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { textPdf } from "./pdf";
import { answerDialog, holdCommand, makeHome, openTidy, releaseCommand } from "./tidyKit";

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vantry-no-engine-"));
const bin = path.join(scratch, "bin");
fs.mkdirSync(bin);
const dataDir = path.join(scratch, "data");
const seams = path.join(scratch, "seams.json");
fs.writeFileSync(
  seams,
  JSON.stringify({ dataDir, engine: { system: true, searchDirs: [bin], trustedDirs: [bin] }, ramBytes: 16 * 2 ** 30, freeBytes: 2 ** 40 }),
);
const home = makeHome();
useHost({ home, args: ["--local-ai-seams", seams] });
afterAll(() => {
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.rmSync(home, { recursive: true, force: true });
});

const dialog = (page: Page) => page.locator("[role=dialog]");
const install = (page: Page) => page.getByRole("button", { name: /^(Installer|Install) \(/ });

async function mainPage(lang: Lang): Promise<Page> {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US" });
  const { page } = await openWindow(host, context);
  await page.waitForSelector("header img[alt='Vantry']");
  return page;
}

async function expectNoEngine(page: Page, lang: Lang): Promise<void> {
  await dialog(page).getByText(tr(lang, "localAiNoEngineHow")).waitFor();
  expect(await dialog(page).getByRole("heading").first().textContent()).toBe(tr(lang, "localAiNoEngineTitle"));
  for (const key of ["localAiErrUnsupported", "localAiNoEngineReadingOff"]) {
    expect(await dialog(page).getByText(tr(lang, key)).count()).toBe(1);
  }
  expect(await install(page).count()).toBe(0);
}

describe("local AI without a usable llama-server", () => {
  it.each(["fr", "en"] as const)("says what to install, offers no download, and finds one put in place on retry (%s)", async (lang) => {
    const page = await mainPage(lang);
    await page.evaluate(() => window.dispatchEvent(new Event("vantry:local-ai-install")));
    await expectNoEngine(page, lang);
    await page.screenshot({ path: artifact(`localai-no-engine-${lang}.png`) });
    await dialog(page).getByRole("button", { name: tr(lang, "localAiRetry") }).click();
    await expectNoEngine(page, lang);

    const server = path.join(bin, "llama-server");
    fs.writeFileSync(server, "#!/bin/sh\nexit 0\n", { mode: 0o755 });
    try {
      await dialog(page).getByRole("button", { name: tr(lang, "localAiRetry") }).click();
      await install(page).waitFor();
      expect(await dialog(page).getByRole("heading").first().textContent()).toBe(tr(lang, "localAiChooseTitle"));
    } finally {
      fs.rmSync(server);
    }
    // Nothing was fetched or laid down.
    expect(fs.existsSync(path.join(dataDir, "ai", "models"))).toBe(false);
    await page.context().close();
  });

  it("the AI-assisted tidy asks before reading any document; closing ends at the start", async () => {
    const zone = path.join(home, "Classement");
    fs.mkdirSync(zone, { recursive: true });
    fs.writeFileSync(path.join(zone, "scan_0001.pdf"), textPdf(["Notes diverses", "projet Alpha reunion du mardi"]));
    fs.writeFileSync(path.join(zone, "scan_0002.pdf"), textPdf(["Quelques notes", "a relire plus tard"]));
    const page = await mainPage("en");
    await openTidy(page);
    await page.evaluate(() => localStorage.setItem("vantry_ai_content_reading", "on"));
    await page.locator('[data-tour="ai"]').click();
    await page.getByRole("button", { name: new RegExp(`${tr("en", "rgChangeFolder")}|${tr("en", "rgPickFolder")}`) }).click();
    await answerDialog(host, zone);
    await page.getByText(zone, { exact: true }).waitFor();
    // Reading the documents would start with this command: it is held, so the dialog can only
    // come before it.
    await holdCommand(host, "extract_text_excerpts", 1);
    try {
      await page.locator('[data-spotlight="ai-run"]').click();
      await expectNoEngine(page, "en");
      expect((await control<{ seen: number }>(host, "held")).seen).toBe(0);
    } finally {
      await releaseCommand(host);
    }
    await dialog(page).getByRole("button", { name: tr("en", "close") }).last().click();
    const stage = await until(() => page.locator("[data-ai-stage]").getAttribute("data-ai-stage"), (s) => s === "initial", PATIENCE);
    expect(stage).toBe("initial");
    await page.context().close();
  });
});
