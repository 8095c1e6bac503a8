// AI Create without a model: a generation opens the local AI install dialog, and once the user
// closes it the page stays as it was, with no error line.
import { describe, expect, it } from "vitest";
import { artifact, browser, host, openWindow, tr, until, useHost } from "./harness";

useHost();

describe("AI Create without a model", () => {
  it("opens the install dialog and shows no error line", async () => {
    const context = await browser.newContext({ locale: "fr-FR", viewport: { width: 1280, height: 800 } });
    const { page, errors } = await openWindow(host, context);
    await until(() => page.evaluate(() => location.hash), (h) => h !== "");
    await page.getByRole("button", { name: tr("fr", "customizeAI"), exact: true }).click();
    const field = page.getByRole("textbox", { name: tr("fr", "aiDescribeTitle") });
    await field.fill("Je suis photographe de mariage");
    await page.getByTestId("ai-create-main").click();
    const install = page.locator("[role='dialog']", { hasText: tr("fr", "localAiChooseTitle") });
    await install.waitFor();
    await page.screenshot({ path: artifact("ai-create-no-model-fr.png") });
    await install.getByRole("button", { name: tr("fr", "close"), exact: true }).first().click();
    await install.waitFor({ state: "detached" });
    await page.getByTestId("ai-create-main").filter({ hasText: tr("fr", "aiGenerate") }).waitFor();
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await field.inputValue()).toBe("Je suis photographe de mariage");
    expect(errors).toEqual([]);
    await context.close();
  });
});
