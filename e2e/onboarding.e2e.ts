// The first start, the welcome dialog, the spotlight and the guided tour through the real core:
// a test home with its own user folders, Chromium's storage emptied per test, the host's dialog
// answers and window sizes, and the real Tidy and Create pages for the anchors.
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { texts } from "../frontend/appShell/texts";
import { TOUR_STEPS, type TourMode } from "../frontend/main/onboarding/tourSteps";
import { artifact, freshContext, launchBrowser, openWindow, paintedFrames, startHost, tempDir, until, type Host, PATIENCE } from "./harness";

type Lang = "fr" | "en";
const fill = (text: string, params: Record<string, string | number> = {}) =>
  text.replace(/\{(\w+)\}/g, (m, name: string) => (name in params ? String(params[name]) : m));
const tr = (lang: Lang, key: string, params?: Record<string, string | number>) => fill(texts[lang][key], params);

/** Anchors whose screens are not built yet (none now): the tour leaves them out by its own rule. */
const PENDING_ANCHORS: Record<TourMode, Record<string, string>> = { ranger: {}, create: {} };

function makeHome(withUserDirs: boolean): string {
  const home = tempDir("vantry-onb-");
  if (withUserDirs) {
    for (const d of ["Bureau", "Téléchargements", "Documents"]) fs.mkdirSync(path.join(home, d));
    fs.mkdirSync(path.join(home, ".config"), { recursive: true });
    fs.writeFileSync(
      path.join(home, ".config/user-dirs.dirs"),
      'XDG_DESKTOP_DIR="$HOME/Bureau"\nXDG_DOWNLOAD_DIR="$HOME/Téléchargements"\nXDG_DOCUMENTS_DIR="$HOME/Documents"\n',
    );
    fs.writeFileSync(path.join(home, "Bureau/facture.pdf"), "pdf");
    fs.writeFileSync(path.join(home, "Bureau/photo.jpg"), "jpg");
  }
  return home;
}

let browser: Browser;
let host: Host;
beforeAll(async () => {
  browser = await launchBrowser();
  host = await startHost({ home: makeHome(true) });
});
afterAll(async () => {
  await host?.stop();
  await browser?.close();
});

const mainWidth = async (h: Host) => (await h.window("main"))?.width ?? 0;
const stored = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

async function firstStart(lang: Lang, h: Host = host): Promise<{ context: BrowserContext; page: Page }> {
  const context = await freshContext(browser, { locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width: 1280, height: 800 } });
  const { page } = await openWindow(h, context);
  await page.getByText("Choose your language").waitFor();
  return { context, page };
}

async function shot(page: Page, name: string): Promise<void> {
  await page.screenshot({ path: artifact(`onboarding-${name}.png`) });
}

describe("sort path, French", () => {
  it("prepares the Desktop and Downloads, points at the run button, and runs nothing by itself", async () => {
    const { context, page } = await firstStart("fr");
    const fr = (key: string, p?: Record<string, string | number>) => tr("fr", key, p);
    await shot(page, "language");
    await page.getByRole("button", { name: /^Français/ }).click();
    await shot(page, "path-fr");
    await page.getByRole("button", { name: new RegExp(`^${fr("modeRanger")}`) }).click();
    expect(await until(() => mainWidth(host), (w) => w === 572)).toBe(572);
    await page.getByRole("checkbox", { name: /^Bureau/ }).click();
    await page.getByRole("checkbox", { name: /^Téléchargements/ }).click();
    expect(await page.getByRole("checkbox", { name: /^Bureau/ }).textContent()).toContain("~/Bureau");
    await shot(page, "sort-1-fr");
    await page.getByRole("button", { name: fr("onbNext") }).click();
    await shot(page, "sort-2-fr");
    await page.getByRole("button", { name: fr("onbNext") }).click();
    await shot(page, "sort-3-fr");
    expect(await mainWidth(host)).toBe(572);
    await page.getByRole("button", { name: fr("onbFinish") }).click();

    const bubble = page.getByTestId("spotlight-bubble");
    await bubble.waitFor();
    expect(await bubble.locator("p").first().textContent()).toBe(fr("onbSpotSort", { folder: "Bureau" }));
    await shot(page, "spotlight-sort-fr");
    expect(await until(() => mainWidth(host), (w) => w === 1280)).toBe(1280);
    expect(await stored(page, "vantry_onboarding_done")).toBe("true");
    const map = JSON.parse((await stored(page, "vantry_ranger_custom_presets")) ?? "{}") as Record<string, { id: string }[]>;
    for (const id of ["desktop", "downloads"]) expect(map[id].filter((t) => t.id.startsWith("onb-"))).toHaveLength(1);

    const before = fs.readdirSync(path.join(host.home, "Bureau")).sort();
    await page.locator('[data-spotlight="ranger-run"]').click();
    await bubble.waitFor({ state: "detached" });
    const confirm = page.getByRole("dialog");
    await confirm.waitFor();
    await confirm.getByRole("button", { name: fr("cancel"), exact: true }).click();
    // The answer is taken once the dialog is gone; a cancel starts nothing after that.
    await confirm.waitFor({ state: "detached" });
    expect(fs.readdirSync(path.join(host.home, "Bureau")).sort()).toEqual(before);
    await context.close();
  });
});

