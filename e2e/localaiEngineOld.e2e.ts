// An installed engine too old for the program, through the real core and the stand-in server:
// the dialog that explains it asks the user to replace it and click "Try again", and that button
// is there and starts the engine again, which works once a newer one is in place.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { artifact, browser, host, openWindow, pageInvoke, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { standinEngine } from "./localaiKit";

const { engineDir, seams } = standinEngine("vantry-engine-old-");
useHost({ args: ["--local-ai-seams", seams] });

/** The stand-in's help leaves out an option the program needs, as an old build's does (or not). */
const engine = (old: boolean) =>
  fs.writeFileSync(path.join(engineDir, "standin.json"), JSON.stringify({ loadMs: 50, helpOmits: old ? ["--kv-unified"] : [], answers: [] }));

describe.each([
  ["light", "fr"],
  ["dark", "en"],
] as const)("an engine too old to start (%s, %s)", (theme, lang: Lang) => {
  it("Try again, as the dialog says, starts the engine again", async () => {
    engine(true);
    const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US" });
    await context.addInitScript((t) => localStorage.setItem("vantry_theme", t), theme);
    const { page } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    await pageInvoke(page, "local_ai_stop");
    await page.evaluate(() => (location.hash = "#/ai"));
    await page.getByPlaceholder(tr(lang, "aiDescribePh")).fill("Je suis photographe de mariage");
    await page.getByTestId("ai-create-main").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("heading", { name: tr(lang, "localAiStartFailedTitle") }).waitFor({ timeout: PATIENCE });
    expect(await dialog.textContent()).toContain(tr(lang, "localAiNoEngineHow"));
    await page.screenshot({ path: artifact(`localai-engine-old-${theme}-${lang}.png`) });

    // Still the old one: the dialog says so again.
    const retry = dialog.getByRole("button", { name: tr(lang, "localAiRetry") });
    await retry.click();
    await dialog.getByRole("heading", { name: tr(lang, "localAiStartFailedTitle") }).waitFor({ timeout: PATIENCE });
    expect(await retry.count()).toBe(1);

    // A newer one in place: it starts, the dialog says so and goes.
    engine(false);
    await retry.click();
    await until(() => page.getByRole("dialog").count(), (n) => n === 0, PATIENCE);
    expect(((await pageInvoke(page, "local_ai_status")).ok as { running: boolean }).running).toBe(true);
    await pageInvoke(page, "local_ai_stop");
    await context.close();
  });
});
