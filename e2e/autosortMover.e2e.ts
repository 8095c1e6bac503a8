// The auto-sort mover and its undo on real folders, through the real core.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { browser, frenchUserDirs, host, openWindow, pageInvoke, until, useHost, PATIENCE } from "./harness";
import { loadModule } from "./bundle";

useHost();

type Api = typeof import("./entries/autosort");
declare global {
  interface Window {
    VantryAutoSort: Api;
    __batches: unknown[];
  }
}

let page: Page;
let zone: string;
const manifest = new Map<string, string>(); // content digest → fixture name

const digest = (p: string) => crypto.createHash("sha256").update(fs.readFileSync(p)).digest("hex");
function fixture(rel: string, content = `${rel} ${crypto.randomUUID()}`): string {
  const p = path.join(zone, rel);
  fs.mkdirSync(path.dirname(p), { recursive: true });
  fs.writeFileSync(p, content);
  manifest.set(digest(p), rel);
  return p;
}
function allFiles(dir: string): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? allFiles(path.join(dir, e.name)) : [path.join(dir, e.name)]));
}

const entryFor = (over: Record<string, unknown> = {}) => ({
  categoryId: "dl",
  mode: "auto",
  path: zone,
  label: "Téléchargements",
  preset: {
    id: "t",
    name: { fr: "Rangement", en: "Sorting" },
    masterFolder: null,
    isDefault: false,
    isRecommended: false,
    rules: [{ id: "d", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }],
    ...over,
  },
});
const move = (source: string, targetDir: string, extra: Record<string, unknown> = {}) => ({
  source,
  fileName: path.basename(source),
  targetDir,
  folderLabel: path.basename(targetDir),
  ...extra,
});

async function apply(moves: unknown[], entry = entryFor()) {
  return page.evaluate(([m, e]) => window.VantryAutoSort.applyAutoSortMoves(m as never, e as never).then((r) => (r ? { ...r, timestamp: String(r.timestamp) } : null)), [moves, entry] as const);
}
const undo = (id: string) => page.evaluate((i) => window.VantryAutoSort.undoAutoSortRun(i), id);

beforeAll(async () => {
  zone = path.join(host.home, "Téléchargements");  // the user's Downloads, as a French desktop names it
  frenchUserDirs(host.home);
  fs.mkdirSync(zone, { recursive: true });
  const context = await browser.newContext({ bypassCSP: true });
  ({ page } = await openWindow(host, context));
  await loadModule(page, "e2e/entries/autosort.ts", "VantryAutoSort");
  await page.evaluate(() => {
    window.VantryAutoSort.changeLanguage("fr");
    const heard: string[] = [];
    (window as unknown as { __history: string[] }).__history = heard;
    window.addEventListener("vantry:ranger-history-changed", () => heard.push("changed"));
  });
});

afterAll(() => {
  // Every fixture file exists exactly once, byte for byte, wherever it ended up.
  const seen = allFiles(host.home).map(digest).filter((d) => manifest.has(d));
  expect(seen.sort()).toEqual([...manifest.keys()].sort());
});