describe("create path, English, replayed from the settings", () => {
  it("leaves a category that creates the folders in one click, and a replay keeps the user's template", async () => {
    const context = await browser.newContext({ locale: "en-US", viewport: { width: 1280, height: 800 } });
    const { page } = await openWindow(host, context);
    const en = (key: string, p?: Record<string, string | number>) => tr("en", key, p);
    const replay = async () => {
      await page.evaluate(() => (location.hash = "#/help"));
      await page.getByText(en("setWelcomeTitle")).waitFor();
      await page.getByRole("dialog").getByRole("button", { name: en("setStart"), exact: true }).nth(1).click();
      await page.getByRole("button", { name: /^English/ }).click();
      await page.getByRole("button", { name: new RegExp(`^${en("modeStructurer")}`) }).click();
      await page.getByRole("radio", { name: /Work or client/ }).click();
      await page.getByRole("button", { name: en("onbNext") }).click();
      for (const item of ["Documents", "Images", "Deliverables"]) await page.getByRole("checkbox", { name: item, exact: true }).click();
      await page.getByRole("button", { name: en("onbNext") }).click();
      await page.getByRole("button", { name: en("onbNext") }).click();
      await page.getByRole("radio", { name: /^Desktop/ }).click();
    };
    await page.locator("header img[alt='Vantry']").waitFor();
    await replay();
    await shot(page, "create-4-en");
    await page.getByRole("button", { name: en("onbFinish") }).click();

    const bubble = page.getByTestId("spotlight-bubble");
    await bubble.waitFor();
    expect(await bubble.locator("p").first().textContent()).toBe(en("onbSpotCreate"));
    await shot(page, "spotlight-create-en");
    expect(await page.locator("#vantry-project-name").inputValue()).toBe("Work or client");
    const categories = () => page.evaluate(() => JSON.parse(localStorage.getItem("vantry_custom_categories") ?? "[]") as { id: string; name: string }[]);
    const [category] = (await categories()).filter((c) => c.name === "Work or client");
    const templates = JSON.parse((await stored(page, `vantry_presets_${category.id}`)) ?? "[]") as { name: string; createdAt: string }[];
    expect(templates.map((t) => t.name)).toEqual(["Numbered", "Simple"]);

    await page.locator('[data-spotlight="create-run"]').click();
    await bubble.waitFor({ state: "detached" });
    await page.getByRole("dialog").getByRole("button", { name: en("cfCreateOk"), exact: true }).click();
    const project = path.join(host.home, "Bureau", "Work or client");
    expect(await until(async () => fs.existsSync(path.join(project, "03 - Correspondence")), (x) => x, PATIENCE)).toBe(true);
    expect(fs.readdirSync(project).sort()).toEqual(["01 - Brief", "02 - Quotes and invoices", "03 - Correspondence"]);

    // A template the user adds in between survives the replay of the same kind.
    await page.evaluate((id) => {
      const key = `vantry_presets_${id}`;
      const list = JSON.parse(localStorage.getItem(key) ?? "[]");
      list.push({ id: "mine", name: "Mine", folders: [{ id: "m", name: "M" }], categoryId: id, createdAt: new Date(Date.now() + 5000).toISOString() });
      localStorage.setItem(key, JSON.stringify(list));
    }, category.id);
    await page.reload();
    await page.locator("header img[alt='Vantry']").waitFor();
    await replay();
    await page.getByRole("radio", { name: en("onbDestLater") }).click();
    await page.getByRole("button", { name: en("onbFinish") }).click();
    await page.locator("#vantry-project-name").waitFor();
    const after = (await categories()).filter((c) => c.name === "Work or client");
    expect(after).toHaveLength(1);
    const kept = JSON.parse((await stored(page, `vantry_presets_${after[0].id}`)) ?? "[]") as { name: string }[];
    expect(kept.map((t) => t.name)).toEqual(["Numbered", "Simple", "Mine"]);
    expect(await stored(page, `vantry_presets_${category.id}`)).toBeNull();
    // Decided later: no spotlight. One is asked for with the finish and shows a frame after its button.
    await page.locator('[data-spotlight="create-run"]').waitFor();
    await paintedFrames(page);
    expect(await page.getByTestId("spotlight-bubble").count()).toBe(0);
    await context.close();
  });
});

