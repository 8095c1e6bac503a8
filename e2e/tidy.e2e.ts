// The Tidy page through the real core on real folders: the built-in folders, user folders and
// templates, the template editor, the rule run with undo, and unreadable stores.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { artifact, browser, host, openWindow, outsideTheWindow, tr, until, useHost } from "./harness";
import { answerDialog, makeHome, manifest, openTidy, sidebarRow, writeTree } from "./tidyKit";

let home: string;

useHost(() => {
  home = makeHome();
  fs.rmdirSync(path.join(home, "Documents"));
  return { home };
});

async function tidyPage(locale = "en-US", colorScheme: "light" | "dark" = "light"): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
  const context = await browser.newContext({ locale, colorScheme, viewport: { width: 1280, height: 860 } });
  const { page, errors } = await openWindow(host, context);
  await openTidy(page);
  return { context, page, errors };
}

describe("built-in folders", () => {
  it("shows Downloads, Desktop and Documents with the home's folders, and a missing one as not set", async () => {
    const { context, page, errors } = await tidyPage();
    await until(() => sidebarRow(page, "downloads").textContent(), (t) => (t ?? "").includes("~/Downloads"));
    expect(await sidebarRow(page, "downloads").textContent()).toBe("Downloads~/Downloads");
    expect(await sidebarRow(page, "desktop").textContent()).toBe("Desktop~/Desktop");
    expect(await sidebarRow(page, "documents").textContent()).toBe("DocumentsFolder not set");
    expect(await page.locator("h1").first().textContent()).toBe("Downloads");
    await page.screenshot({ path: artifact("tidy-page-en-light.png") });
    expect(errors).toEqual([]);
    await context.close();
  });

  it.each([
    ["fr-FR", "light"],
    ["fr-FR", "dark"],
    ["en-US", "dark"],
  ] as const)("looks right in %s, %s", async (locale, scheme) => {
    const { context, page } = await tidyPage(locale, scheme);
    const lang = locale === "fr-FR" ? "fr" : "en";
    await page.waitForSelector('[data-tour="ranger-preview"]');
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: artifact(`tidy-page-${lang}-${scheme}.png`) });
    expect(await page.locator("h1").first().textContent()).toBe(tr(lang, "rangerCategoryDownloads"));
    for (const key of ["rgRun", "preview", "rangerNewPreset"]) await expect.poll(() => page.getByText(tr(lang, key), { exact: true }).first().isVisible()).toBe(true);
    expect(await page.evaluate(() => document.documentElement.classList.contains("dark"))).toBe(scheme === "dark");
    expect(await outsideTheWindow(page)).toEqual([]);
    await context.close();
  });
});

