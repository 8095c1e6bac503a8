// Both pages under the real page protocol: font, theme tokens, dark switch, reduced motion,
// and a screenshot of each page in each language kept as an artifact.
import { describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { artifact, browser, host, openWindow, outsideTheWindow, pageInvoke, tr, until, useHost } from "./harness";

useHost();

// The notifier page is served like the main one; only its path differs.
async function openPage(context: BrowserContext, name: "index" | "notifier"): Promise<{ page: Page; errors: string[] }> {
  const opened = await openWindow(host, context);
  if (name === "index") return opened;
  const url = new URL(opened.page.url());
  url.pathname = "/notifier.html";
  await opened.page.goto(url.toString());
  return opened;
}

const rootToken = (page: Page, name: string) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
const bodyBackground = async (page: Page) => {
  const text = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  return (text.match(/[\d.]+/g) ?? []).slice(0, 3).map((n) => Math.round(Number(n)));
};

// Texts the main window's first screen must show in each language.
const KEY_TEXTS_INDEX = ["customizeAI", "settings"];

describe.each(["index", "notifier"] as const)("%s page", (name) => {
  it("loads the Inter font and the light tokens without a policy error", async () => {
    const context = await browser.newContext();
    const { page, errors } = await openPage(context, name);
    const font = await page.evaluate(async () => {
      await document.fonts.load('16px "Inter Variable"', "Vantry é");
      await document.fonts.ready;
      return {
        family: getComputedStyle(document.body).fontFamily,
        loaded: [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "Inter Variable" && f.status === "loaded").length,
        faces: [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "Inter Variable").length,
      };
    });
    expect(font.family).toMatch(/^"?Inter Variable"?, Inter, system-ui, sans-serif/);
    expect(font.faces).toBe(7);
    expect(font.loaded).toBeGreaterThan(0);
    expect(await rootToken(page, "--primary")).toBe("236 72% 58%");
    if (name === "index") expect(await bodyBackground(page)).toEqual([244, 244, 246]);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("switches every token with the dark class, at once while the theme is switching", async () => {
    const context = await browser.newContext();
    const { page } = await openPage(context, name);
    await page.evaluate(() => {
      const root = document.documentElement;
      root.classList.add("theme-switching");
      root.classList.add("dark");
      void root.offsetHeight;
    });
    expect(await rootToken(page, "--primary")).toBe("236 85% 68%");
    expect(await rootToken(page, "--background")).toBe("225 8% 7%");
    if (name === "index") expect(await bodyBackground(page)).toEqual([16, 17, 19]);
    await context.close();
  });

  it.each(["fr", "en"] as const)("keeps a screenshot in %s with its key texts inside the window", async (language) => {
    // The notifier window is as wide as its card; its height follows the card.
    const context = await browser.newContext({ viewport: name === "index" ? { width: 1200, height: 800 } : { width: 408, height: 300 } });
    const { page } = await openPage(context, name);
    await page.evaluate((l) => localStorage.setItem("vantry_language", l), language);
    await page.reload();
    let keyTexts: string[];
    if (name === "notifier") {
      // The notifier shows nothing until the main window sends it a card.
      const payload = { id: "shot", kind: "ask", zoneLabel: "Downloads", items: [{ fileName: "facture-2024.pdf", folderLabel: "Documents" }], total: 1 };
      const card = page.getByTestId("notifier-card");
      await until(
        async () => {
          await pageInvoke(page, "plugin:event|emit", { event: "auto-sort:notifier-show", payload });
          return card.isVisible();
        },
        (shown) => shown,
        20_000,
      );
      keyTexts = [tr(language, "asNewOne", { zone: "Downloads" }), "facture-2024.pdf", tr(language, "asSort"), tr(language, "asIgnore")];
    } else {
      keyTexts = KEY_TEXTS_INDEX.map((key) => tr(language, key));
    }
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: artifact(`page-${name}-${language}.png`) });
    for (const text of keyTexts) await expect.poll(() => page.getByText(text, { exact: true }).first().isVisible(), { message: text }).toBe(true);
    expect(await outsideTheWindow(page)).toEqual([]);
    await context.close();
  });
});

describe("motion", () => {
  it("turns every transition off when reduced motion is asked for", async () => {
    const context = await browser.newContext();
    const { page } = await openPage(context, "index");
    const duration = () =>
      page.evaluate(() => {
        const probe = document.createElement("div");
        document.body.append(probe);
        const d = getComputedStyle(probe).transitionDuration;
        probe.remove();
        return d;
      });
    expect(await duration()).toBe("0.15s");
    await page.emulateMedia({ reducedMotion: "reduce" });
    expect(await duration()).toBe("0s");
    await context.close();
  });

  it("turns transitions off while the theme is switching", async () => {
    const context = await browser.newContext();
    const { page } = await openPage(context, "index");
    const duration = await page.evaluate(() => {
      document.documentElement.classList.add("theme-switching");
      const probe = document.createElement("button");
      document.body.append(probe);
      return getComputedStyle(probe).transitionDuration;
    });
    expect(duration).toBe("0s");
    await context.close();
  });
});