describe("no known folders", () => {
  it("shows where the folders usually are, and a Desktop destination gives no spotlight", async () => {
    const bare = await startHost({ home: makeHome(false) });
    try {
      const { context, page } = await firstStart("en", bare);
      const en = (key: string) => tr("en", key);
      await page.getByRole("button", { name: /^English/ }).click();
      await page.getByRole("button", { name: new RegExp(`^${en("modeRanger")}`) }).click();
      for (const [name, hint] of [["Desktop", "~/Desktop"], ["Downloads", "~/Downloads"], ["Documents", "~/Documents"]]) {
        expect(await page.getByRole("checkbox", { name: new RegExp(`^${name}`) }).textContent()).toContain(hint);
      }
      await page.getByRole("button", { name: en("onbBack") }).click();
      await page.getByRole("button", { name: new RegExp(`^${en("modeStructurer")}`) }).click();
      for (let i = 0; i < 3; i++) await page.getByRole("button", { name: en("onbNext") }).click();
      expect(await page.getByRole("radio", { name: /^Desktop/ }).getAttribute("aria-checked")).toBe("true");
      await page.getByRole("button", { name: en("onbFinish") }).click();
      await page.locator("#vantry-project-name").waitFor();
      await page.locator('[data-spotlight="create-run"]').waitFor();
      await paintedFrames(page);
      expect(await page.getByTestId("spotlight-bubble").count()).toBe(0);
      expect(await page.locator("#vantry-project-name").inputValue()).toBe("Photos and memories");
      await context.close();
    } finally {
      await bare.stop();
    }
  });
});

describe("welcome dialog", () => {
  it("respects don't ask again", async () => {
    const context = await freshContext(browser, { locale: "fr-FR" });
    await context.addInitScript(() => {
      if (localStorage.getItem("vantry_onboarding_done") === null) {
        localStorage.setItem("vantry_language", "fr");
        localStorage.setItem("vantry_onboarding_done", "true");
      }
    });
    const { page } = await openWindow(host, context);
    const fr = (key: string) => tr("fr", key);
    await page.getByText(fr("welcomeSubtitle")).waitFor();
    await shot(page, "welcome-fr");
    await page.getByRole("switch", { name: fr("welcomeDontShow") }).click();
    await page.locator('[data-welcome="ranger"]').click();
    expect(await until(() => page.evaluate(() => location.hash), (h) => h === "#/ranger")).toBe("#/ranger");
    expect(JSON.parse((await stored(page, "vantry_settings")) ?? "{}")).toMatchObject({ showWelcomeOnStartup: false });
    expect(await stored(page, "vantry_used_ranger")).toBe("true");
    await page.reload();
    await page.locator('[data-spotlight="ranger-run"]').waitFor();
    // The settings are read in the first render's effects; the welcome would show in the frames after.
    await paintedFrames(page);
    expect(await page.getByText(fr("welcomeSubtitle")).count()).toBe(0);
    await context.close();
  });
});

async function visibleMatches(page: Page, selector: string): Promise<number> {
  return page.locator(selector).evaluateAll((els) => els.filter((e) => (e as HTMLElement).offsetParent !== null || getComputedStyle(e).position === "fixed").length);
}

/** Every anchor of the mode's tour is one visible element, or a pending one that is absent. */
async function auditAnchors(page: Page, mode: TourMode): Promise<number> {
  let present = 0;
  for (const step of TOUR_STEPS[mode]) {
    const n = await visibleMatches(page, step.selector);
    if (n === 0 && PENDING_ANCHORS[mode][step.selector]) continue;
    expect(n, `${mode} ${step.selector}`).toBe(1);
    present += 1;
  }
  return present;
}

async function walkTour(page: Page, lang: Lang, mode: TourMode, total: number, size: string): Promise<void> {
  const bubble = page.getByTestId("tour-bubble");
  const present = await Promise.all(TOUR_STEPS[mode].map((s) => visibleMatches(page, s.selector)));
  const steps = TOUR_STEPS[mode].filter((_, i) => present[i] > 0);
  for (let i = 0; i < total; i++) {
    await until(() => bubble.locator("span").first().textContent(), (t) => t === tr(lang, "tourStep", { n: i + 1, total }), PATIENCE);
    expect(await bubble.locator("span").first().textContent()).toBe(tr(lang, "tourStep", { n: i + 1, total }));
    expect(await bubble.getByRole("heading").textContent()).toBe(tr(lang, steps[i].title));
    const view = page.viewportSize()!;
    // The hole holds the element as far as the window shows it, once it has moved there.
    const holds = async () => {
      const hole = await page.getByTestId("tour-hole").boundingBox();
      const target = await page.locator(steps[i].selector).first().boundingBox();
      if (!hole || !target) return `no ${hole ? "target" : "hole"}`;
      const inside =
        hole.x <= Math.max(3, target.x) &&
        hole.y <= Math.max(3, target.y) &&
        hole.x + hole.width >= Math.min(view.width - 3, target.x + target.width) - 0.5 &&
        hole.y + hole.height >= Math.min(view.height - 3, target.y + target.height) - 0.5;
      return inside ? "held" : `hole ${JSON.stringify(hole)} around ${JSON.stringify(target)}`;
    };
    await expect.poll(holds).toBe("held");
    const b = (await bubble.boundingBox())!;
    expect(b.x).toBeGreaterThanOrEqual(0);
    expect(b.y).toBeGreaterThanOrEqual(0);
    expect(b.x + b.width).toBeLessThanOrEqual(view.width);
    expect(b.y + b.height).toBeLessThanOrEqual(view.height);
    await page.screenshot({ path: artifact(`tour-${mode}-${lang}-${size}-${i + 1}.png`) });
    await page.keyboard.press(i % 2 ? "Enter" : "ArrowRight");
  }
  await bubble.waitFor({ state: "detached" });
}

