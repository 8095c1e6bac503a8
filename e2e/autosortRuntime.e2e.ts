// The auto-sort runtime in the main window and the notifier window, through the real core.
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { artifact, browser, collectEvents, frenchUserDirs, host, openWindow, pageInvoke, until, useHost, pauseClockSoon, PATIENCE } from "./harness";

useHost();

let context: BrowserContext;
let main: Page;
let notifier: Page;
let zone: string;
const LABEL = "Téléchargements";

async function control(pathName: string, body: unknown = {}): Promise<unknown> {
  const res = await fetch(`${host.origin}/__vantry/control/${pathName}`, {
    method: "POST",
    headers: { "X-Vantry-Token": host.token, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  return res.json();
}
async function trays(): Promise<{ id: string; menu: { id: string; text: string }[] }[]> {
  const res = await fetch(`${host.origin}/__vantry/control/trays`, { headers: { "X-Vantry-Token": host.token } });
  return (await res.json()) as never;
}

function entry(mode: "ask" | "auto") {
  return {
    dl: {
      categoryId: "dl",
      mode,
      path: zone,
      label: LABEL,
      preset: {
        id: "t",
        name: "Téléchargements",
        masterFolder: null,
        isDefault: false,
        isRecommended: false,
        rules: [{ id: "d", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }],
      },
    },
  };
}

/** Writes a file into the zone and waits until the native batch has reached the main window's runtime. */
async function dropAndSettle(name: string, content: string): Promise<string> {
  // The page's clock stands still from here, so the quiet delay counts from the report exactly.
  await pauseClockSoon(main);
  const p = path.join(zone, name);
  fs.writeFileSync(p, content);
  // Settling and the batch cut run on the native clock, in real time: wait for the batch itself.
  const reported = await until(
    () => main.evaluate((p) => (window as unknown as { __newFiles: { files: { path: string }[] }[] }).__newFiles.some((b) => b.files.some((f) => f.path === p)), p),
    (seen) => seen,
    60_000,
  );
  if (!reported) throw new Error(`the watcher never reported ${p}`);
  return p;
}

const card = () => notifier.getByTestId("notifier-card");

beforeAll(async () => {
  zone = path.join(host.home, "Téléchargements");  // the user's Downloads, as a French desktop names it
  frenchUserDirs(host.home);
  fs.mkdirSync(zone, { recursive: true });
  context = await browser.newContext({ viewport: { width: 1100, height: 760 } });
  ({ page: main } = await openWindow(host, context));
  await main.evaluate((config) => {
    localStorage.setItem("vantry_language", "fr");
    localStorage.setItem("vantry_theme", "light");
    localStorage.setItem("vantry_auto_sort", JSON.stringify(config));
  }, entry("ask"));
  await main.clock.install();
  await main.reload();
  // The watcher's batches, as they reach the main window.
  await collectEvents(main, "auto-sort:new-files", "__newFiles");
  // At least one folder is watched: the notifier window is made ahead of time.
  expect(await until(() => host.window("vantry-notifier"), (w) => w !== undefined, PATIENCE)).toBeDefined();
  notifier = await context.newPage();
  await notifier.setViewportSize({ width: 420, height: 240 });
  await notifier.goto((await host.window("vantry-notifier"))!.url);
});

afterAll(async () => {
  await context?.close();
});

describe("auto-sort runtime", () => {
  it("offers a dropped file 120 s later, sorts it on Organize and undoes it", async () => {
    const file = await dropAndSettle("facture.pdf", "%PDF facture");
    await main.clock.fastForward(119_000);
    // An absence check: nothing records that no card was sent before the quiet delay ended.
    await new Promise((r) => setTimeout(r, 500));
    expect(await card().count()).toBe(0);
    await main.clock.fastForward(1_000);
    await main.clock.resume();
    await card().getByText(`Nouveau fichier · ${LABEL}`).waitFor({ timeout: PATIENCE });
    await notifier.screenshot({ path: artifact("notifier-ask-fr-light.png"), omitBackground: true });
    // The card is drawn before its window is asked to show: wait for the host to have shown it.
    expect((await until(() => host.window("vantry-notifier"), (w) => w?.visible === true, PATIENCE))?.visible).toBe(true);
    expect((await host.window("main"))?.focused).toBe(true);

    await card().getByRole("button", { name: "Ranger" }).click();
    await card().getByText(`Fichier rangé · ${LABEL}`).waitFor({ timeout: PATIENCE });
    const placed = path.join(zone, "Documents", "facture.pdf");
    expect(fs.readFileSync(placed, "utf8")).toBe("%PDF facture");
    expect(fs.existsSync(file)).toBe(false);

    await card().getByRole("button", { name: "Annuler" }).click();
    await until(async () => fs.existsSync(file), (v) => v, PATIENCE);
    expect(fs.readFileSync(file, "utf8")).toBe("%PDF facture");
    // The folder the run made goes once the file is back: after it, not with it.
    expect(await until(async () => fs.existsSync(path.join(zone, "Documents")), (there) => !there, PATIENCE)).toBe(false);
    expect((await until(() => host.window("vantry-notifier"), (w) => w?.visible === false, PATIENCE))?.visible).toBe(false);
    // The file put back is not offered again.
    await dropAndSettle("unrelated.txt", "settles after the undo");
    await main.clock.fastForward(130_000);
    await main.clock.resume();
    await card().getByText(`Nouveau fichier · ${LABEL}`).waitFor({ timeout: PATIENCE });
    expect(await card().getByText("unrelated.txt").count()).toBe(1);
    expect(await card().getByText("facture.pdf").count()).toBe(0);
    await card().getByRole("button", { name: "Ignorer" }).click();
  });

  it("shows a done toast in English and dark for a folder in automatic mode", async () => {
    await main.evaluate((config) => {
      localStorage.setItem("vantry_language", "en");
      localStorage.setItem("vantry_theme", "dark");
      localStorage.setItem("vantry_auto_sort", JSON.stringify(config));
      window.dispatchEvent(new Event("vantry:auto-sort-config"));
    }, entry("auto"));
    await dropAndSettle("photo-contrat.pdf", "%PDF contrat");
    await main.clock.fastForward(120_000);
    await main.clock.resume();
    await card().getByText(`File organized · ${LABEL}`).waitFor({ timeout: PATIENCE });
    expect(await notifier.evaluate(() => document.documentElement.classList.contains("dark"))).toBe(true);
    await notifier.screenshot({ path: artifact("notifier-done-en-dark.png"), omitBackground: true });
    expect(fs.existsSync(path.join(zone, "Documents", "photo-contrat.pdf"))).toBe(true);
    await card().getByRole("button", { name: "Undo" }).click();
    await until(async () => fs.existsSync(path.join(zone, "photo-contrat.pdf")), (v) => v, PATIENCE);
  });

  it("explains closing once, then hides the window; the tray pauses the watcher", async () => {
    await main.evaluate(() => localStorage.setItem("vantry_language", "fr"));
    await control("close", { label: "main" });
    await main.getByText("Vantry reste actif en arrière-plan").waitFor({ timeout: PATIENCE });
    expect((await host.window("main"))?.visible).toBe(true);
    await main.getByRole("button", { name: "Compris" }).click();
    expect(await until(async () => (await host.window("main"))?.visible, (v) => v === false, PATIENCE)).toBe(false);
    expect(await main.evaluate(() => localStorage.getItem("vantry_close_to_tray_ack"))).toBe("1");

    const [tray] = await trays();
    const pause = tray.menu.find((m) => m.id === "vantry-pause")!;
    await control("tray-click", { tray: tray.id, item: pause.id });
    expect(await until(() => pageInvoke(main, "auto_watch_status"), (s) => (s.ok as { paused: boolean })?.paused === true, PATIENCE)).toMatchObject({
      ok: { paused: true },
    });
    const relabelled = await until(trays, (t) => t[0]?.menu.some((m) => m.id === "vantry-pause" && m.text !== pause.text), PATIENCE);
    expect(relabelled[0].menu.find((m) => m.id === "vantry-pause")?.text).toBe("Reprendre le rangement automatique");
  });
});