describe("auto-sort mover", () => {
  it.each([
    ["fr", "Rangement · automatique"],
    ["en", "Sorting · automatic"],
  ])("(%s) numbers a second report.pdf, logs the vanished source, records the run once, written as it goes", async (language, presetName) => {
    const a = fixture(`${language}/report.pdf`);
    const b = fixture(`${language}/inner/report.pdf`);
    const gone = fixture(`${language}/gone.pdf`, "to delete");
    manifest.delete(digest(gone));
    fs.rmSync(gone);
    const target = path.join(zone, language, "Rangé", "Documents");
    await page.evaluate((l) => {
      window.VantryAutoSort.changeLanguage(l as "fr" | "en");
      (window as unknown as { __history: string[] }).__history.length = 0;
    }, language);

    const run = await apply([move(a, target), move(gone, target), move(b, target)]);
    expect(run).toMatchObject({
      categoryName: "Téléchargements",
      presetName,
      filesCount: 2,
      canUndo: true,
      files: [
        { source: a, destination: path.join(target, "report.pdf"), fileName: "report.pdf" },
        { source: b, destination: path.join(target, "report (1).pdf"), fileName: "report.pdf" },
      ],
      createdDirs: expect.arrayContaining([target, path.dirname(target)]),
    });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("vantry_ranger_actions")!));
    expect(stored.filter((e: { id: string }) => e.id === run!.id)).toHaveLength(1);
    expect(stored[0]).toMatchObject({ id: run!.id, presetName, filesCount: 2 });
    expect(stored[0].inProgress).toBeUndefined();
    expect(await page.evaluate(() => (window as unknown as { __history: string[] }).__history.length)).toBeGreaterThan(0);
    await page.evaluate(() => window.VantryAutoSort.changeLanguage("fr"));
  });

  it("writes library records only for the moves with facts, and undo renames them back", async () => {
    const a = fixture("lib/facture.pdf");
    const b = fixture("lib/photo.pdf");
    const target = path.join(zone, "lib", "Documents");
    const run = await apply([move(a, target, { facts: { typeId: "invoice", issuer: "EDF", date: "2024-03-01" } }), move(b, target)]);
    const docs = () => page.evaluate(() => window.VantryAutoSort.loadLibrary().docs.map((d) => [d.path, d.source, d.facts.typeId]));
    expect(await docs()).toEqual([[path.join(target, "facture.pdf"), zone, "invoice"]]);
    expect(await undo(run!.id)).toBe(true);
    expect(await docs()).toEqual([[a, zone, "invoice"]]);
  });

  it("undoes into a taken name with (1) and removes only the empty folders it created, deepest first", async () => {
    const a = fixture("u/scan.pdf");
    const target = path.join(zone, "u", "Classés", "2024", "03");
    const run = await apply([move(a, target)]);
    const taken = fixture("u/scan.pdf", "a new scan.pdf the user saved meanwhile");
    const userFile = fixture("u/Classés/2024/note.txt");
    expect(await undo(run!.id)).toBe(true);
    expect(fs.existsSync(path.join(zone, "u", "scan (1).pdf"))).toBe(true);
    expect(fs.readFileSync(taken, "utf8")).toBe("a new scan.pdf the user saved meanwhile");
    expect(fs.existsSync(target)).toBe(false);
    expect(fs.existsSync(userFile)).toBe(true);
    const stored = await page.evaluate((id) => JSON.parse(localStorage.getItem("vantry_ranger_actions")!).find((e: { id: string }) => e.id === id), run!.id);
    expect(stored.canUndo).toBe(false);
  });

  it("is not reported by the real watcher when undo puts files back into a watched zone", async () => {
    const watched = path.join(zone, "watched");
    fs.mkdirSync(watched);
    const a = fixture("watched/contrat.pdf");
    const b = fixture("watched/devis.pdf");
    const run = await apply([move(a, path.join(watched, "Documents")), move(b, path.join(watched, "Documents"))]);
    await page.evaluate(async () => {
      const w = sessionStorage.getItem("vantry-window") ?? "";
      window.__batches = [];
      const source = new EventSource(`/__vantry/events?w=${encodeURIComponent(w)}`);
      source.onmessage = (m) => {
        const e = JSON.parse(m.data) as { event: string; payload: unknown };
        if (e.event === "auto-sort:new-files") window.__batches.push(e.payload);
      };
      await new Promise((resolve) => (source.onopen = resolve));
    });
    expect((await pageInvoke(page, "plugin:event|listen", { event: "auto-sort:new-files" })).err).toBeUndefined();
    expect(await pageInvoke(page, "auto_watch_set", { zones: [watched] })).toEqual({ ok: [watched] });

    expect(await undo(run!.id)).toBe(true);
    const control = fixture("watched/nouveau.pdf");
    const batches = await until(() => page.evaluate(() => window.__batches.slice()), (b) => b.length > 0, PATIENCE);
    // Only the file the user dropped is news; the two put back are not.
    expect(batches).toEqual([{ zone: watched, files: [expect.objectContaining({ path: control })] }]);
    // An absence check: the files put back would have been reported with the dropped one or soon after.
    await new Promise((r) => setTimeout(r, 2500));
    expect(await page.evaluate(() => window.__batches.length)).toBe(1);
    expect(await pageInvoke(page, "auto_watch_set", { zones: [] })).toEqual({ ok: [] });
  });

  it("undoes a run from memory when storage refused to record it", async () => {
    const a = fixture("full/avis.pdf");
    const target = path.join(zone, "full", "Documents");
    const result = await page.evaluate(async ([source, dir]) => {
      const notices: string[] = [];
      window.addEventListener("vantry:storage-error", () => notices.push("full"));
      const original = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === "vantry_ranger_actions") throw new DOMException("quota", "QuotaExceededError");
        return original.call(this, key, value);
      };
      const before = localStorage.getItem("vantry_ranger_actions");
      const api = window.VantryAutoSort;
      const entry = {
        categoryId: "dl",
        mode: "auto",
        path: dir,
        label: "x",
        preset: { id: "t", name: "T", masterFolder: null, isDefault: false, isRecommended: false, rules: [] },
      };
      const run = await api.applyAutoSortMoves([{ source, fileName: "avis.pdf", targetDir: dir, folderLabel: "Documents" }], entry as never);
      const unchanged = localStorage.getItem("vantry_ranger_actions") === before;
      const undone = await api.undoAutoSortRun(run!.id);
      Storage.prototype.setItem = original;
      return { unchanged, undone, notices: notices.length };
    }, [a, target] as const);
    expect(result).toEqual({ unchanged: true, undone: true, notices: 1 });
    expect(fs.existsSync(a)).toBe(true);
  });
});
