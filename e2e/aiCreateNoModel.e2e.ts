// AI Create without a model: a generation opens the local AI install dialog (the install itself
// where a llama-server can run, what to install where none can), and once the user closes it the
// page stays as it was, with no error line.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { artifact, browser, host, openWindow, tempDir, tr, until, useHost } from "./harness";

// The host looks for llama-server in this trusted folder only; each case puts one there or not.
const scratch = tempDir("vantry-ai-create-");
const bin = path.join(scratch, "bin");
fs.mkdirSync(bin);
const server = path.join(bin, "llama-server");
const seams = path.join(scratch, "seams.json");
fs.writeFileSync(seams, JSON.stringify({ engine: { system: true, searchDirs: [bin], trustedDirs: [bin] } }));
useHost({ args: ["--local-ai-seams", seams] });

describe("AI Create without a model", () => {
  it.each([
    { engine: true, title: "localAiChooseTitle", shot: "ai-create-no-model-fr.png" },
    { engine: false, title: "localAiNoEngineTitle", shot: "ai-create-no-engine-fr.png" },
  ])("opens the install dialog and shows no error line (llama-server: $engine)", async ({ engine, title, shot }) => {
    if (engine) fs.writeFileSync(server, "#!/bin/sh\nexit 0\n", { mode: 0o755 });
    else fs.rmSync(server, { force: true });
    const context = await browser.newContext({ locale: "fr-FR", viewport: { width: 1280, height: 800 } });
    const { page, errors } = await openWindow(host, context);
    await until(() => page.evaluate(() => location.hash), (h) => h !== "");
    await page.getByRole("button", { name: tr("fr", "customizeAI"), exact: true }).click();
    const field = page.getByRole("textbox", { name: tr("fr", "aiDescribeTitle") });
    await field.fill("Je suis photographe de mariage");
    await page.getByTestId("ai-create-main").click();
    const install = page.locator("[role='dialog']", { hasText: tr("fr", title) });
    await install.waitFor();
    // A download is offered only where the engine can run. With an engine the dialog first checks
    // it under the same title: the offer comes once the check is done. Without one its own title
    // is the settled state.
    const offer = install.getByRole("button", { name: /^Installer \(/ });
    if (engine) await offer.waitFor();
    expect(await offer.count()).toBe(engine ? 1 : 0);
    await page.screenshot({ path: artifact(shot) });
    await install.getByRole("button", { name: tr("fr", "close"), exact: true }).first().click();
    await install.waitFor({ state: "detached" });
    await page.getByTestId("ai-create-main").filter({ hasText: tr("fr", "aiGenerate") }).waitFor();
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await field.inputValue()).toBe("Je suis photographe de mariage");
    expect(errors).toEqual([]);
    await context.close();
  });
});
