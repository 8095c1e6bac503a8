// Folder watching, scanning and hashing through the real core and the pages' channel.
import { describe, expect, it } from "vitest";
import fs from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { browser, collectEvents, host, openWindow, pageInvoke, tempDir, until, useHost, PATIENCE } from "./harness";

useHost();

// Collects the batch events that reach this page.
const collectBatches = (page: Page) => collectEvents(page, "auto-sort:new-files", "__batches");

describe("auto-sort watcher", () => {
  it("reports a file written into a watched folder as one batch", async () => {
    const zone = tempDir("vantry-zone-");
    fs.writeFileSync(path.join(zone, "already.txt"), "here before");
    const context = await browser.newContext();
    const { page } = await openWindow(host, context);
    await collectBatches(page);

    expect(await pageInvoke(page, "auto_watch_set", { zones: [zone, path.join(zone, "missing")] })).toEqual({ ok: [zone] });
    expect(await pageInvoke(page, "auto_watch_status")).toEqual({ ok: { zones: [zone], paused: false, unsettled: {}, unsettledPaths: {} } });
    fs.writeFileSync(path.join(zone, "invoice.pdf"), "%PDF-1.7 content");

    const batches = await until(
      () => page.evaluate(() => (window as unknown as { __batches: unknown[] }).__batches.slice()),
      (b) => b.length > 0,
      10_000,
    );
    // Each file with when the watcher first saw it.
    expect(batches).toEqual([{ zone, files: [{ path: path.join(zone, "invoice.pdf"), name: "invoice.pdf", size: 16, seenAt: expect.any(Number) }] }]);
    expect(await pageInvoke(page, "auto_watch_set", { zones: [] })).toEqual({ ok: [] });
    await context.close();
    fs.rmSync(zone, { recursive: true, force: true });
  });
});

describe("auto-sort watcher and letter case", () => {
  it("reports files whose names differ from known ones by letter case alone", async () => {
    const zone = tempDir("vantry-zone-");
    const context = await browser.newContext();
    try {
      fs.writeFileSync(path.join(zone, "b-6.pdf"), "here before");
      fs.writeFileSync(path.join(zone, "facture.pdf"), "here before, then removed");
      const { page } = await openWindow(host, context);
      await collectBatches(page);
      expect(await pageInvoke(page, "auto_watch_set", { zones: [zone] })).toEqual({ ok: [zone] });
      fs.rmSync(path.join(zone, "facture.pdf"));
      for (const name of ["B-6.PDF", "FACTURE.PDF", "c.pdf", "C.pdf"]) fs.writeFileSync(path.join(zone, name), `%PDF ${name}`);

      const names = () =>
        page.evaluate(() =>
          (window as unknown as { __batches: { files: { name: string }[] }[] }).__batches.flatMap((b) => b.files.map((f) => f.name)).sort(),
        );
      expect(await until(names, (n) => n.length >= 4, PATIENCE)).toEqual(["B-6.PDF", "C.pdf", "FACTURE.PDF", "c.pdf"]);
      expect(await pageInvoke(page, "auto_watch_set", { zones: [] })).toEqual({ ok: [] });
    } finally {
      await context.close();
      fs.rmSync(zone, { recursive: true, force: true });
    }
  });
});

describe("scans and hashes", () => {
  it("answers the four asynchronous commands", async () => {
    const dir = tempDir("vantry-scan-");
    fs.writeFileSync(path.join(dir, "a.txt"), "abc");
    fs.mkdirSync(path.join(dir, "node_modules"));
    fs.writeFileSync(path.join(dir, "node_modules", "x.js"), "");
    fs.writeFileSync(path.join(dir, "Thumbs.db"), "");
    fs.writeFileSync(path.join(dir, ".hidden"), "Thumbs.db\n");
    const context = await browser.newContext();
    const { page } = await openWindow(host, context);

    const inv = await pageInvoke(page, "scan_directory_inventory", { path: dir });
    const entries = (inv.ok as { entries: { name: string }[]; total_elements: number }).entries;
    expect(entries.map((e) => e.name).sort()).toEqual(["a.txt", "node_modules"]);
    expect(await pageInvoke(page, "scan_directory_inventory", { path: path.join(dir, "nope") })).toEqual({
      err: `Le chemin n'existe pas: ${path.join(dir, "nope")}`,
    });
    expect(await pageInvoke(page, "hidden_names", { path: dir })).toEqual({ ok: ["thumbs.db"] });
    expect(await pageInvoke(page, "folder_format_counts", { paths: [dir] })).toEqual({ ok: [{ txt: 1 }] });
    expect(await pageInvoke(page, "hash_files", { paths: [path.join(dir, "a.txt"), dir] })).toEqual({
      ok: ["ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", null],
    });
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });
});
