// The settings dialog through the real core: look and language, the configuration file's
// export and import, and the reset.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { answerDialog, artifact, browser, control, host, openWindow, startHost, tr, until, useHost, type Host, type Lang, PATIENCE } from "./harness";
import { holdCommand, makeHome, openTidy, releaseCommand, waitHeld, writeTree } from "./tidyKit";

useHost();

// Found by its name: an offer that opened on its own (the update prompt, due some seconds after
// start) may be up too.
const settingsDialog = (page: Page) => page.getByRole("dialog", { name: new RegExp(`^(${tr("en", "settings")}|${tr("fr", "settings")})$`) });

async function open(lang: Lang, on: Host = host) {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width: 1280, height: 800 } });
  const { page, errors } = await openWindow(on, context);
  await until(() => page.evaluate(() => location.hash), (h) => h !== "");
  await page.locator("#vantry-project-name").waitFor();
  return { page, errors, context };
}

async function openSettings(page: Page, lang: Lang, section?: string) {
  await page.getByRole("button", { name: tr(lang, "settings"), exact: true }).click();
  await settingsDialog(page).waitFor();
  if (section) await settingsDialog(page).getByRole("button", { name: tr(lang, section) }).click();
  await page.mouse.move(640, 10);
  if (section) expect(await settingsDialog(page).locator("[aria-current='page']").textContent()).toBe(tr(lang, section));
}

const gear = (page: Page, lang: Lang) => page.getByRole("button", { name: tr(lang, "settings"), exact: true });
const currentSidebarItems = (page: Page) => page.locator("[data-sidebar-item] [aria-current='true']").count();

