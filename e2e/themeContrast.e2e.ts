// Both themes through the real core: the controls of the settings' General section, the review
// list of the AI-assisted tidy and a rule run (its progress fill and what is left when it ends)
// keep their text readable against what is painted behind it; screenshots go to the artifacts.
import fs from "node:fs";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { artifact, browser, host, openWindow, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { colourContrast, textContrasts } from "./contrast";
import { answerDialog, holdCommand, makeHome, openTidy, releaseCommand, waitHeld, writeTree } from "./tidyKit";

const TEXT_MIN = 4.5;
// A filled part against its track, as for any other shape the user has to see.
const SHAPE_MIN = 3;

let home: string;
useHost(() => {
  home = makeHome();
  return { home };
});
afterAll(() => fs.rmSync(home, { recursive: true, force: true }));

const CASES = [
  ["light", "fr"],
  ["dark", "en"],
] as const;

async function themedPage(theme: "light" | "dark", lang: Lang): Promise<{ page: Page; close: () => Promise<void> }> {
  // The desktop's own scheme is the other one: the program's choice must win.
  const context = await browser.newContext({
    locale: lang === "fr" ? "fr-FR" : "en-US",
    colorScheme: theme === "dark" ? "light" : "dark",
    viewport: { width: 1280, height: 800 },
  });
  await context.addInitScript((t) => localStorage.setItem("vantry_theme", t), theme);
  const { page } = await openWindow(host, context);
  await page.waitForSelector("header img[alt='Vantry']");
  expect(await page.evaluate(() => document.documentElement.classList.contains("dark"))).toBe(theme === "dark");
  return { page, close: () => context.close() };
}

async function expectReadable(controls: Locator, least: number): Promise<void> {
  const found = await textContrasts(controls);
  expect(found.length).toBeGreaterThanOrEqual(least);
  for (const c of found) expect(c.ratio, `"${c.text}"`).toBeGreaterThanOrEqual(TEXT_MIN);
}

describe.each(CASES)("%s theme (%s)", (theme, lang) => {
  it("the General section's drop-down and choices read against their background", async () => {
    const { page, close } = await themedPage(theme, lang);
    await page.getByRole("button", { name: tr(lang, "settings"), exact: true }).click();
    const dialog = page.locator("[role='dialog'][aria-modal='true']").first();
    await dialog.waitFor();
    const language = dialog.getByRole("combobox", { name: tr(lang, "languageInterface") });
    expect(await language.evaluate((el) => getComputedStyle(el).colorScheme)).toBe(theme);
    // A native box would paint its own light face over the theme's colours.
    expect(await language.evaluate((el) => getComputedStyle(el).appearance)).toBe("none");
    await expectReadable(language, 1);
    await expectReadable(dialog.getByRole("radio"), 3);
    await page.screenshot({ path: artifact(`theme-settings-${theme}-${lang}.png`) });
    await close();
  });

  it("a rule run's progress fill shows on its button, and the finished run's controls read", async () => {
    const dl = path.join(home, "Downloads");
    fs.rmSync(dl, { recursive: true, force: true });
    writeTree(dl, { "a.jpg": "1", "b.pdf": "2", "c.zip": "3", "d.txt": "4" });
    const { page, close } = await themedPage(theme, lang);
    await page.evaluate(() => localStorage.setItem("vantry_auto_sort_offered", "true"));
    await openTidy(page);
    const run = page.locator('[data-spotlight="ranger-run"]');
    // Each rule's moves go in a call of their own: the second is held after the first has moved.
    await holdCommand(host, "move_files_safe", 2);
    await run.click();
    await page.getByRole("dialog").getByRole("button", { name: tr(lang, "cfRangerOk"), exact: true }).click();
    await waitHeld(host);
    const fill = run.locator("[data-run-progress]");
    await until(() => fill.evaluate((el) => el.getBoundingClientRect().width), (w) => w > 0);
    const [fillColour, trackColour] = await run.evaluate((el) => [
      getComputedStyle(el.querySelector("[data-run-progress]")!).backgroundColor,
      getComputedStyle(el).backgroundColor,
    ]);
    expect(await colourContrast(run, fillColour, trackColour)).toBeGreaterThanOrEqual(SHAPE_MIN);
    await expectReadable(fill, 1);
    await expectReadable(run, 1);
    await page.screenshot({ path: artifact(`theme-run-progress-${theme}-${lang}.png`) });
    await releaseCommand(host);

    const toast = page.locator("[role='status']").filter({ hasText: tr(lang, "rgDone") });
    await toast.waitFor({ timeout: PATIENCE });
    // Read once its fade-in is over: the measure takes a dimmed toast as dimmed.
    await until(() => toast.evaluate((el) => getComputedStyle(el).opacity), (o) => o === "1");
    await expectReadable(toast.getByRole("button").filter({ hasText: /\S/ }), 1);
    await expectReadable(run, 1);
    await page.screenshot({ path: artifact(`theme-run-done-${theme}-${lang}.png`) });
    await close();
  });

  it("the review list's destination drop-downs read against their background", async () => {
    const zone = path.join(home, `Classement-${theme}`);
    writeTree(zone, { "facture.pdf": "%PDF-1.4", "photo.jpg": "jpeg", "notes.txt": "notes", "chanson.mp3": "ID3" });
    const { page, close } = await themedPage(theme, lang);
    await page.evaluate(() => localStorage.setItem("vantry_ai_content_reading", "off"));
    await openTidy(page);
    await page.locator('[data-tour="ai"]').click();
    await page.locator('[data-ai-stage="initial"]').waitFor();
    await page.getByRole("button", { name: new RegExp(`${tr(lang, "rgChangeFolder")}|${tr(lang, "rgPickFolder")}`) }).click();
    await answerDialog(host, zone);
    await page.getByText(zone, { exact: true }).waitFor();
    const main = page.locator('[data-spotlight="ai-run"]');
    const stage = () => page.locator("[data-ai-stage]").getAttribute("data-ai-stage");
    await main.click();
    await until(stage, (s) => s === "structure" || s === "proposals", 90_000);
    await page.screenshot({ path: artifact(`theme-review-analysed-${theme}-${lang}.png`) });
    if ((await stage()) === "structure") {
      await page.getByText(tr(lang, "rgBaseNew")).click();
      await main.click();
    }
    await page.getByRole("button", { name: tr(lang, "propAdvName") }).click();
    await page.locator("[data-group]").first().waitFor({ timeout: 60_000 });
    const closed = page.locator('[data-group] [role="button"][aria-expanded="false"]');
    while ((await closed.count()) > 0) await closed.first().click();
    await page.locator("[data-row] select").first().waitFor();
    const selects = page.locator("[data-row] select");
    await expectReadable(selects, 1);
    expect(await selects.first().evaluate((el) => getComputedStyle(el).appearance)).toBe("none");
    await page.screenshot({ path: artifact(`theme-review-${theme}-${lang}.png`) });
    await close();
  }, 180_000);
});
