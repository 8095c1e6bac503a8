// The install dialog in the real root page through the test host: raised by
// "vantry:local-ai-install" with the model missing, it installs from a loopback source with
// progress to "ready", shrinks to the pill, and a cancel mid-download stops it and closes it.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, host, openWindow, pageInvoke, until, useHost, PATIENCE } from "./harness";
import { localAISeams, serveModel } from "./localaiKit";

// Serves the model in ranges; holds the body after the first bytes until released.
const HELD = 4096;
const source = await serveModel(2 * 1024 * 1024 + 5, (i) => (i * 97 + (i >> 10)) & 0xff);
const { seams } = localAISeams("vantry-localai-dialog-", source);

useHost({ args: ["--local-ai-seams", seams] });

const raise = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event("vantry:local-ai-install")));
const dialogText = (page: Page) => page.locator("[role=dialog]").innerText().catch(() => "");

describe("local AI install dialog", () => {
  it("cancel mid-download stops the download and closes the dialog", async () => {
    source.stallAt = HELD;
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    await raise(page);
    const installing = page.waitForRequest((r) => r.url().includes("/__vantry/ipc") && (r.postData() ?? "").includes('"local_ai_install"'));
    await page.getByRole("button", { name: /^Install \(/ }).click();
    const install = await installing;
    await page.waitForSelector("[role=progressbar]");
    // The body's request is in and held; once the cancel is taken no byte may be asked for again.
    await until(async () => source.stalled, (s) => s);
    const asked = source.ranges.length;
    const cancelled = page.waitForResponse((r) => r.url().includes("/__vantry/ipc") && (r.request().postData() ?? "").includes('"local_ai_cancel"'));
    await page.getByRole("button", { name: "Cancel" }).click();
    await cancelled;
    source.release();
    const answer = JSON.parse((await (await install.response())!.text()) || "{}") as { ok?: unknown; err?: string };
    expect(answer.err).toBeTruthy();
    expect(source.ranges.length).toBe(asked);
    await until(() => page.locator("[role=dialog]").count(), (n) => n === 0, PATIENCE);
    expect(await page.locator("[role=dialog]").count()).toBe(0);
    expect(((await pageInvoke(page, "local_ai_status")).ok as { modelReady: boolean }).modelReady).toBe(false);
    await context.close();
  });

  it.each([
    ["fr-FR", /^Installer \(/, "Vantry AI est prête."],
    ["en-US", /^Install \(/, "Vantry AI is ready."],
  ])("installs with progress to ready through the pill (%s)", async (locale, install, ready) => {
    source.stallAt = HELD;
    const context = await browser.newContext({ locale });
    const { page, errors } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    await raise(page);
    await page.screenshot({ path: artifact(`localai-choose-${locale}.png`) });
    await page.getByRole("button", { name: install }).click();
    await page.waitForSelector("[role=progressbar]");
    await page.screenshot({ path: artifact(`localai-running-${locale}.png`) });
    await page.keyboard.press("Escape");
    await page.waitForSelector("button[title]:has-text('Vantry AI')");
    await page.screenshot({ path: artifact(`localai-pill-${locale}.png`) });
    source.stallAt = Infinity;
    source.release();
    await until(() => dialogText(page), (t) => t.includes(ready), PATIENCE);
    await page.screenshot({ path: artifact(`localai-done-${locale}.png`) });
    expect(errors).toEqual([]);
    expect((await pageInvoke(page, "local_ai_uninstall")).err).toBeUndefined();
    await context.close();
  });
});
