// The rule run's hard cases through the real core on real files: a stop in the middle of a
// long run, a host killed in the middle and started again, hostile names, a file appearing at a
// planned target, and undo after the user changed things.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { artifact, launchBrowser, openWindow, restartable, until, type Host } from "./harness";
import { holdCommand, makeHome, manifest, openTidy, releaseCommand, storedHistory, useTidyHost, waitHeld, writeTree } from "./tidyKit";

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

/**
 * A user who has already answered the auto-sort offer: it opens a little after a clean run, and on
 * a loaded machine it would come up over the dialog a test is about to click in.
 */
async function offeredContext(): Promise<BrowserContext> {
  const context = await browser.newContext({ locale: "en-US" });
  await context.addInitScript(() => localStorage.setItem("vantry_auto_sort_offered", "true"));
  return context;
}

async function run(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Start organizing" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Organize", exact: true }).click();
}

describe("stop in the middle", () => {
  const tidy = useTidyHost();

  // Hundreds of moves before the stop and 3,000 checks after it: minutes on a loaded machine.
  it("puts all 3,000 files back byte for byte and leaves no folder it made", { timeout: 420_000 }, async () => {
    const dl = path.join(tidy.home, "Downloads");
    const exts = ["jpg", "pdf", "zip", "mp3", "txt", "bin"];
    writeTree(dl, Object.fromEntries(Array.from({ length: 3000 }, (_, i) => [`f${i}.${exts[i % exts.length]}`, `content ${i}`])));
    const before = manifest(dl);
    const context = await offeredContext();
    const { page, errors } = await openWindow(tidy.host, context);
    await openTidy(page);
    // Moves go 50 to a call: the tenth call holds the 451st to 500th.
    await holdCommand(tidy.host, "move_files_safe", 10);
    await run(page);
    await waitHeld(tidy.host);
    const button = page.locator('[data-spotlight="ranger-run"]');
    await button.hover();
    await page.getByText("Stop and put everything back").waitFor();
    await page.screenshot({ path: artifact("tidy-run-stop-en.png") });
    // A stop is taken only a second into the run: press until the page says it is stopping.
    const stopping = page.getByText("Stopping…");
    const taken = await until(
      async () => {
        await button.click();
        return stopping.waitFor({ timeout: 1000 }).then(() => true, () => false);
      },
      (ok) => ok,
      60_000,
    );
    expect(taken).toBe(true);
    await releaseCommand(tidy.host);
    await page.getByText("Undo complete").waitFor({ timeout: 240_000 });
    expect(manifest(dl)).toEqual(before);
    const history = await page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]"));
    expect(history).toHaveLength(1);
    expect(history[0].canUndo).toBe(false);
    expect(errors).toEqual([]);
    await context.close();
  });
});

describe("a kill in the middle", () => {
  it("leaves an entry that shows as interrupted after a restart and whose undo brings every file back", { timeout: 420_000 }, async () => {
    const home = makeHome();
    const dl = path.join(home, "Downloads");
    writeTree(dl, Object.fromEntries(Array.from({ length: 200 }, (_, i) => [`f${i}.${i % 2 ? "jpg" : "pdf"}`, `content ${i}`])));
    const before = manifest(dl);
    const program = restartable(home, { locale: "en-US" });
    const start = program.start;
    const open = async (host: Host): Promise<{ context: BrowserContext; page: Page }> => {
      const opened = await program.open(host);
      await openTidy(opened.page);
      return opened;
    };

    let host = await start();
    let { context, page } = await open(host);
    // Moves go 50 to a call: the third call holds the 101st to 150th.
    await holdCommand(host, "move_files_safe", 3);
    await run(page);
    await waitHeld(host);
    // The entry as the recorder wrote it before the kill: the two calls answered, the held one as sent.
    const recorded = await until(() => storedHistory(page), (h) => h[0]?.files.length === 100 && h[0].unconfirmed?.length === 50, 30_000);
    expect(recorded[0].inProgress).toBe(true);
    await context.close();
    host.process.kill("SIGKILL");
    await host.exited;

    // Every file exists exactly once, whole, at its source or in a rule folder.
    const moved = manifest(dl);
    const byContent = new Map<string, string[]>();
    for (const [rel, hash] of Object.entries(moved)) if (hash !== "dir") byContent.set(hash, [...(byContent.get(hash) ?? []), rel]);
    for (const [rel, hash] of Object.entries(before)) expect(byContent.get(hash), rel).toHaveLength(1);

    host = await start();
    ({ context, page } = await open(host));
    await page.getByRole("button", { name: /Action history/ }).click();
    await page.getByText("interrupted").waitFor();
    await page.screenshot({ path: artifact("tidy-history-interrupted-en.png") });
    await page.getByRole("button", { name: "Undo this" }).click();
    await page.getByRole("button", { name: "Undo organization" }).click();
    await page.getByText(/Undo complete|could not be put back|no longer where/).first().waitFor({ timeout: 240_000 });
    // What the last write recorded went back; anything moved after it sits whole in a rule folder.
    const after = manifest(dl);
    const back = Object.keys(before).filter((rel) => after[rel] === before[rel]).length;
    expect(back).toBeGreaterThanOrEqual(Object.keys(before).length - 120);
    for (const [rel, hash] of Object.entries(before)) {
      const places = Object.entries(after).filter(([, h]) => h === hash);
      expect(places, rel).toHaveLength(1);
    }
    await context.close();
    await host.stop();
  });
});

