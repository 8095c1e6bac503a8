// The main window's title bar and sidebar through the real core: the window buttons and the
// drag strip reach the window, the sidebar reorders by keyboard, and a screenshot of both in
// each theme is kept as an artifact.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { artifact, launchBrowser, openWindow, startHost, until, type Host, PATIENCE } from "./harness";

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

async function withMainPage(run: (host: Host, page: Page) => Promise<void>, storage: Record<string, string> = {}) {
  const host = await startHost();
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  try {
    const { page, errors } = await openWindow(host, context);
    if (Object.keys(storage).length > 0) {
      await page.evaluate((entries) => {
        for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
      }, storage);
      await page.reload();
    }
    await page.waitForSelector("header button[aria-label]");
    await run(host, page);
    expect(errors).toEqual([]);
  } finally {
    await context.close();
    await host.stop();
  }
}

const FRENCH = { vantry_language: "fr" };

describe("title bar", () => {
  it("minimises, maximises and restores the window through its buttons and the drag strip", async () => {
    await withMainPage(async (host, page) => {
      await page.getByRole("button", { name: "Réduire" }).click();
      expect((await until(() => host.window("main"), (w) => !!w?.minimized))?.minimized).toBe(true);

      await page.getByRole("button", { name: "Agrandir" }).click();
      expect((await until(() => host.window("main"), (w) => !!w?.maximized))?.maximized).toBe(true);
      // Maximised, the button offers to restore.
      await page.getByRole("button", { name: "Restaurer" }).click();
      expect((await until(() => host.window("main"), (w) => !w?.maximized))?.maximized).toBe(false);
      await page.getByRole("button", { name: "Agrandir" }).waitFor();

      // A double click on the strip above the page maximises like a native title bar.
      await page.mouse.dblclick(600, 20);
      expect((await until(() => host.window("main"), (w) => !!w?.maximized))?.maximized).toBe(true);
    }, FRENCH);
  });

  it("still drags by the strip while a dialog covers the page", async () => {
    await withMainPage(async (host, page) => {
      // The same full-window layer a dialog puts over the page.
      await page.evaluate(() => {
        const layer = document.createElement("div");
        layer.className = "fixed inset-0 z-50 bg-black/40";
        document.body.appendChild(layer);
      });
      await page.mouse.dblclick(600, 20);
      expect((await until(() => host.window("main"), (w) => !!w?.maximized))?.maximized).toBe(true);
    }, FRENCH);
  });

  it("leaves the mode switch under an open dialog, out of reach of the pointer", async () => {
    await withMainPage(async (_host, page) => {
      const create = page.getByRole("button", { name: "Créer", exact: true });
      const box = (await create.boundingBox())!;
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const onSwitch = () =>
        page.evaluate(([px, py]) => !!document.elementFromPoint(px, py)?.closest("[data-tour='mode-switch']"), [x, y]);
      expect(await onSwitch()).toBe(true);
      const pressed = await create.getAttribute("aria-pressed");

      await page.getByRole("button", { name: "Paramètres", exact: true }).click();
      await page.locator("[role='dialog'][aria-modal='true']").waitFor();
      expect(await onSwitch()).toBe(false);
      await page.mouse.click(x, y);
      await page.locator("[role='dialog'][aria-modal='true']").waitFor();
      expect(await create.getAttribute("aria-pressed")).toBe(pressed);

      await page.keyboard.press("Escape");
      await page.locator("[role='dialog'][aria-modal='true']").waitFor({ state: "detached" });
      expect(await onSwitch()).toBe(true);
    }, FRENCH);
  });

  it("asks the window to close with its close button", async () => {
    await withMainPage(async (host, page) => {
      await page.getByRole("button", { name: "Fermer" }).first().click();
      // Closing keeps the program in the tray: the first time, the window explains it and stays.
      await page.getByText("Vantry reste actif en arrière-plan").waitFor({ timeout: PATIENCE });
      expect((await host.window("main"))?.visible).toBe(true);
      expect(host.process.exitCode).toBeNull();
    }, FRENCH);
  });
});

const rowIds = (page: Page) =>
  page.$$eval("[data-sidebar-item='true']", (rows) => rows.map((r) => (r as HTMLElement).dataset.itemId ?? ""));

// A row carried by the keyboard is drawn faint; an arrow moves the rows it passes.
const pickedUp = (page: Page, id: string) => page.locator(`[data-item-id='${id}']`).evaluate((row) => (row as HTMLElement).style.opacity === "0.2");
// The drag library starts listening for arrows in a timer of its own after the pick-up, which can
// come after the faint row is drawn: a timer queued after the pick-up runs after that one.
const pickUp = async (page: Page, id: string) => {
  await page.keyboard.press("Space");
  await expect.poll(() => pickedUp(page, id)).toBe(true);
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
};
const shifted = (page: Page) =>
  page.$$eval("[data-sidebar-item='true']", (rows) => rows.some((r) => /translate(3d)?\(0px, -?[1-9]/.test((r as HTMLElement).style.transform)));

describe("sidebar", () => {
  it("moves a row down with the keyboard, and Escape cancels a pick-up", async () => {
    await withMainPage(async (_host, page) => {
      const before = await rowIds(page);
      expect(before.length).toBeGreaterThan(1);
      const first = page.locator(`[data-item-id='${before[0]}'] > button`).first();
      await first.focus();
      await pickUp(page, before[0]);
      await page.keyboard.press("ArrowDown");
      await expect.poll(() => shifted(page)).toBe(true);
      await page.keyboard.press("Space");
      const after = await until(() => rowIds(page), (ids) => ids[0] !== before[0]);
      expect(after).toEqual([before[1], before[0], ...before.slice(2)]);

      // Escape cancels a pick-up without changing anything.
      await page.locator(`[data-item-id='${after[0]}'] > button`).first().focus();
      await pickUp(page, after[0]);
      await page.keyboard.press("ArrowDown");
      await expect.poll(() => shifted(page)).toBe(true);
      await page.keyboard.press("Escape");
      await expect.poll(() => pickedUp(page, after[0])).toBe(false);
      expect(await rowIds(page)).toEqual(after);
    }, FRENCH);
  });
});

describe("look", () => {
  it.each(["light", "dark"] as const)("keeps a screenshot of the title bar and sidebar in the %s theme", async (theme) => {
    await withMainPage(async (_host, page) => {
      await page.evaluate(() => document.fonts.ready);
      expect(await page.evaluate(() => document.documentElement.classList.contains("dark"))).toBe(theme === "dark");
      await page.screenshot({ path: artifact(`shell-titlebar-sidebar-${theme}.png`), clip: { x: 0, y: 0, width: 1200, height: 800 } });
    }, { ...FRENCH, vantry_theme: theme });
  });
});