describe("settings", () => {
  it("opens on the general section from the gear of both sidebars, marking the gear while it shows", async () => {
    const { page, context, errors } = await open("en");
    for (const mode of ["create", "tidy"] as const) {
      if (mode === "tidy") await openTidy(page);
      await until(() => currentSidebarItems(page), (n) => n === 1);
      await gear(page, "en").click();
      await settingsDialog(page).waitFor();
      expect(await settingsDialog(page).locator("[aria-current='page']").textContent()).toBe(tr("en", "settingsGeneralTitle"));
      expect(await gear(page, "en").getAttribute("aria-current")).toBe("page");
      expect(await currentSidebarItems(page)).toBe(0);
      await page.keyboard.press("Escape");
      await settingsDialog(page).waitFor({ state: "detached" });
      expect(await gear(page, "en").getAttribute("aria-current")).toBeNull();
      expect(await currentSidebarItems(page)).toBe(1);
    }
    expect(errors).toEqual([]);
    await context.close();
  });

  it("shows the Vantry AI section against the real local AI status", async () => {
    const { page, context } = await open("fr");
    await page.evaluate(() => {
      localStorage.setItem("vantry_content_cache", JSON.stringify({ v: 7, e: { a: { d: "Factures", f: "a.pdf", ts: 1 }, b: { d: "Impôts", f: "b.pdf", ts: 2 } } }));
    });
    await openSettings(page, "fr", "settingsAiGroupTitle");
    const dialog = settingsDialog(page);
    // Nothing is installed in the host's fresh home, and no engine can run there: no install is offered.
    await dialog.getByText(`${tr("fr", "localAiErrUnsupported")} ${tr("fr", "localAiNoEngineHow")}`).waitFor();
    await dialog.getByRole("button", { name: tr("fr", "localAiRetry") }).waitFor();
    await dialog.getByText(tr("fr", "setAiSpeedNone")).waitFor();
    await page.screenshot({ path: artifact("settings-ai-fr.png") });

    await dialog.getByRole("switch", { name: tr("fr", "settingsContentRowTitle") }).click();
    await page.getByText(tr("fr", "settingsSaved")).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("vantry_ai_content_reading"))).toBe("off");

    await dialog.getByText(tr("fr", "settingsContentCache", { n: 2 })).waitFor();
    await dialog.getByRole("button", { name: tr("fr", "settingsContentClear") }).click();
    await dialog.getByText(tr("fr", "settingsContentCache", { n: 0 })).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("vantry_content_cache"))).toBeNull();

    // Where no engine can run, the row offers no install, only to look again.
    expect(await dialog.getByRole("button", { name: tr("fr", "settingsLocalAiInstall") }).count()).toBe(0);
    await dialog.getByRole("button", { name: tr("fr", "localAiRetry") }).click();
    await dialog.getByText(`${tr("fr", "localAiErrUnsupported")} ${tr("fr", "localAiNoEngineHow")}`).waitFor();
    await context.close();
  });

  it("changes the look and the language at once, saying so in the new language", async () => {
    const { page, context } = await open("fr");
    await openSettings(page, "fr");
    expect(await settingsDialog(page).getByRole("button", { name: tr("fr", "settingsGeneralTitle") }).getAttribute("aria-current")).toBe("page");
    await page.screenshot({ path: artifact("settings-general-fr.png") });
    await settingsDialog(page).getByRole("radio", { name: tr("fr", "dark") }).click();
    await until(() => page.evaluate(() => document.documentElement.classList.contains("dark")), (d) => d);
    await page.screenshot({ path: artifact("settings-general-fr-dark.png") });
    await settingsDialog(page).getByRole("radio", { name: tr("fr", "light") }).click();
    await until(() => page.evaluate(() => document.documentElement.classList.contains("dark")), (d) => !d);
    expect(await page.evaluate(() => localStorage.getItem("vantry_theme"))).toBe("light");

    await settingsDialog(page).getByLabel(tr("fr", "languageInterface")).selectOption("en");
    await page.getByText(tr("en", "settingsSaved")).waitFor();
    await settingsDialog(page).getByRole("heading", { name: tr("en", "settingsGeneralTitle") }).waitFor();
    await page.keyboard.press("Escape");
    await settingsDialog(page).waitFor({ state: "detached" });
    await context.close();
  });

  it("exports the configuration and brings categories and templates back in a fresh profile", async () => {
    const { page, context } = await open("en");
    // A category of the user's with one template, and a shipped template deleted.
    await page.evaluate(() => {
      localStorage.setItem("vantry_custom_categories", JSON.stringify([{ id: "cli", name: "Clients", icon: "Star", isCustom: true, isDeletable: true, createdAt: 1 }]));
      localStorage.setItem("vantry_category_order", JSON.stringify(["personnel", "office", "design", "developer", "cli"]));
      localStorage.setItem("vantry_presets_cli", JSON.stringify([{ id: "t1", name: "Client kit", categoryId: "cli", createdAt: "2026-01-01T00:00:00.000Z", folders: [{ id: "a", name: "Quotes", children: [{ id: "b", name: "2026" }] }] }]));
      localStorage.setItem("vantry_default_preset_overrides", JSON.stringify({ "design-preset-1": { deleted: true } }));
    });
    await page.reload();
    await page.locator("[data-sidebar-item]", { hasText: "Clients" }).waitFor();
    await openSettings(page, "en", "setNavData");
    await page.screenshot({ path: artifact("settings-data-en.png") });
    const target = path.join(host.home, "backup.vantryconfig");
    await settingsDialog(page).getByRole("button", { name: tr("en", "export") }).click();
    await answerDialog(host, target);
    // The file shows as soon as it is made, before the page has written all of it: read it once whole.
    const whole = () => {
      try {
        return JSON.parse(fs.readFileSync(target, "utf8")) as { version: string; categories: { id: string }[] };
      } catch {
        return null;
      }
    };
    const file = (await until(async () => whole(), (f) => f !== null))!;
    expect(file.version).toBe("2.6.0");
    expect(file.categories.map((c: { id: string }) => c.id)).toEqual(["personnel", "office", "design", "developer", "cli"]);
    await context.close();

    const fresh = await open("en");
    await openSettings(fresh.page, "en", "setNavData");
    await fresh.page.getByTestId("config-import").setInputFiles(target);
    await fresh.page.getByText(tr("en", "importConfirmTitle")).waitFor();
    expect(await fresh.page.evaluate(() => localStorage.getItem("vantry_custom_categories"))).toBeNull();
    await fresh.page.getByRole("button", { name: tr("en", "confirm"), exact: true }).click();
    await fresh.page.locator("[data-sidebar-item]", { hasText: "Clients" }).click();
    await fresh.page.locator("[data-selected]", { hasText: "Client kit" }).waitFor();
    // The category changes through the address, after the click: wait for the Design cards
    // themselves, not for any card (the Clients one is still shown at first).
    await fresh.page.locator("[data-sidebar-item]", { hasText: tr("en", "design") }).click();
    const cards = fresh.page.locator("[data-selected]");
    await cards.filter({ hasText: tr("en", "photoShort") }).waitFor();
    expect(await cards.allTextContents()).toEqual([
      expect.stringContaining(tr("en", "photoShort")),
      expect.stringContaining(tr("en", "graphics")),
    ]);
    await fresh.context.close();
  });

  it("an export that fails half-way on a full disk leaves the earlier file whole", async (test) => {
    const small = path.join(host.home, "small");
    fs.mkdirSync(small, { recursive: true });
    const mounted = spawnSync("mount", ["-t", "tmpfs", "-o", "size=64k", "tmpfs", small]);
    if (mounted.status !== 0) return test.skip(`no small file system can be mounted here (${String(mounted.stderr).trim() || "not root"})`);
    try {
      const target = path.join(small, "backup.vantryconfig");
      fs.writeFileSync(target, "the earlier backup");
      const chunk = Buffer.alloc(4096, 1);
      const filler = fs.openSync(path.join(small, "filler"), "w");
      try {
        for (;;) fs.writeSync(filler, chunk);
      } catch {
        /* the file system is full */
      } finally {
        fs.closeSync(filler);
      }
      const { page, context } = await open("en");
      await openSettings(page, "en", "setNavData");
      await settingsDialog(page).getByRole("button", { name: tr("en", "export") }).click();
      await answerDialog(host, target);
      await page.getByText(tr("en", "errorExport")).waitFor();
      expect(fs.readFileSync(target, "utf8")).toBe("the earlier backup");
      expect(fs.readdirSync(small).sort()).toEqual(["backup.vantryconfig", "filler"]);
      await context.close();
    } finally {
      spawnSync("umount", [small]);
    }
  });

  it("the desktop chooser lists configuration files only and hands the chosen one to the import", async () => {
    const { page, context } = await open("en");
    const chosen = path.join(host.home, "chosen.vantryconfig");
    fs.writeFileSync(chosen, JSON.stringify({ version: "2.6.0", categories: [], settings: {} }));
    await openSettings(page, "en", "setNavData");
    await settingsDialog(page).getByRole("button", { name: tr("en", "import") }).click();
    const asked = await until(
      () => control<{ id: number; title: string; directory: boolean; filters: { name: string; extensions: string[] }[] }[]>(host, "dialogs"),
      (list) => list.length > 0,
    );
    expect(asked[0]).toMatchObject({
      title: tr("en", "configImportTitle"),
      directory: false,
      filters: [{ name: tr("en", "configFileFilter"), extensions: ["vantryconfig", "json"] }],
    });
    await control(host, "dialog-answer", { id: asked[0].id, answer: chosen });
    await page.getByText(tr("en", "importConfirmTitle")).waitFor();
    await context.close();
  });

  it("a chosen file that cannot be read shows the import error", async () => {
    const { page, context } = await open("en");
    await openSettings(page, "en", "setNavData");
    await settingsDialog(page).getByRole("button", { name: tr("en", "import") }).click();
    await answerDialog(host, path.join(host.home, "gone.vantryconfig"));
    await page.getByText(tr("en", "errorImport")).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("vantry_category_order"))).toBeNull();
    await context.close();
  });

  it("refuses a file that is not a configuration, storing nothing", async () => {
    const { page, context } = await open("en");
    const bad = path.join(host.home, "bad.json");
    fs.writeFileSync(bad, JSON.stringify({ categories: [] }));
    await openSettings(page, "en", "setNavData");
    await page.getByTestId("config-import").setInputFiles(bad);
    await page.getByText(tr("en", "importError", { error: `Error: ${tr("en", "importInvalid")}` })).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("vantry_category_order"))).toBeNull();
    await context.close();
  });

  it("resets everything after the typed word", async () => {
    const { page, context } = await open("fr");
    await openSettings(page, "fr", "setNavData");
    const reset = settingsDialog(page).getByRole("button", { name: tr("fr", "resetApp") });
    await settingsDialog(page).getByLabel(tr("fr", "resetConfirmWord")).fill("reinitialise");
    expect(await reset.isDisabled()).toBe(true);
    await settingsDialog(page).getByLabel(tr("fr", "resetConfirmWord")).fill(" reinitialiser ");
    await reset.click();
    await page.waitForLoadState("load");
    await until(() => page.evaluate(() => location.hash), (h) => h !== "");
    const keys = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("vantry_") && !["vantry_language", "vantry_schema_version", "vantry_sidebar_order", "vantry_last_mode", "vantry_create_last_category", "vantry_create_last_preset"].includes(k) && !k.startsWith("vantry_backup_")));
    expect(keys).toEqual([]);
    // The first start begins again, with its language question.
    await page.getByRole("button", { name: /^Français/ }).waitFor();
    await context.close();
  });
});

