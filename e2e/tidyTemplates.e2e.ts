// Templates on the Tidy page through the real core: the preview of a template with a
// destination and a master folder, editing and deleting it, and changing a folder's location.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { artifact, browser, host, openWindow, until, useHost } from "./harness";
import { answerDialog, makeHome, openTidy, sidebarRow } from "./tidyKit";

let home: string;

useHost(() => {
  home = makeHome();
  fs.mkdirSync(path.join(home, "Clients"));
  fs.mkdirSync(path.join(home, "Elsewhere"));
  return { home };
});

describe("templates", () => {
  it("previews the destination, the master folder and the notes; edits and deletes the template", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    const template = {
      id: "mine",
      name: "Clients",
      masterFolder: "Rangement",
      destinationRoot: path.join(home, "Clients"),
      rules: [
        { id: "a", folderName: "Factures", extensionPreset: "documents", extensions: ["pdf"], dateMode: "year" },
        { id: "b", folderName: "Factures/Scans", extensionPreset: "images", extensions: ["jpg"], dateMode: "" },
      ],
      isDefault: false,
      isRecommended: false,
    };
    await page.evaluate((t) => {
      localStorage.setItem("vantry_ranger_custom_presets", JSON.stringify({ downloads: [t] }));
      localStorage.setItem("vantry_ranger_last_preset", JSON.stringify({ downloads: "mine" }));
    }, template);
    await page.reload();
    await openTidy(page);
    const preview = page.locator('[data-tour="ranger-preview"]');
    await preview.getByText("Sorted into ~/Clients").waitFor();
    expect(await preview.getByText("Rangement/").count()).toBe(1);
    expect(await preview.locator("li").allInnerTexts()).toEqual(expect.arrayContaining([expect.stringContaining("Scans")]));
    expect(await page.getByText("Year or month subfolders based on the files' dates").count()).toBe(1);
    await page.screenshot({ path: artifact("tidy-preview-destination-en.png") });

    const card = page.locator('[data-tour="ranger-presets"] div.relative').filter({ hasText: "Clients" });
    await card.getByTitle("Edit").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByPlaceholder("E.g. My downloads").fill("Clients 2");
    await dialog.getByRole("button", { name: "Save" }).click();
    await page.locator('[data-tour="ranger-presets"]').getByText("Clients 2").waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_custom_presets")!).downloads);
    expect(stored.map((t: { name: string; rules: { folderName: string }[] }) => [t.name, t.rules.map((r) => r.folderName)])).toEqual([["Clients 2", ["Factures", "Factures/Scans"]]]);

    await card.getByTitle("Delete").click();
    await page.getByRole("button", { name: "Confirm" }).click();
    await until(() => page.locator('[data-tour="ranger-presets"]').getByText("Clients 2").count(), (n) => n === 0);
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_custom_presets")!).downloads)).toEqual([]);
    await context.close();
  });

  it("a user folder's location changes through the header's button", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    await page.evaluate((p) => {
      localStorage.setItem("vantry_ranger_custom_categories", JSON.stringify([{ id: "u", name: "Mine", path: p, icon: "Folder", presets: [] }]));
      localStorage.setItem("vantry_ranger_selected_category_id", "u");
    }, path.join(home, "Clients"));
    await page.reload();
    await openTidy(page);
    await page.getByRole("button", { name: "Choose a folder" }).click();
    await answerDialog(host, path.join(home, "Elsewhere"));
    await page.getByText("Folder saved").waitFor();
    expect(await sidebarRow(page, "u").textContent()).toBe("Mine~/Elsewhere");
    await context.close();
  });
});
