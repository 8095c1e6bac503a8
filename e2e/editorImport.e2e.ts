// The template editor's folder import through the real core: the folder picker, a second
// import, a file instead of a folder, drops delivered by the test host inside and outside the
// zone, and a folder of 6,000 files.
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { artifact, browser, control, enterUntilShown, host, openWindow, useHost } from "./harness";
import { answerDialog, makeHome, openTidy, writeTree } from "./tidyKit";

let home: string;

useHost(() => {
  home = makeHome();
  writeTree(path.join(home, "Modèle"), { "01 - Photos/a.jpg": "x", "01 - Photos/b.png": "x", "Factures/f.pdf": "x", "Factures/g.xlsx": "x", "Divers": null });
  writeTree(home, { "note.txt": "x" });
  writeTree(path.join(home, "Big"), Object.fromEntries(Array.from({ length: 6000 }, (_, i) => [`Sub${i % 3}/f${i}.txt`, "x"])));
  return { home };
});

/** Files dragged from another program; answers whether a page listened. */
const drag = (type: string, paths: string[], x: number, y: number) => control<boolean>(host, "drag", { label: "main", type, paths, x, y });

async function openEditor(): Promise<Page> {
  const context = await browser.newContext({ locale: "en-US", deviceScaleFactor: 1 });
  const { page } = await openWindow(host, context);
  await openTidy(page);
  await page.getByRole("button", { name: "New template" }).click();
  return page;
}

const status = (page: Page) => page.getByTestId("import-status").textContent();

describe("folder import", () => {
  it("from the picker; a second time adds nothing; a file is refused", async () => {
    const page = await openEditor();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "Use a folder" }).click();
    await answerDialog(host, path.join(home, "Modèle"));
    await page.getByTestId("import-status").waitFor();
    expect(await status(page)).toBe("3 folders taken from “Modèle”. Check the file type of each one.");
    expect(await dialog.locator("[data-rule-id] span.truncate").allTextContents()).toEqual(["01 - Photos", "Divers", "Factures"]);
    await page.screenshot({ path: artifact("tidy-editor-import-en.png") });
    await dialog.getByRole("button", { name: "Use a folder" }).click();
    await answerDialog(host, path.join(home, "Modèle"));
    await page.getByText("These folders are already in the template.").waitFor();
    await dialog.getByRole("button", { name: "Use a folder" }).click();
    await answerDialog(host, path.join(home, "note.txt"));
    await page.getByText("Drop a folder, not a file.").waitFor();
    await page.context().close();
  });

  it("a drop on the zone imports; one outside it does not", async () => {
    const page = await openEditor();
    const zone = await page.getByTestId("drop-zone").boundingBox();
    const inside = { x: zone!.x + 20, y: zone!.y + 20 };
    await enterUntilShown(() => drag("enter", [path.join(home, "Modèle")], inside.x, inside.y), page.locator('[data-drop="zone"]'));
    await drag("drop", [path.join(home, "Modèle")], 5, 5);
    await page.locator('[data-drop="none"]').waitFor();
    expect(await page.getByTestId("import-status").count()).toBe(0);
    await drag("enter", [path.join(home, "Modèle")], 5, 5);
    await page.locator('[data-drop="window"]').waitFor();
    await drag("drop", [path.join(home, "Modèle")], inside.x, inside.y);
    await page.getByTestId("import-status").waitFor();
    expect(await status(page)).toContain("3 folders taken");
    await page.context().close();
  });

  it("a folder of 6,000 files is read whole", async () => {
    const page = await openEditor();
    await page.getByRole("dialog").getByRole("button", { name: "Use a folder" }).click();
    await answerDialog(host, path.join(home, "Big"));
    await page.getByTestId("import-status").waitFor({ timeout: 120_000 });
    expect(await status(page)).toBe("3 folders taken from “Big”. Check the file type of each one.");
    await page.context().close();
  });
});

