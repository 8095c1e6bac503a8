// A 960 × 600 window through the real core, both themes and languages: the run buttons are on
// screen without scrolling, the settings dialog leaves the title bar's window controls clear, a
// folder added in the structure editor takes what is typed next, and in the dark look the check
// boxes and the native drop-down lists are dark too.
import fs from "node:fs";
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, host, openWindow, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { makeHome, openTidy } from "./tidyKit";

const home = makeHome();
useHost({ home });
afterAll(() => fs.rmSync(home, { recursive: true, force: true }));

const CASES = [
  ["light", "fr"],
  ["dark", "en"],
] as const;

async function smallPage(theme: "light" | "dark", lang: Lang): Promise<Page> {
  // The desktop's own scheme is the other one: the program's choice must win.
  const context = await browser.newContext({
    locale: lang === "fr" ? "fr-FR" : "en-US",
    colorScheme: theme === "dark" ? "light" : "dark",
    viewport: { width: 960, height: 600 },
  });
  await context.addInitScript((t) => localStorage.setItem("vantry_theme", t), theme);
  const { page } = await openWindow(host, context);
  await page.waitForSelector("header img[alt='Vantry']");
  return page;
}

/** The element's box lies wholly inside the window: reachable without scrolling. */
async function onScreen(page: Page, selector: string): Promise<void> {
  const box = (await page.locator(selector).boundingBox())!;
  expect(box.y, selector).toBeGreaterThanOrEqual(0);
  expect(box.y + box.height, selector).toBeLessThanOrEqual(600);
}

const overlap = (a: { x: number; y: number; width: number; height: number }, b: typeof a) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

describe.each(CASES)("%s theme (%s)", (theme, lang) => {
  it("the run buttons of Tidy and Create are on screen without scrolling", async () => {
    const page = await smallPage(theme, lang);
    await openTidy(page);
    await onScreen(page, '[data-spotlight="ranger-run"]');
    await page.screenshot({ path: artifact(`small-tidy-${theme}-${lang}.png`) });
    await page.locator("header").getByRole("button", { name: tr(lang, "modeStructurer") }).click();
    await page.locator('[data-spotlight="create-run"]').waitFor();
    await onScreen(page, '[data-spotlight="create-run"]');
    await page.screenshot({ path: artifact(`small-create-${theme}-${lang}.png`) });
    await page.context().close();
  });

  it("the settings dialog leaves the window's own controls clear", async () => {
    const page = await smallPage(theme, lang);
    await page.getByRole("button", { name: tr(lang, "settings"), exact: true }).click();
    const dialog = page.locator("[role='dialog'][aria-modal='true']").first();
    await dialog.waitFor();
    const panel = (await dialog.boundingBox())!;
    for (const name of ["winMinimize", "winMaximize", "close"]) {
      const control = (await page.locator("header").getByRole("button", { name: tr(lang, name), exact: true }).boundingBox())!;
      expect(overlap(panel, control), name).toBe(false);
    }
    expect(panel.y + panel.height).toBeLessThanOrEqual(600);
    await page.screenshot({ path: artifact(`small-settings-${theme}-${lang}.png`) });
    await page.context().close();
  });

  it("a folder added in the structure editor takes the name typed next", async () => {
    const page = await smallPage(theme, lang);
    await page.evaluate(() => (location.hash = "#/"));
    await page.getByRole("button", { name: tr(lang, "newStructure") }).click();
    await page.getByRole("button", { name: tr(lang, "rootFolder") }).click();
    await page.keyboard.type("Clients");
    await page.keyboard.press("Enter");
    await page.getByRole("treeitem", { name: "Clients" }).click();
    await page.getByRole("button", { name: tr(lang, "subfolder") }).click();
    await page.keyboard.type("Devis");
    await page.keyboard.press("Enter");
    await page.getByRole("treeitem", { name: "Devis" }).waitFor();
    await page.screenshot({ path: artifact(`small-editor-${theme}-${lang}.png`) });
    await page.context().close();
  });

  it("check boxes and the native drop-down lists take the program's look", async () => {
    const page = await smallPage(theme, lang);
    // The native side heard the look the page chose.
    expect(await until(async () => (await host.window("main"))?.theme, (t) => t === theme, PATIENCE)).toBe(theme);
    await openTidy(page);
    await page.locator('[data-spotlight="ranger-run"]').click();
    const box = page.getByRole("dialog").getByRole("checkbox");
    const painted = await box.evaluate((el) => {
      const s = getComputedStyle(el);
      return { appearance: s.appearance, background: s.backgroundColor };
    });
    expect(painted.appearance).toBe("none");
    const [r, g, b] = painted.background.match(/\d+(\.\d+)?/g)!.map(Number);
    expect((r + g + b) / 3 < 128, painted.background).toBe(theme === "dark");
    await page.getByRole("dialog").screenshot({ path: artifact(`small-checkbox-${theme}-${lang}.png`) });
    await page.context().close();
  });
});