// The updater's manifest on loopback: "no update" until the test offers one. It counts the
// manifest requests, so a test can tell when the window's checks have been answered.
async function manifestServer() {
  let offer = false;
  let asked = 0;
  const server = http.createServer((req, res) => {
    if (req.url === "/latest.json") asked += 1;
    if (req.url === "/latest.json" && offer) {
      const { port } = server.address() as AddressInfo;
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ version: "9.0.0", notes: "", platforms: { "linux-x86_64": { url: `http://127.0.0.1:${port}/vantry`, signature: "not signed" } } }));
    } else if (req.url === "/latest.json") {
      res.writeHead(204).end();
    } else res.writeHead(200).end("not a program");
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}/latest.json`, offer: () => (offer = true), asked: () => asked, close: () => server.close() };
}

describe("updates from the settings", () => {
  let updater: Awaited<ReturnType<typeof manifestServer>>;
  let tidyHost: Host;
  beforeAll(async () => {
    updater = await manifestServer();
    const home = makeHome();
    writeTree(path.join(home, "Downloads"), { "a.jpg": "A", "b.pdf": "B", "c.zip": "C" });
    const config = path.join(home, "updater.json");
    fs.writeFileSync(config, JSON.stringify({ endpoints: [updater.url], pubkey: "", allowLoopbackHttp: true }));
    tidyHost = await startHost({ home, args: ["--updater", config] });
  });
  afterAll(async () => {
    await tidyHost?.stop();
    updater?.close();
  });

  it("offers the manifest's version and installs nothing while the Tidy page moves files", async () => {
    const { page, context } = await open("en", tidyHost);
    updater.offer();
    await openTidy(page);
    await holdCommand(tidyHost, "move_files_safe", 1);
    await page.getByRole("button", { name: tr("en", "rgRun") }).click();
    await page.getByRole("dialog").getByRole("button", { name: tr("en", "cfRangerOk"), exact: true }).click();
    await waitHeld(tidyHost);

    // The gear waits for the run; the address opens the settings all the same.
    await page.evaluate(() => (location.hash = "#/settings"));
    await settingsDialog(page).getByRole("button", { name: tr("en", "updTitle") }).click();
    await settingsDialog(page).getByRole("button", { name: tr("en", "updCheck") }).click();
    await settingsDialog(page).getByText(tr("en", "updAvailable", { version: "9.0.0" })).waitFor();
    await settingsDialog(page).getByRole("button", { name: tr("en", "updInstall") }).click();
    await settingsDialog(page).getByText(tr("en", "updBusy")).waitFor();
    await page.screenshot({ path: artifact("settings-updates-busy-en.png") });

    // Once the run is over the install goes ahead, and an unsigned package is refused.
    await releaseCommand(tidyHost);
    const finished = () => page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]").filter((e: { inProgress?: boolean }) => !e.inProgress).length);
    expect(await until(finished, (n) => n === 1, PATIENCE)).toBe(1);
    await settingsDialog(page).getByRole("button", { name: tr("en", "updInstall") }).click();
    await settingsDialog(page).getByText(tr("en", "updFailed")).waitFor({ timeout: PATIENCE });
    expect(fs.readdirSync(path.join(tidyHost.home, "Downloads")).sort()).toEqual(["Archives", "Documents", "Images"]);

    // The silent check at start finds the version too. Its prompt and the auto-sort offer due
    // after the clean run never stack over the open settings, nor over each other: once the
    // settings close they come one at a time.
    await until(async () => updater.asked(), (n) => n >= 2, PATIENCE);
    await page.keyboard.press("Escape");
    const modals = page.locator("[role='dialog'][aria-modal='true']");
    const waiting = [
      page.getByRole("dialog", { name: tr("en", "updPromptTitle") }),
      page.getByRole("dialog", { name: tr("en", "asOfferTitle", { folder: tr("en", "rangerCategoryDownloads") }) }),
    ];
    await waiting[0].or(waiting[1]).waitFor();
    expect(await modals.count()).toBe(1);
    const [first, second] = (await waiting[0].count()) === 1 ? waiting : [waiting[1], waiting[0]];
    await page.keyboard.press("Escape");
    await first.waitFor({ state: "detached" });
    await second.waitFor();
    expect(await modals.count()).toBe(1);
    await context.close();
  });
});
