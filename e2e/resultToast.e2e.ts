// The Tidy page's result toast through the real core, both themes and languages: its undo stays
// on screen for its whole 20 s with nothing opened over it (auto-sort's offer waits for it to
// go), and the run button's label reads at 4.5:1 while an undo fills it. Time is the page's own
// clock, moved on by the test: nothing here waits for a set time.
import fs from "node:fs";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, host, pauseClockSoon, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { textContrasts } from "./contrast";
import { holdCommand, makeHome, openTidy, releaseCommand, waitHeld, writeTree } from "./tidyKit";

const home = makeHome();
useHost({ home });
afterAll(() => fs.rmSync(home, { recursive: true, force: true }));

const CASES = [
  ["light", "fr"],
  ["dark", "en"],
] as const;

async function tidyPage(theme: "light" | "dark", lang: Lang, clock: boolean): Promise<Page> {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width: 1280, height: 800 } });
  await context.addInitScript((t) => localStorage.setItem("vantry_theme", t), theme);
  const page = await context.newPage();
  if (clock) await page.clock.install();
  await page.goto((await host.window("main"))!.url);
  await openTidy(page);
  return page;
}

function freshDownloads(): void {
  const dl = path.join(home, "Downloads");
  fs.rmSync(dl, { recursive: true, force: true });
  writeTree(dl, { "a.jpg": "1", "b.pdf": "2", "c.zip": "3", "d.txt": "4" });
}

const run = (page: Page) => page.locator('[data-spotlight="ranger-run"]');

async function runTidy(page: Page, lang: Lang): Promise<void> {
  await run(page).click();
  await page.getByRole("dialog").getByRole("button", { name: tr(lang, "cfRangerOk"), exact: true }).click();
}

describe.each(CASES)("%s theme (%s)", (theme, lang) => {
  it("the result toast keeps its undo on top for 20 s; auto-sort's offer comes after it", async () => {
    freshDownloads();
    const page = await tidyPage(theme, lang, true);
    // The moment the toast is put on screen, on the page's clock.
    await page.evaluate(() => {
      const seen = new MutationObserver(() => {
        if (!document.querySelector("[data-toast]")) return;
        (window as unknown as { toastAt: number }).toastAt = Date.now();
        seen.disconnect();
      });
      seen.observe(document.body, { childList: true, subtree: true });
    });
    await runTidy(page, lang);
    const toast = page.locator("[data-toast]").filter({ hasText: tr(lang, "rgDone") });
    await toast.waitFor({ timeout: PATIENCE });
    await pauseClockSoon(page);
    const age = () => page.evaluate(() => Date.now() - (window as unknown as { toastAt: number }).toastAt);
    const offer = page.getByRole("dialog").filter({ hasText: tr(lang, "asOfferTitle", { folder: tr(lang, "rangerCategoryDownloads") }) });
    // What the user would click is the toast's own undo, not a backdrop over it.
    const undoOnTop = () =>
      toast.getByRole("button", { name: tr(lang, "cancel") }).evaluate((b) => {
        const r = b.getBoundingClientRect();
        return b.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      });

    // The clock stopped a moment after the toast came; its life is counted from then on.
    expect(await age()).toBeLessThan(19_000);
    await page.clock.runFor(19_000 - (await age()));
    expect(await toast.isVisible()).toBe(true);
    expect(await undoOnTop()).toBe(true);
    expect(await page.getByRole("dialog").count()).toBe(0);
    await page.screenshot({ path: artifact(`toast-19s-${theme}-${lang}.png`) });

    await page.clock.runFor(20_500 - (await age()));
    await until(() => toast.count(), (n) => n === 0, PATIENCE);
    await offer.waitFor({ timeout: PATIENCE });
    await page.screenshot({ path: artifact(`toast-offer-after-${theme}-${lang}.png`) });
    await offer.getByRole("button", { name: tr(lang, "asOfferNo") }).click();
    await page.context().close();
  });

  it("while an undo fills the run button, its label reads", async () => {
    freshDownloads();
    const page = await tidyPage(theme, lang, false);
    await page.evaluate(() => localStorage.setItem("vantry_auto_sort_offered", "true"));
    await runTidy(page, lang);
    const toast = page.locator("[data-toast]").filter({ hasText: tr(lang, "rgDone") });
    await toast.getByRole("button", { name: tr(lang, "cancel") }).click();
    // The undo puts files back one by one: the second is held once the first is back.
    await holdCommand(host, "move_file_safe", 2);
    await page.getByRole("dialog").getByRole("button", { name: tr(lang, "cfUndoOk") }).click();
    await waitHeld(host);
    // The fill is there from the start of the undo (its width follows the progress; its colours decide).
    const fill = run(page).locator("[data-run-progress]");
    await fill.waitFor({ state: "attached" });
    for (const [what, where] of [
      ["label", run(page).locator("span.relative")],
      ["label over the fill", fill],
    ] as const) {
      const [found] = await textContrasts(where);
      expect(found.ratio, `${what}: "${found.text}"`).toBeGreaterThanOrEqual(4.5);
    }
    await page.screenshot({ path: artifact(`toast-undo-fill-${theme}-${lang}.png`) });
    await releaseCommand(host);
    await page.getByText(tr(lang, "rgUndoDone")).waitFor({ timeout: PATIENCE });
    await page.context().close();
  });
});