describe("a kill before the first move", () => {
  it("leaves neither an entry with nothing to undo nor the folders the run made", { timeout: 420_000 }, async () => {
    const home = makeHome();
    const dl = path.join(home, "Downloads");
    writeTree(dl, { "a.pdf": "A", "b.jpg": "B" });
    const before = manifest(dl);
    const program = restartable(home, { locale: "en-US" });
    let host = await program.start();
    let { context, page } = await program.open(host);
    await openTidy(page);
    await holdCommand(host, "move_files_safe", 1);
    await run(page);
    await waitHeld(host);
    const recorded = await until(
      () => page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]")[0] as { files: unknown[]; createdDirs: string[] } | undefined),
      (e) => (e?.createdDirs.length ?? 0) > 0,
      30_000,
    );
    expect(recorded?.files).toEqual([]);
    await context.close();
    host.process.kill("SIGKILL");
    await host.exited;
    expect(fs.existsSync(recorded!.createdDirs[0])).toBe(true);

    host = await program.start();
    ({ context, page } = await program.open(host));
    await openTidy(page);
    // At the start the cut run's empty folders go, and its entry with them.
    expect(await until(async () => recorded!.createdDirs.some((d) => fs.existsSync(d)), (left) => !left, 60_000)).toBe(false);
    expect(await until(() => page.evaluate(() => localStorage.getItem("vantry_ranger_actions")), (h) => h === "[]", 30_000)).toBe("[]");
    expect(manifest(dl)).toEqual(before);
    await page.getByRole("button", { name: /Action history/ }).click();
    await page.getByText("No actions yet").waitFor();
    expect(await page.getByRole("button", { name: "Undo this" }).count()).toBe(0);
    await context.close();
    await host.stop();
  });
});

describe("hostile names, intruders and changes before undo", () => {
  const tidy = useTidyHost();

  it("moves or counts every hostile name; links' targets and the pipe stay untouched", async () => {
    const dl = path.join(tidy.home, "Downloads");
    const outside = path.join(tidy.home, "outside");
    writeTree(outside, { "target.pdf": "T", "dir/x.jpg": "X" });
    writeTree(dl, { "back\\slash.pdf": "1", "line\nbreak.jpg": "2", "émoji 😀.zip": "3", [`${"n".repeat(250)}.txt`]: "4", "~$lock.docx": "5", "Thumbs.db": "6" });
    fs.symlinkSync(path.join(outside, "target.pdf"), path.join(dl, "link.pdf"));
    fs.symlinkSync(path.join(outside, "dir"), path.join(dl, "linkdir"));
    fs.symlinkSync(path.join(outside, "nowhere"), path.join(dl, "dangling.pdf"));
    spawnSync("mkfifo", [path.join(dl, "pipe")]);
    const outsideBefore = manifest(outside);
    const context = await offeredContext();
    const { page } = await openWindow(tidy.host, context);
    await openTidy(page);
    await run(page);
    await page.getByText(/organized/).first().waitFor();
    const after = manifest(dl);
    expect(after["Documents/back\\slash.pdf"]).toBeDefined();
    expect(after["Images/line\nbreak.jpg"]).toBeDefined();
    expect(after["Archives/émoji 😀.zip"]).toBeDefined();
    expect(after["~$lock.docx"]).toBeDefined();
    expect(after["Thumbs.db"]).toBeDefined();
    expect(after.pipe).toBe("special");
    expect(after["dangling.pdf"]).toMatch(/^link:/);
    expect(manifest(outside)).toEqual(outsideBefore);
    await context.close();
  });

  it("a file appearing at a planned target: the intruder untouched, the file under the next free name", async () => {
    const dl = path.join(tidy.home, "Downloads");
    fs.rmSync(dl, { recursive: true, force: true });
    // The images rule goes first, so the first move is a.jpg into Images.
    writeTree(dl, { "a.jpg": "A", "c.pdf": "C" });
    const context = await offeredContext();
    const { page } = await openWindow(tidy.host, context);
    await openTidy(page);
    await holdCommand(tidy.host, "move_files_safe", 1);
    await run(page);
    await waitHeld(tidy.host);
    fs.writeFileSync(path.join(dl, "Images", "a.jpg"), "INTRUDER");
    await releaseCommand(tidy.host);
    await page.getByText("2 file(s) organized successfully.").waitFor();
    expect(Object.keys(manifest(dl)).sort()).toEqual(["Documents", "Documents/c.pdf", "Images", "Images/a (1).jpg", "Images/a.jpg"]);
    expect(fs.readFileSync(path.join(dl, "Images", "a.jpg"), "utf8")).toBe("INTRUDER");
    expect(fs.readFileSync(path.join(dl, "Images", "a (1).jpg"), "utf8")).toBe("A");
    await context.close();
  });

  it("undo after changes: the rest goes back, the user's file keeps its folder, one is reported", async () => {
    const dl = path.join(tidy.home, "Downloads");
    fs.rmSync(dl, { recursive: true, force: true });
    writeTree(dl, { "a.jpg": "A", "b.jpg": "B", "c.pdf": "C" });
    const context = await offeredContext();
    const { page } = await openWindow(tidy.host, context);
    await openTidy(page);
    await run(page);
    await page.getByText("3 file(s) organized successfully.").waitFor();
    fs.writeFileSync(path.join(dl, "Images", "mine.txt"), "MINE");
    fs.renameSync(path.join(dl, "Documents", "c.pdf"), path.join(tidy.home, "c-elsewhere.pdf"));
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByRole("button", { name: "Undo organization" }).click();
    // The file moved away is said to be gone and left out: undo no longer offers anything for it.
    const said = page.getByText("One file was no longer where the organizing had put it (moved or deleted in the meantime): it is left out of the undo.");
    await said.waitFor();
    expect(await page.getByText("remains available", { exact: false }).count()).toBe(0);
    expect(Object.keys(manifest(dl)).sort()).toEqual(["Images", "Images/mine.txt", "a.jpg", "b.jpg"]);
    await context.close();
  });
});
