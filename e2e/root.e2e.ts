// The main window's root through the real core: start into the default route, switch modes by
// the title bar, the error boundary, and the local-storage quota with its storage-full notice.
import fs from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { artifact, launchBrowser, openWindow, startHost, until, type Host } from "./harness";

let browser: Browser;
let host: Host;

beforeAll(async () => {
  browser = await launchBrowser();
  host = await startHost();
});
afterAll(async () => {
  await host?.stop();
  await browser?.close();
});

const modeButtons = (page: Page) => page.locator('[data-tour="mode-switch"] button');
const hash = (page: Page) => page.evaluate(() => location.hash);

describe("start", () => {
  it("shows the title bar and lands on the default route", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const { page, errors } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    expect(await modeButtons(page).count()).toBe(2);
    expect(await until(() => hash(page), (h) => h !== "")).toBe("#/category/personnel?tab=presets");
    expect(await modeButtons(page).nth(0).getAttribute("aria-pressed")).toBe("true");
    expect(await page.locator("[data-sidebar-item] [aria-current='true']").textContent()).toBe("Personal");
    // The start-up migrated the fresh storage and kept its backup.
    expect(await page.evaluate(() => localStorage.getItem("vantry_schema_version"))).toBe("2");
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem("vantry_backup_before_v1") ?? "null"))).toMatchObject({ vantry_language: "en" });
    await page.screenshot({ path: artifact("root-start-en.png") });
    expect(errors).toEqual([]);
    await context.close();
  });

  it("starts in French with the dark look on a French system that prefers dark", async () => {
    const context = await browser.newContext({ locale: "fr-FR", colorScheme: "dark" });
    const { page } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    expect(await modeButtons(page).allTextContents()).toEqual(["Créer", "Ranger"]);
    expect(await until(() => page.evaluate(() => document.documentElement.classList.contains("dark")), (d) => d)).toBe(true);
    await page.screenshot({ path: artifact("root-start-fr-dark.png") });
    await context.close();
  });
});

describe("modes", () => {
  it("changes the address with the title bar's switch and starts again in the last mode", async () => {
    const context = await browser.newContext();
    const { page } = await openWindow(host, context);
    await until(() => hash(page), (h) => h !== "");
    await modeButtons(page).nth(1).click();
    expect(await until(() => hash(page), (h) => h === "#/ranger")).toBe("#/ranger");
    expect(await modeButtons(page).nth(1).getAttribute("aria-pressed")).toBe("true");

    await page.evaluate(() => history.replaceState(null, "", location.pathname + location.search));
    await page.reload();
    expect(await until(() => hash(page), (h) => h !== "")).toBe("#/ranger");

    await modeButtons(page).nth(0).click();
    expect(await until(() => hash(page), (h) => h.startsWith("#/category/"))).toBe("#/category/personnel?tab=presets");
    await context.close();
  });
});

describe("error boundary", () => {
  it("replaces the content by the error page with the message when the content fails to show", async () => {
    const context = await browser.newContext({ locale: "fr-FR" });
    // A web view without the colour-scheme query: the root's theme cannot be applied.
    await context.addInitScript(() => {
      window.matchMedia = () => {
        throw new Error("colour scheme unavailable");
      };
    });
    const { page } = await openWindow(host, context);
    await page.waitForSelector("[role='alert']");
    expect(await page.locator("[role='alert'] h1").textContent()).toBe("Erreur de l'application");
    expect(await page.locator("[role='alert'] pre").textContent()).toMatch(/^colour scheme unavailable\n\n/);
    expect(await page.locator("[role='alert'] button").textContent()).toBe("Recharger");
    expect(await page.locator("header").count()).toBe(0);
    await context.close();
  });
});

describe("local-storage quota", () => {
  it("holds at least 5 MiB of text and tells the user when a write no longer fits", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    await until(() => hash(page), (h) => h !== "");
    const quota = await page.evaluate(() => {
      const chunk = "x".repeat(64 * 1024);
      let n = 0;
      try {
        for (; n < 4096; n++) localStorage.setItem(`vantry_fill_${n}`, chunk);
      } catch {
        /* full */
      }
      try {
        for (let i = 0; i < 64 * 1024; i++) localStorage.setItem(`vantry_fill_k${i}`, "x".repeat(1024));
      } catch {
        /* full to about a kilobyte */
      }
      let chars = 0;
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i)!;
        chars += key.length + localStorage.getItem(key)!.length;
      }
      return chars;
    });
    fs.writeFileSync(artifact("local-storage-quota.txt"), `test host (Chromium): ${quota} characters of one-byte text\n`);
    expect(quota).toBeGreaterThanOrEqual(5 * 1024 * 1024 - 64 * 1024);

    // Leave not even a character free, then let the root remember a longer mode name.
    await modeButtons(page).nth(1).click();
    await until(() => hash(page), (h) => h === "#/ranger");
    await page.evaluate(() => {
      for (const size of [256, 16, 1]) {
        try {
          for (let i = 0; i < 64 * 1024; i++) localStorage.setItem(`vantry_fill_${size}_${i}`, "x".repeat(size));
        } catch {
          /* full at this size */
        }
      }
      for (let code = 0x21; code < 0x7f; code++) {
        try {
          localStorage.setItem(String.fromCharCode(code), "");
        } catch {
          /* not even this one */
        }
      }
    });
    // Any write of the page may be the first that no longer fits: its dialog can already cover
    // the mode switch, and is then the one looked for.
    await modeButtons(page).nth(0).click({ timeout: 5000 }).catch(() => undefined);
    await page.waitForSelector("text=Unable to save");
    expect(await page.locator("[role='dialog'] p").textContent()).toContain("the application's storage is full");
    await context.close();
  });
});
