// Create mode through the real core: folders really made in a temporary folder, undone to the
// test home's trash, the structure editor, the history, and the sidebar's category dialog.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { answerDialog, artifact, browser, control, enterUntilShown, host, launches, listing, openWindow, tr, until, useHost, type Lang, PATIENCE } from "./harness";

useHost();

const dialog = (page: Page) => page.locator("[role='dialog']");
const confirmButton = (page: Page, label: string) => dialog(page).getByRole("button", { name: label, exact: true });

async function openCreate(lang: Lang, route = "#/category/office?tab=presets") {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width: 1280, height: 800 } });
  const { page, errors } = await openWindow(host, context);
  await until(() => page.evaluate(() => location.hash), (h) => h !== "");
  await page.evaluate((r) => (location.hash = r), route);
  await page.locator("#vantry-project-name").waitFor();
  return { page, errors, context };
}

function freshFolder(name: string): string {
  const dir = path.join(host.home, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

async function pickDestination(page: Page, lang: Lang, dir: string) {
  await page.getByRole("button", { name: tr(lang, "selectFolder") }).click();
  const asked = await answerDialog(host, dir);
  expect(asked.title).toBe(tr(lang, "selectDestination"));
}

describe("creating a project", () => {
  it("makes exactly the template's folders, lists it at once, and undoes it to the trash", async () => {
    const { page, errors, context } = await openCreate("fr");
    const dest = freshFolder("Documents-fr");
    await page.screenshot({ path: artifact("create-grid-fr.png") });

    await page.locator("[data-selected]", { hasText: tr("fr", "enterpriseShort") }).click();
    await page.locator("#vantry-project-name").fill("Projet A");
    await pickDestination(page, "fr", dest);
    await expect.poll(() => page.getByTestId("create-summary").textContent()).toContain(tr("fr", "createSumIn", { path: path.join(dest.replace(/^\/(home|Users)\/[^/]+/, "~"), "Projet A") }));

    await page.locator("[data-spotlight='create-run']").click();
    expect(await dialog(page).locator("h2").textContent()).toBe(tr("fr", "cfCreateTitle", { name: "Projet A" }));
    await confirmButton(page, tr("fr", "cfCreateOk")).click();
    await page.locator("[data-spotlight='create-run']", { hasText: tr("fr", "creating") }).waitFor();
    await page.screenshot({ path: artifact("create-running-fr.png") });
    await page.getByText(tr("fr", "structureCreated", { name: "Projet A" })).waitFor();

    const project = path.join(dest, "Projet A");
    expect(listing(project).sort()).toEqual(["Compta", "Contrats", "RH", "Rapports"]);
    expect(launches(host)).toContainEqual({ kind: "open_folder", target: project });

    await page.getByRole("button", { name: new RegExp(tr("fr", "logsHistory")) }).click();
    const row = page.locator("[data-history-type='create']", { hasText: tr("fr", "histCreated", { name: "Projet A" }) });
    await row.waitFor();
    await page.screenshot({ path: artifact("create-history-fr.png") });

    // Undo from the toast: confirmed, then the folder is in the trash and the line is gone.
    await page.getByRole("button", { name: tr("fr", "cancel"), exact: true }).last().click();
    expect(await dialog(page).locator("h2").textContent()).toBe(tr("fr", "cfCreateUndoTitle"));
    await confirmButton(page, tr("fr", "cfCreateUndoOk")).click();
    await until(async () => fs.existsSync(project), (there) => !there);
    expect(fs.existsSync(project)).toBe(false);
    const info = path.join(host.home, ".local/share/Trash/info");
    const trashed = fs.readdirSync(info).map((n) => fs.readFileSync(path.join(info, n), "utf8"));
    expect(trashed.some((text) => text.includes(`Path=${encodeURI(project)}`) || text.includes(`Path=${project}`))).toBe(true);
    await row.waitFor({ state: "detached" });

    // Twice: the second press finds the folder and changes nothing.
    await page.locator("[data-spotlight='create-run']").click();
    await confirmButton(page, tr("fr", "cfCreateOk")).click();
    await page.getByText(tr("fr", "structureCreated", { name: "Projet A" })).waitFor();
    const before = listing(dest);
    await page.locator("[data-spotlight='create-run']").click();
    await confirmButton(page, tr("fr", "cfCreateOk")).click();
    await dialog(page).getByText(tr("fr", "folderExists", { name: "Projet A" }).split("\n")[0]).waitFor();
    expect(listing(dest)).toEqual(before);
    expect(errors.filter((e) => !e.includes("Création impossible"))).toEqual([]);
    await context.close();
  });

  it("keeps a half-made project reachable from the history", async () => {
    const { page, context } = await openCreate("en", "#/category/personnel?tab=custom");
    const dest = freshFolder("Half");
    await page.getByRole("button", { name: tr("en", "rootFolder") }).click();
    // A name of 120 CJK characters is 360 bytes: more than this file system takes.
    const long = "漢".repeat(120);
    // A new folder opens with its name in edit.
    await page.locator("[role='tree'] input").fill(long);
    await page.locator("[role='tree'] input").press("Enter");
    await page.locator("#vantry-project-name").fill("Half made");
    await pickDestination(page, "en", dest);
    await page.locator("[data-spotlight='create-run']").click();
    await confirmButton(page, tr("en", "cfCreateOk")).click();
    await dialog(page).getByText(tr("en", "createHalfMade", { name: "Half made" })).waitFor();
    expect(fs.existsSync(path.join(dest, "Half made"))).toBe(true);
    await dialog(page).getByRole("button", { name: tr("en", "understood") }).click();

    await page.getByRole("button", { name: new RegExp(tr("en", "logsHistory")) }).click();
    await page.locator("[data-history-type='create']", { hasText: "Half made" }).click({ button: "right" });
    await page.getByRole("menuitem", { name: tr("en", "histDeleteDisk") }).click();
    await confirmButton(page, tr("en", "histTrashConfirm")).click();
    await page.locator("[data-history-type='delete']", { hasText: tr("en", "histDeletedSuffix") }).waitFor();
    expect(fs.existsSync(path.join(dest, "Half made"))).toBe(false);
    await context.close();
  });
});

describe("structure editor", () => {
  it("builds, cleans and saves a structure that is kept after a reload", async () => {
    const { page, context } = await openCreate("fr", "#/category/personnel?tab=presets");
    await page.getByRole("button", { name: tr("fr", "newStructure") }).click();
    await page.getByRole("button", { name: tr("fr", "rootFolder") }).click();
    await page.getByRole("button", { name: tr("fr", "rootFolder") }).click();
    await page.locator("[role='tree'] span", { hasText: "Nouveau dossier 1" }).click();
    await page.getByRole("button", { name: tr("fr", "subfolder") }).click();
    await page.locator("[role='tree'] span", { hasText: "Nouveau dossier 2" }).dblclick();
    await page.locator("[role='tree'] input").fill("a/b");
    await page.locator("[role='tree'] input").press("Enter");
    await page.locator("[role='tree'] span", { hasText: "a b" }).waitFor();
    await page.screenshot({ path: artifact("create-editor-fr.png") });

    await page.getByRole("button", { name: tr("fr", "save") }).click();
    await dialog(page).locator("input").fill("  Mon modèle ");
    await dialog(page).locator("input").press("Enter");
    await page.getByText(tr("fr", "structureSaved")).waitFor();
    const card = page.locator("[data-selected='true']", { hasText: "Mon modèle" });
    await card.waitFor();
    await page.reload();
    await page.locator("[data-selected]", { hasText: "Mon modèle" }).waitFor();
    await context.close();
  });
});

describe("in English", () => {
  it("creates from the grid with the stored names, and the history menu opens, renames and removes a line", async () => {
    const { page, context } = await openCreate("en");
    const dest = freshFolder("Documents-en");
    await page.screenshot({ path: artifact("create-grid-en.png") });
    await page.locator("[data-selected]", { hasText: tr("en", "enterpriseShort") }).click();
    await page.getByText("Accounting").waitFor();
    await page.locator("#vantry-project-name").fill("Project B");
    await pickDestination(page, "en", dest);
    await page.locator("[data-spotlight='create-run']").click();
    await confirmButton(page, tr("en", "cfCreateOk")).click();
    await page.locator("[data-spotlight='create-run']", { hasText: tr("en", "creating") }).waitFor();
    await page.screenshot({ path: artifact("create-running-en.png") });
    await page.getByText(tr("en", "structureCreated", { name: "Project B" })).waitFor();
    // The grid sends the template as stored, whatever the preview's language.
    expect(listing(path.join(dest, "Project B")).sort()).toEqual(["Compta", "Contrats", "RH", "Rapports"]);

    await page.getByRole("button", { name: new RegExp(tr("en", "logsHistory")) }).click();
    const row = page.locator("[data-history-type='create']", { hasText: "Project B" });
    await row.waitFor();
    await page.screenshot({ path: artifact("create-history-en.png") });
    const opened = launches(host).length;
    await row.click({ button: "right" });
    await page.getByRole("menuitem", { name: tr("en", "fmOpenExplorer") }).click();
    await until(async () => launches(host).length, (n) => n > opened);
    expect(launches(host).at(-1)).toEqual({ kind: "open_folder", target: path.join(dest, "Project B") });

    await row.click({ button: "right" });
    await page.getByRole("menuitem", { name: tr("en", "rename") }).click();
    await page.getByRole("textbox", { name: tr("en", "rename") }).fill("  Client B  ");
    await page.getByRole("textbox", { name: tr("en", "rename") }).press("Enter");
    const renamed = page.locator("[data-history-type='create']", { hasText: tr("en", "histCreated", { name: "  Client B  " }).trim() });
    await renamed.waitFor();
    // The toast with its undo stays until closed; it covers the end of the row.
    await page.locator("[role='status']").getByRole("button", { name: tr("en", "close") }).click();
    await renamed.hover();
    await renamed.getByRole("button", { name: tr("en", "delete") }).click();
    expect(await dialog(page).locator("h2").textContent()).toBe(tr("en", "histRemoveEntryTitle"));
    await confirmButton(page, tr("en", "delete")).click();
    await renamed.waitFor({ state: "detached" });
    // Only the line goes: the folder stays.
    expect(fs.existsSync(path.join(dest, "Project B"))).toBe(true);
    await context.close();
  });

  it("edits a shipped template in place and keeps the dragged card order after a reload", async () => {
    const { page, context } = await openCreate("en", "#/category/design?tab=presets");
    const cards = page.locator("[data-selected]");
    const first = await cards.first().textContent();
    await cards.first().hover();
    await cards.first().locator("..").getByRole("button", { name: tr("en", "editPreset") }).click();
    await page.getByRole("button", { name: tr("en", "rootFolder") }).click();
    await page.getByRole("button", { name: tr("en", "save") }).click();
    await page.getByText(tr("en", "structureSaved")).waitFor();
    // Still the selected card, now with one folder more.
    const name = first!.split(/\d+ folders?/)[0];
    expect(await page.locator("[data-selected='true']").textContent()).toMatch(new RegExp(`^${name}\\d+ folders`));
    expect(await page.locator("[data-selected='true']").textContent()).not.toBe(first);

    const box = async (i: number) => (await cards.nth(i).boundingBox())!;
    const from = await box(0);
    const to = await box(2);
    await page.mouse.move(from.x + 20, from.y + 20);
    await page.mouse.down();
    await page.mouse.move(from.x + 40, from.y + 30, { steps: 4 });
    await page.mouse.move(to.x + 20, to.y + 20, { steps: 10 });
    await page.mouse.up();
    const order = await cards.allTextContents();
    expect(order[0]).not.toBe(first);
    await page.reload();
    await cards.first().waitFor();
    expect(await cards.allTextContents()).toEqual(order);
    await context.close();
  });
});

describe("sidebar", () => {
  it("adds a category through its dialog, and asks before deleting it", async () => {
    const { page, context } = await openCreate("en", "#/category/personnel?tab=presets");
    await page.getByRole("button", { name: tr("en", "sidebarAddCategory") }).click();
    await dialog(page).locator("input").first().fill("Clients");
    await dialog(page).getByRole("button", { name: tr("en", "confirm"), exact: true }).click();
    const hash = await until(() => page.evaluate(() => location.hash), (h) => h.endsWith("?tab=custom") && !h.includes("personnel"));
    expect(hash).toMatch(/^#\/category\/[a-z0-9]+\?tab=custom$/);
    await page.reload();
    await page.locator("[data-sidebar-item]", { hasText: "Clients" }).waitFor();

    // A user category: asked while confirmations are on, and gone for good.
    await page.locator("[data-sidebar-item]", { hasText: "Clients" }).hover();
    await page.getByRole("button", { name: tr("en", "deleteCategoryTitle") }).click();
    expect(await dialog(page).locator("h2").textContent()).toBe(tr("en", "deleteCategory"));
    await confirmButton(page, tr("en", "confirm")).click();
    await page.locator("[data-sidebar-item]", { hasText: "Clients" }).waitFor({ state: "detached" });
    await page.reload();
    await page.locator("[data-sidebar-item]", { hasText: tr("en", "personal") }).waitFor();
    expect(await page.locator("[data-sidebar-item]", { hasText: "Clients" }).count()).toBe(0);
    await context.close();
  });
});

describe("folder import", () => {
  it("imports a dropped folder with its names as the disk has them, capped, following no link, and creates it cleaned", async () => {
    const fixture = freshFolder("Dropped");
    for (const dir of ["Client/Devis", "Client/Factures", "a:b", "con", "deep/" + "x/".repeat(14)]) fs.mkdirSync(path.join(fixture, dir), { recursive: true });
    fs.symlinkSync("/usr", path.join(fixture, "usr-link"));
    fs.symlinkSync(fixture, path.join(fixture, "Client", "loop"));
    fs.writeFileSync(path.join(fixture, "notes.txt"), "x");
    const big = path.join(fixture, "zz-big");
    for (let i = 0; i < 3000; i++) fs.mkdirSync(path.join(big, `f${i}`), { recursive: true });

    const { page, context } = await openCreate("en", "#/category/personnel?tab=presets");
    page.on("console", (m) => process.env.VANTRY_E2E_VERBOSE && console.log("page:", m.text()));
    const chunks: string[] = [];
    page.on("request", (r) => r.url().includes("/assets/folderImport-") && chunks.push(r.url()));
    await page.getByRole("button", { name: tr("en", "newStructure") }).click();
    await page.getByText(tr("en", "dragHint")).waitFor();
    expect(chunks).toEqual([]);
    await enterUntilShown(
      () => control(host, "drag", { type: "enter", paths: [fixture], x: 10, y: 10 }),
      page.getByText(tr("en", "dragRelease")).first(),
    );
    await control(host, "drag", { type: "drop", paths: [fixture], x: 10, y: 10 });
    const dropped = Date.now();
    await page.getByText(tr("en", "createImportCapped")).waitFor({ timeout: 60_000 });
    if (process.env.VANTRY_E2E_VERBOSE) console.log("drop to shown ms", Date.now() - dropped);
    expect(chunks).toHaveLength(1);
    const tree = page.locator("[role='tree']");
    for (const name of ["Dropped", "Client", "Devis", "a:b", "con", "deep", "zz-big"]) await tree.getByText(name, { exact: true }).first().waitFor();
    expect(await tree.getByText("usr-link").count()).toBe(0);
    expect(await tree.getByText("loop").count()).toBe(0);
    await page.screenshot({ path: artifact("create-import-en.png") });
    // Clicks are still answered, and the tree made on disk is the one shown, its names cleaned.
    await page.getByRole("button", { name: tr("en", "rootFolder") }).click();
    await tree.locator("input").press("Enter");
    await tree.getByText("New folder 2").waitFor();
    const dest = freshFolder("Imported");
    const outside = listing(host.home).filter((p) => !p.startsWith("Imported"));
    await page.locator("#vantry-project-name").fill("From drop");
    await pickDestination(page, "en", dest);
    await page.locator("[data-spotlight='create-run']").click();
    await confirmButton(page, tr("en", "cfCreateOk")).click();
    await page.getByText(tr("en", "structureCreated", { name: "From drop" })).waitFor({ timeout: PATIENCE });
    const made = listing(path.join(dest, "From drop"));
    expect(made).toContain("Dropped/Client/Devis");
    expect(made).toContain("Dropped/a b");
    expect(made).toContain("Dropped/con_");
    expect(made).toContain("New folder 2");
    expect(made.some((p) => p.includes("usr") || p.includes("loop"))).toBe(false);
    expect(made.filter((p) => p.startsWith("Dropped/zz-big/")).length).toBeLessThan(2000);
    expect(listing(host.home).filter((p) => !p.startsWith("Imported") && !p.startsWith(".local"))).toEqual(outside.filter((p) => !p.startsWith(".local")));
    await context.close();
  }, 90_000);

  it("a dropped folder with a sub-folder that cannot be read leaves the editor as it was and logs why", async () => {
    const fixture = freshFolder("Partial");
    fs.mkdirSync(path.join(fixture, "Client", "Devis"), { recursive: true });
    // Readable by any user, root included, yet no page can name it: its read fails.
    fs.mkdirSync(Buffer.concat([Buffer.from(`${fixture}/Client/`), Buffer.from([0x62, 0x61, 0x64, 0xff])]));
    const { page, context } = await openCreate("en", "#/category/personnel?tab=presets");
    const logged: string[] = [];
    page.on("console", (m) => m.type() === "error" && logged.push(m.text()));
    await page.getByRole("button", { name: tr("en", "newStructure") }).click();
    await page.getByRole("button", { name: tr("en", "rootFolder") }).click();
    const tree = page.locator("[role='tree']");
    await tree.locator("input").press("Enter");
    await tree.getByText("New folder 1").waitFor();
    await enterUntilShown(
      () => control(host, "drag", { type: "enter", paths: [fixture], x: 10, y: 10 }),
      page.getByText(tr("en", "dragRelease")).first(),
    );
    await control(host, "drag", { type: "drop", paths: [fixture], x: 10, y: 10 });
    const line = await until(async () => logged.find((l) => l.startsWith("Erreur import structure:")), (l) => l !== undefined, PATIENCE);
    expect(line).toContain(`${fixture}/Client/bad`);
    expect(await tree.getByText("Partial", { exact: true }).count()).toBe(0);
    expect(await tree.getByText("New folder 1").count()).toBe(1);
    await context.close();
  });
});
