// The local AI where no llama-server may be used, through the real core: the dialog says what
// to install instead of offering a download, "Try again" checks again, and the AI-assisted tidy
// asks before it reads a single document and can go on without reading in one click; AI Create's
// dialog says nothing of reading, and the settings offer no install.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, control, host, openWindow, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { textContrasts } from "./contrast";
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

async function mainPage(lang: Lang, theme: "light" | "dark" = "light"): Promise<Page> {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US" });
  await context.addInitScript((t) => localStorage.setItem("vantry_theme", t), theme);
  const { page } = await openWindow(host, context);
  await page.waitForSelector("header img[alt='Vantry']");
  return page;
}

/** The no-engine dialog; it speaks of turning reading off, and offers it, only when reading asked. */
async function expectNoEngine(page: Page, lang: Lang, forReading: boolean): Promise<void> {
  await dialog(page).getByText(tr(lang, "localAiNoEngineHow")).waitFor();
  expect(await dialog(page).getByRole("heading").first().textContent()).toBe(tr(lang, "localAiNoEngineTitle"));
  expect(await dialog(page).getByText(tr(lang, "localAiErrUnsupported")).count()).toBe(1);
  expect(await dialog(page).getByText(tr(lang, "localAiNoEngineReadingOff")).count()).toBe(forReading ? 1 : 0);
  expect(await dialog(page).getByRole("button", { name: tr(lang, "localAiContinueNoReading") }).count()).toBe(forReading ? 1 : 0);
  expect(await install(page).count()).toBe(0);
}

describe("local AI without a usable llama-server", () => {
  it.each(["fr", "en"] as const)("says what to install, offers no download, and finds one put in place on retry (%s)", async (lang) => {
    const page = await mainPage(lang);
    await page.evaluate(() => window.dispatchEvent(new Event("vantry:local-ai-install")));
    await expectNoEngine(page, lang, false);
    await page.screenshot({ path: artifact(`localai-no-engine-${lang}.png`) });
    await dialog(page).getByRole("button", { name: tr(lang, "localAiRetry") }).click();
    await expectNoEngine(page, lang, false);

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
      await expectNoEngine(page, "en", true);
      expect((await control<{ seen: number }>(host, "held")).seen).toBe(0);
    } finally {
      await releaseCommand(host);
    }
    await dialog(page).getByRole("button", { name: tr("en", "close") }).last().click();
    const stage = await until(() => page.locator("[data-ai-stage]").getAttribute("data-ai-stage"), (s) => s === "initial", PATIENCE);
    expect(stage).toBe("initial");
    await page.context().close();
  });

  it.each([
    ["light", "fr"],
    ["dark", "en"],
  ] as const)("the AI tidy goes on without reading in one click (%s, %s)", async (theme, lang) => {
    const zone = path.join(home, `Sans lecture ${lang}`);
    fs.mkdirSync(zone, { recursive: true });
    fs.writeFileSync(path.join(zone, "scan_0001.pdf"), textPdf(["Notes diverses", "projet Alpha reunion du mardi"]));
    fs.writeFileSync(path.join(zone, "photo.jpg"), "JPEG");
    const page = await mainPage(lang, theme);
    await openTidy(page);
    await page.evaluate(() => localStorage.setItem("vantry_ai_content_reading", "on"));
    await page.locator('[data-tour="ai"]').click();
    await page.getByRole("button", { name: new RegExp(`${tr(lang, "rgChangeFolder")}|${tr(lang, "rgPickFolder")}`) }).click();
    await answerDialog(host, zone);
    await page.getByText(zone, { exact: true }).waitFor();
    // Any reading would start with this command; it is counted, never let through held.
    await holdCommand(host, "extract_text_excerpts", 1);
    try {
      await page.locator('[data-spotlight="ai-run"]').click();
      await expectNoEngine(page, lang, true);
      await page.screenshot({ path: artifact(`localai-no-engine-reading-${theme}-${lang}.png`) });
      await dialog(page).getByRole("button", { name: tr(lang, "localAiContinueNoReading") }).click();
      const stage = await until(() => page.locator("[data-ai-stage]").getAttribute("data-ai-stage"), (s) => s === "proposals", PATIENCE);
      expect(stage).toBe("proposals");
      expect((await control<{ seen: number }>(host, "held")).seen).toBe(0);
    } finally {
      await releaseCommand(host);
    }
    expect(await page.evaluate(() => localStorage.getItem("vantry_ai_content_reading"))).toBe("off");
    await page.context().close();
  });

  it.each([
    ["light", "fr"],
    ["dark", "en"],
  ] as const)("AI Create's dialog speaks of no reading; its generating label reads; the settings offer no install (%s, %s)", async (theme, lang) => {
    const page = await mainPage(lang, theme);
    await page.evaluate(() => (location.hash = "#/ai"));
    await page.getByPlaceholder(tr(lang, "aiDescribePh")).fill("Je suis photographe de mariage");
    await page.getByTestId("ai-create-main").click();
    await expectNoEngine(page, lang, false);
    // The page waits on the dialog: its button says so, readably.
    const [label] = await textContrasts(page.getByTestId("ai-create-main"));
    expect(label.text).toBe(tr(lang, "aiGenerating"));
    expect(label.ratio).toBeGreaterThanOrEqual(4.5);
    await page.screenshot({ path: artifact(`localai-no-engine-ai-create-${theme}-${lang}.png`) });
    await dialog(page).getByRole("button", { name: tr(lang, "close") }).last().click();
    await until(() => dialog(page).count(), (n) => n === 0, PATIENCE);

    await page.evaluate(() => (location.hash = "#/settings"));
    const settings = page.locator("[role='dialog'][aria-modal='true']").first();
    await settings.getByRole("button", { name: "Vantry AI" }).click();
    await settings.getByText(tr(lang, "localAiErrUnsupported"), { exact: false }).waitFor();
    expect(await settings.getByRole("button", { name: tr(lang, "settingsLocalAiInstall") }).count()).toBe(0);
    expect(await settings.getByRole("button", { name: tr(lang, "localAiRetry") }).count()).toBe(1);
    await page.screenshot({ path: artifact(`localai-no-engine-settings-${theme}-${lang}.png`) });
    await page.context().close();
  });
});