describe("rule run and undo", () => {
  it("sorts a Downloads folder, leaves what it must, and undo brings back the exact tree", async () => {
    const dl = path.join(home, "Downloads");
    writeTree(dl, {
      "photo.jpg": "jpeg bytes",
      "facture.pdf": "%PDF-1.4",
      "backup.zip": "PK",
      "notes": "no extension",
      "desktop.ini": "[.ShellClassInfo]",
      "film.mkv.crdownload": "partial",
      "Vacances/IMG_0001.jpg": "v1",
      "Vacances/IMG_0002.jpg": "v2",
    });
    const before = manifest(dl);
    const { context, page, errors } = await tidyPage();
    // The auto-sort offer that follows a clean run 1.2 s later is not this test's: it was made already.
    await page.evaluate(() => localStorage.setItem("vantry_auto_sort_offered", "true"));
    await page.getByRole("button", { name: "Start organizing" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Organize", exact: true }).click();
    await page.getByText("5 file(s) organized successfully.").waitFor();
    const after = manifest(dl);
    expect(Object.keys(after).sort()).toEqual(
      [
        "Archives", "Archives/backup.zip", "Documents", "Documents/facture.pdf", "Images", "Images/photo.jpg",
        "Images/Vacances", "Images/Vacances/IMG_0001.jpg", "Images/Vacances/IMG_0002.jpg", "Others", "Others/notes",
        "desktop.ini", "film.mkv.crdownload",
      ].sort(),
    );
    expect(after["Images/photo.jpg"]).toBe(before["photo.jpg"]);
    await page.screenshot({ path: artifact("tidy-run-done-en.png") });

    await page.getByRole("button", { name: /Action history/ }).click();
    await page.getByText("Downloads — Classic").waitFor();
    await page.getByRole("button", { name: "Undo this" }).click();
    await page.getByRole("button", { name: "Undo organization" }).click();
    await page.getByText("Undo complete").waitFor();
    expect(manifest(dl)).toEqual(before);
    expect(await page.getByText("Can't be undone").count()).toBe(1);
    expect(errors).toEqual([]);
    await context.close();
  });
});

describe("user folders and templates", () => {
  it("creates a folder from the picker, edits it and deletes it", async () => {
    const projects = path.join(home, "Projets clients");
    fs.mkdirSync(projects, { recursive: true });
    const { context, page } = await tidyPage();
    await page.getByRole("button", { name: "New folder" }).first().click();
    await page.getByRole("button", { name: /Choose|Choisir/ }).first().click();
    await answerDialog(host, projects);
    await page.getByRole("button", { name: "Create folder" }).click();
    const row = page.locator("[data-sidebar-item]").last();
    expect(await row.textContent()).toBe("Projets clients~/Projets clients");
    expect(await row.locator("[aria-current='true']").count()).toBe(1);
    expect(await page.locator("h1").first().textContent()).toBe("Projets clients");
    const order = await page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_sidebar_order") ?? "[]"));
    expect(order.slice(0, 3)).toEqual(["downloads", "desktop", "documents"]);
    expect(order).toHaveLength(4);

    await row.hover();
    await row.getByTitle("Delete folder").click();
    await page.getByRole("button", { name: "Confirm" }).click();
    await until(() => page.locator("[data-sidebar-item]").count(), (n) => n === 3);
    expect(await page.evaluate(() => localStorage.getItem("vantry_ranger_custom_categories"))).toBe("[]");
    await context.close();
  });

  it("the editor: Save waits for the sub-folder's name; the saved template reads Images", async () => {
    const { context, page } = await tidyPage();
    await page.getByRole("button", { name: "New template" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByPlaceholder("E.g. My downloads").fill("Photos only");
    await dialog.getByRole("button", { name: "Add a folder" }).click();
    await dialog.getByPlaceholder("Folder name").fill("Pictures");
    await dialog.locator("select").first().selectOption("images");
    await dialog.getByRole("button", { name: "Add a subfolder" }).click();
    const save = dialog.getByRole("button", { name: "Create template" });
    expect(await save.isDisabled()).toBe(true);
    await dialog.locator("select").first().selectOption("custom");
    await dialog.getByPlaceholder("Subfolder name").fill("Screens");
    await page.screenshot({ path: artifact("tidy-editor-en.png") });
    expect(await save.isDisabled()).toBe(false);
    await save.click();
    const card = page.locator('[data-tour="ranger-presets"] button[aria-pressed="true"]');
    expect(await card.textContent()).toBe("Photos onlyImages");
    await context.close();
  });
});

describe("unreadable stores", () => {
  it("a malformed user-folder list: the error, built-in folders only, and the stored text untouched", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    const text = '{"broken":true}';
    await page.evaluate((t) => localStorage.setItem("vantry_ranger_custom_categories", t), text);
    await page.reload();
    await openTidy(page);
    await page.getByText("Ranger initialization error (restart the app if needed)").waitFor();
    expect(await page.locator("[data-sidebar-item]").count()).toBe(3);
    await page.getByRole("button", { name: "New template" }).click();
    expect(await page.evaluate(() => localStorage.getItem("vantry_ranger_custom_categories"))).toBe(text);
    await page.evaluate(() => localStorage.clear());
    await context.close();
  });
});
