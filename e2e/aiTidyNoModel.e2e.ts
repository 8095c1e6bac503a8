// The AI-assisted tidy when the local model is not installed: reading asks for the install
// dialog, and closing it ends the analysis at the start, with the dialog's word only.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { browser, host, openWindow, useHost, until, PATIENCE } from "./harness";
import { textPdf } from "./pdf";
import { answerDialog, makeHome, manifest, openTidy } from "./tidyKit";

const home = makeHome();
// A llama-server the program may use, so that the model's install is what is offered.
const bin = path.join(home, "system-bin");
fs.mkdirSync(bin);
fs.writeFileSync(path.join(bin, "llama-server"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
const seams = path.join(home, "seams.json");
fs.writeFileSync(seams, JSON.stringify({ dataDir: path.join(home, "data"), engine: { system: true, searchDirs: [bin], trustedDirs: [bin] } }));
useHost({ home, args: ["--local-ai-seams", seams] });

describe("AI-assisted tidy without the local model", () => {
  it("closing the install dialog ends the analysis at the start, files untouched", async () => {
    const zone = path.join(home, "Classement");
    fs.mkdirSync(zone);
    fs.writeFileSync(path.join(zone, "scan_0001.pdf"), textPdf(["Notes diverses", "projet Alpha reunion du mardi"]));
    fs.writeFileSync(path.join(zone, "scan_0002.pdf"), textPdf(["Quelques notes", "a relire plus tard"]));
    fs.writeFileSync(path.join(zone, "photo.jpg"), "JPEG");
    const before = manifest(zone);
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    await openTidy(page);
    await page.evaluate(() => localStorage.setItem("vantry_ai_content_reading", "on"));
    await page.locator('[data-tour="ai"]').click();
    await page.getByRole("button", { name: /Changer de dossier|Change folder|Choose a folder/ }).click();
    await answerDialog(host, zone);
    await page.getByText(zone, { exact: true }).waitFor();
    await page.locator('[data-spotlight="ai-run"]').click();
    await page.getByRole("button", { name: /^Install \(/ }).waitFor({ timeout: PATIENCE });
    await page.keyboard.press("Escape");
    const stage = await until(() => page.locator("[data-ai-stage]").getAttribute("data-ai-stage"), (s) => s === "initial", PATIENCE);
    expect(stage).toBe("initial");
    expect(await page.getByText("Vantry AI analysis failed", { exact: false }).count()).toBe(0);
    expect(manifest(zone)).toEqual(before);
    await context.close();
  });
});
