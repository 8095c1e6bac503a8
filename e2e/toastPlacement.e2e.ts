// Toasts and the notifier window through the real core, at the usual window size and the
// smallest one allowed: the finished run's toast covers neither the history's undo buttons nor
// the run button, the created project's toast leaves Create's run button clear, and the notifier
// in the screen's corner never hides the main window's toast.
import fs from "node:fs";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { answerDialog, artifact, browser, host, openWindow, pageInvoke, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { makeHome, openTidy, writeTree } from "./tidyKit";

let home: string;
useHost(() => {
  home = makeHome();
  return { home };
});
afterAll(() => fs.rmSync(home, { recursive: true, force: true }));

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}
const crosses = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function boxes(of: Locator): Promise<Box[]> {
  return of.evaluateAll((els) =>
    els.map((e) => e.getBoundingClientRect()).map((r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom })),
  );
}

const SIZES = [
  { width: 1280, height: 800, lang: "fr" },
  { width: 960, height: 600, lang: "en" },
] as const;

async function sizedMain(width: number, height: number, lang: Lang): Promise<{ page: Page; close: () => Promise<void> }> {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width, height } });
  const { page } = await openWindow(host, context);
  await page.waitForSelector("header img[alt='Vantry']");
  await pageInvoke(page, "plugin:window|set_size", { value: { type: "Logical", width, height } });
  await pageInvoke(page, "plugin:window|center");
  await until(() => host.window("main"), (w) => w?.width === width && w?.height === height);
  return { page, close: () => context.close() };
}

/** Shows a card in the notifier window as auto-sort would, and waits until the window is placed. */
async function showNotifier(main: Page): Promise<{ page: Page; box: Box }> {
  if (!(await host.window("vantry-notifier"))) {
    const made = await pageInvoke(main, "plugin:webview|create_webview_window", {
      options: { label: "vantry-notifier", url: "notifier.html", visible: false, width: 420, height: 240 },
    });
    expect(made.err).toBeUndefined();
  }
  const { page } = await openWindow(host, main.context(), "vantry-notifier");
  await page.waitForLoadState("domcontentloaded");
  const payload = { id: "n1", kind: "done", zoneLabel: "Downloads", items: [{ fileName: "facture.pdf", folderLabel: "Documents" }], total: 1 };
  // The page listens once mounted: send until its card shows.
  await until(
    async () => {
      await pageInvoke(main, "plugin:event|emit_to", { target: "vantry-notifier", event: "auto-sort:notifier-show", payload });
      return page.getByTestId("notifier-card").count();
    },
    (n) => n > 0,
    10_000,
  );
  const w = await until(() => host.window("vantry-notifier"), (w) => w?.visible === true, PATIENCE);
  if (!w) throw new Error("no notifier window");
  return { page, box: { left: w.x, top: w.y, right: w.x + w.width, bottom: w.y + w.height } };
}

describe.each(SIZES)("at $width × $height", ({ width, height, lang }) => {
  it("the finished run's toast leaves the undo button, the run button and the notifier clear", async () => {
    const dl = path.join(home, "Downloads");
    fs.rmSync(dl, { recursive: true, force: true });
    writeTree(dl, { "a.jpg": "1", "b.pdf": "2", "c.zip": "3" });
    const { page, close } = await sizedMain(width, height, lang);
    try {
      await page.evaluate(() => localStorage.setItem("vantry_auto_sort_offered", "true"));
      await openTidy(page);
      const run = page.locator('[data-spotlight="ranger-run"]');
      // The history open first, so the new entry's undo is in the page when the toast comes.
      await page.getByRole("button", { name: new RegExp(tr(lang, "logsHistory")) }).click();
      await run.click();
      await page.getByRole("dialog").getByRole("button", { name: tr(lang, "cfRangerOk"), exact: true }).click();
      const toast = page.locator("[data-toast]").filter({ hasText: tr(lang, "rgDone") });
      await toast.waitFor({ timeout: PATIENCE });
      const undo = page.getByRole("button", { name: tr(lang, "rgUndoBtn") });
      await undo.first().waitFor();
      await page.screenshot({ path: artifact(`toast-run-done-${width}x${height}.png`) });
      // The toast settles once it has seen the page under it.
      const crossing = await until(
        async () => {
          const [t] = await boxes(toast);
          return [...(await boxes(undo)), ...(await boxes(run))].some((b) => crosses(t, b));
        },
        (c) => !c,
      );
      expect(crossing).toBe(false);
      const [toastBox] = await boxes(toast);
      expect(toastBox.top).toBeGreaterThanOrEqual(0);
      expect(toastBox.bottom).toBeLessThanOrEqual(height);

      const main = (await host.window("main"))!;
      const onScreen = { left: main.x + toastBox.left, top: main.y + toastBox.top, right: main.x + toastBox.right, bottom: main.y + toastBox.bottom };
      const notifier = await showNotifier(page);
      expect(crosses(onScreen, notifier.box), JSON.stringify({ onScreen, notifier: notifier.box })).toBe(false);
      await notifier.page.close();
    } finally {
      await close();
    }
  });

  it("the created project's toast leaves Create's run button clear", async () => {
    const dest = path.join(home, `Projets-${width}`);
    fs.rmSync(dest, { recursive: true, force: true });
    fs.mkdirSync(dest, { recursive: true });
    const { page, close } = await sizedMain(width, height, lang);
    try {
      await page.evaluate(() => (location.hash = "#/category/office?tab=presets"));
      await page.locator("#vantry-project-name").fill("Projet");
      await page.getByRole("button", { name: tr(lang, "selectFolder") }).click();
      await answerDialog(host, dest);
      const run = page.locator("[data-spotlight='create-run']");
      await until(() => run.isEnabled(), (on) => on);
      await run.click();
      await page.getByRole("dialog").getByRole("button", { name: tr(lang, "cfCreateOk"), exact: true }).click();
      const toast = page.locator("[data-toast]").filter({ hasText: tr(lang, "structureCreated", { name: "Projet" }) });
      await toast.waitFor();
      await page.screenshot({ path: artifact(`toast-create-done-${width}x${height}.png`) });
      const crossing = await until(
        async () => {
          const [t] = await boxes(toast);
          return (await boxes(run)).some((b) => crosses(t, b));
        },
        (c) => !c,
      );
      expect(crossing).toBe(false);
    } finally {
      await close();
    }
  });
});