describe.each([
  ["fr", 1280, 800],
  ["en", 960, 600],
] as const)("guided tour (%s, %i × %i)", (lang, width, height) => {
  it("runs only after a replay, over every anchor of both modes, once each", async () => {
    const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width, height } });
    const page = await context.newPage();
    await page.clock.install();
    const w = (await host.window("main"))!;
    await page.goto(w.url);
    await page.evaluate(() => (location.hash = "#/ranger"));
    await page.locator('[data-spotlight="ranger-run"]').waitFor();
    const rangerTotal = await auditAnchors(page, "ranger");
    // Never unasked.
    await page.clock.runFor(5000);
    expect(await page.getByTestId("tour-bubble").count()).toBe(0);

    await page.evaluate(() => (location.hash = "#/help"));
    // The page's clock is stopped, and with it the frames a real click waits for.
    await page.getByRole("dialog").getByRole("button", { name: tr(lang, "setStart"), exact: true }).first().dispatchEvent("click");
    await page.clock.runFor(700);
    expect(await page.getByTestId("tour-bubble").count()).toBe(0);
    await page.clock.runFor(700);
    await page.getByTestId("tour-bubble").waitFor();
    await walkTour(page, lang, "ranger", rangerTotal, `${width}`);
    expect(await stored(page, "vantry_tour_done_ranger")).toBe("1");

    await page.locator('[data-tour="mode-switch"] button').nth(0).dispatchEvent("click");
    await page.locator('[data-spotlight="create-run"]').waitFor();
    const createTotal = await auditAnchors(page, "create");
    await page.clock.runFor(1400);
    await page.getByTestId("tour-bubble").waitFor();
    await walkTour(page, lang, "create", createTotal, `${width}`);
    expect(await stored(page, "vantry_tour_done_create")).toBe("1");

    // Each mode's tour ran once.
    await page.locator('[data-tour="mode-switch"] button').nth(1).dispatchEvent("click");
    await page.locator('[data-spotlight="ranger-run"]').waitFor();
    await page.clock.runFor(3000);
    expect(await page.getByTestId("tour-bubble").count()).toBe(0);
    await context.close();
  });
});

describe.each(["fr", "en"] as const)("questionnaire screens (%s)", (lang) => {
  it("every screen is kept as a screenshot, and Skip leaves no template", async () => {
    const { context, page } = await firstStart(lang);
    const t = (key: string) => tr(lang, key);
    await page.getByRole("button", { name: lang === "fr" ? /^Français/ : /^English/ }).click();
    await shot(page, `screen-path-${lang}`);
    await page.getByRole("button", { name: new RegExp(`^${t("modeRanger")}`) }).click();
    await page.getByRole("checkbox").first().click();
    for (let i = 1; i <= 3; i++) {
      if (i === 3) await page.getByRole("radio", { name: new RegExp(`^${t("onbStyleDate")}`) }).click();
      await shot(page, `screen-sort-${i}-${lang}`);
      if (i < 3) await page.getByRole("button", { name: t("onbNext") }).click();
    }
    for (let i = 0; i < 3; i++) await page.getByRole("button", { name: t("onbBack") }).click();
    await page.getByRole("button", { name: new RegExp(`^${t("modeStructurer")}`) }).click();
    for (let i = 1; i <= 4; i++) {
      await shot(page, `screen-create-${i}-${lang}`);
      if (i < 4) await page.getByRole("button", { name: t("onbNext") }).click();
    }
    await page.getByRole("button", { name: t("onbSkip") }).click();
    await page.locator('[data-tour="mode-switch"]').waitFor();
    expect(await stored(page, "vantry_onboarding_done")).toBe("true");
    // Nothing the answers would have made.
    expect(await page.evaluate(() => Object.values(localStorage).some((v) => v.includes('"onb-')))).toBe(false);
    await context.close();
  });
});
