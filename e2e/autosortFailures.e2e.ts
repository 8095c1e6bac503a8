// Auto-sort moves that fail, through the real watcher and core, on small volumes of their own: a
// full destination, a read-only rule folder, a zone too full to make the rule folder. The user is
// told with the cause, the files stay and are moved once the cause is gone, at a retry or at the
// next start. And the catch-up mark comes from when the watcher first saw a file, never from the
// file's own times. Mounting needs root (the tests run as root in CI).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it, vi } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import { collectEvents, entriesOf, pageInvoke, restartable, tempDir, until, type Host } from "./harness";
import { holdCommand, releaseCommand, waitHeld } from "./tidyKit";

vi.setConfig({ testTimeout: 600_000 });

const LABEL = "Téléchargements";
const sh = (cmd: string, args: string[]) => execFileSync(cmd, args, { stdio: "ignore" });

/** A volume of its own under `dir`, unmounted by `release`; null when mounting is refused. */
function mountAt(dir: string, args: string[]): (() => void) | null {
  fs.mkdirSync(dir, { recursive: true });
  try {
    sh("mount", [...args, dir]);
  } catch {
    return null;
  }
  return () => sh("umount", ["-l", dir]);
}

const canMount = (() => {
  const probe = tempDir("vantry-mount-probe-");
  const release = mountAt(probe, ["-t", "tmpfs", "-o", "size=1m", "vantry-probe"]);
  release?.();
  return release !== null;
})();

/** Takes every free block and inode of the volume holding `dir`, in files under `dir`. */
function fill(dir: string): void {
  fs.mkdirSync(dir, { recursive: true });
  const fd = fs.openSync(path.join(dir, "blocks"), "w");
  for (const size of [1 << 16, 1 << 10, 1]) {
    const chunk = Buffer.alloc(size, 0x5a);
    try {
      for (;;) fs.writeSync(fd, chunk);
    } catch {
      /* full at this size: a smaller one next */
    }
  }
  fs.closeSync(fd);
  try {
    for (let i = 0; ; i++) fs.writeFileSync(path.join(dir, `inode-${i}`), "");
  } catch {
    /* no inode left */
  }
}

function entry(zone: string, over: Record<string, unknown> = {}) {
  const rules = [{ id: "d", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }];
  return { categoryId: "dl", mode: "auto", path: zone, label: LABEL, preset: { id: "t", name: "Tri", masterFolder: null, isDefault: false, isRecommended: false, rules, ...over } };
}

interface Session {
  host: Host;
  context: BrowserContext;
  page: Page;
  notifier: Page;
}

/** The host and the main window with its clock installed, watching the zone. */
async function open(kit: ReturnType<typeof restartable>, zone: string, config?: unknown): Promise<Session> {
  const host = await kit.start();
  const { context, page } = await kit.open(host);
  if (config) {
    await page.evaluate((c) => {
      localStorage.setItem("vantry_language", "fr");
      localStorage.setItem("vantry_close_to_tray_ack", "1");
      localStorage.setItem("vantry_auto_sort_offered", "true");
      localStorage.setItem("vantry_auto_sort", JSON.stringify({ dl: c }));
    }, config);
  }
  await page.clock.install();
  await page.reload();
  await until(() => pageInvoke(page, "auto_watch_status"), (s) => (s.ok as { zones: string[] } | undefined)?.zones.includes(zone) === true);
  await collectEvents(page, "auto-sort:new-files", "__newFiles");
  const notifierWindow = await until(() => host.window("vantry-notifier"), (w) => w !== undefined);
  const notifier = await context.newPage();
  await notifier.goto(notifierWindow!.url);
  return { host, context, page, notifier };
}

async function close(s: Session): Promise<void> {
  await s.context.close();
  await s.host.stop();
}

/** Writes the files and waits until the watcher's batch has reached the page; answers when each was seen. */
async function arrive(s: Session, zone: string, files: Record<string, number | null>): Promise<Record<string, number>> {
  for (const [name, time] of Object.entries(files)) {
    const p = path.join(zone, name);
    fs.writeFileSync(p, `%PDF ${name}`);
    if (time !== null) fs.utimesSync(p, new Date(time), new Date(time));
  }
  const seen = () =>
    s.page.evaluate(() => (window as unknown as { __newFiles: { files: { path: string; seenAt: number }[] }[] }).__newFiles.flatMap((b) => b.files));
  const reported = await until(seen, (all) => Object.keys(files).every((n) => all.some((f) => f.path === path.join(zone, n))), 60_000);
  return Object.fromEntries(reported.map((f) => [path.basename(f.path), f.seenAt]));
}

const stored = <T>(page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key) as Promise<T>;
const history = (page: Page) => stored<{ filesCount: number; canUndo: boolean; failed?: { count: number; error: string } }[] | null>(page, "vantry_ranger_actions").then((h) => h ?? []);
const names = (dir: string) => entriesOf(dir).map((e) => e.name).filter((n) => n.endsWith(".pdf")).sort();

interface Cause {
  name: string;
  /** Sets the volumes up; answers the template's changes, where the sorted files land, the block and its lifting. */
  arrange(home: string, zone: string): { over?: Record<string, unknown>; sorted: string; block(): void; unblock(): void; release(): void } | null;
  card: string;
}

const causes: Cause[] = [
  {
    name: "target volume full",
    arrange: (home) => {
      // A destination inside the user's Documents, which the pages may change.
      const dest = path.join(home, "Documents", "Dest");
      const release = mountAt(dest, ["-t", "tmpfs", "-o", "size=2m,nr_inodes=100", "vantry-dest"]);
      if (!release) return null;
      const filler = path.join(dest, ".fill");
      return { over: { destinationRoot: dest }, sorted: path.join(dest, "Documents"), block: () => fill(filler), unblock: () => fs.rmSync(filler, { recursive: true, force: true }), release };
    },
    card: "Cause\u00a0: disque plein. Vantry réessaiera plus tard.",
  },
  {
    name: "rule folder read-only",
    arrange: (_home, zone) => {
      const docs = path.join(zone, "Documents");
      const release = mountAt(docs, ["--bind", docs]);
      if (!release) return null;
      return {
        sorted: docs,
        block: () => sh("mount", ["-o", "remount,bind,ro", docs]),
        unblock: () => sh("mount", ["-o", "remount,bind,rw", docs]),
        release,
      };
    },
    card: "Cause\u00a0: disque en lecture seule. Vantry réessaiera plus tard.",
  },
  {
    name: "zone volume full at folder creation",
    arrange: (_home, zone) => {
      const release = mountAt(zone, ["-t", "tmpfs", "-o", "size=4m,nr_inodes=200", "vantry-zone"]);
      if (!release) return null;
      const filler = path.join(zone, ".fill");
      const docs = path.join(zone, "Documents");
      // The rule folder must be made again: what an earlier retry sorted is put aside first.
      const block = () => {
        if (fs.existsSync(docs)) fs.renameSync(docs, path.join(zone, `.sorted-${Date.now()}`));
        fill(filler);
      };
      return { sorted: docs, block, unblock: () => fs.rmSync(filler, { recursive: true, force: true }), release };
    },
    card: "Cause\u00a0: disque plein. Vantry réessaiera plus tard.",
  },
];

describe("failed auto-sort moves", () => {
  // Skipped where the tests may not mount volumes: they need root.
  it.skipIf(!canMount).each(causes)("$name: told with its cause, moved at a retry once the cause is gone and after a restart", async (cause) => {
    const home = tempDir("vantry-autosort-fail-");
    const zone = path.join(home, "Downloads");
    fs.mkdirSync(zone);
    const volume = cause.arrange(home, zone)!;
    expect(volume).not.toBeNull();
    const kit = restartable(home);
    let s = await open(kit, zone, entry(zone, volume.over));
    try {
      // Told once, with the cause; the file stays and is moved at the retry after the cause is gone.
      await arrive(s, zone, { "facture.pdf": null });
      volume.block();
      await s.page.clock.fastForward(121_000);
      const card = s.notifier.getByTestId("notifier-card");
      await card.getByText(`Fichier non rangé · ${LABEL}`).waitFor();
      expect(await card.textContent()).toContain(cause.card);
      expect(names(zone)).toEqual(["facture.pdf"]);
      const told = await until(() => history(s.page), (h) => h.some((e) => e.failed));
      expect(told.find((e) => e.failed)).toMatchObject({ filesCount: 0, canUndo: false, failed: { count: 1 } });
      volume.unblock();
      await s.page.clock.fastForward(31_000);
      // A move across volumes answers once its source has gone to the trash, after its copy shows.
      const landed = (name: string) => until(async () => [names(volume.sorted), names(zone)], ([sorted, left]) => sorted.includes(name) && !left.includes(name));
      expect(await landed("facture.pdf")).toEqual([expect.arrayContaining(["facture.pdf"]), []]);

      // Still blocked through every retry: it waits below the saved mark, and the next start,
      // once the cause is gone, moves it.
      await arrive(s, zone, { "releve.pdf": null });
      volume.block();
      for (const wait of [121_000, 31_000, 61_000, 121_000, 301_000, 601_000]) await s.page.clock.fastForward(wait);
      const waiting = await until(() => stored<Record<string, string[]> | null>(s.page, "vantry_auto_sort_waiting"), (w) => w?.[zone]?.includes(path.join(zone, "releve.pdf")) === true);
      expect(waiting?.[zone]).toContain(path.join(zone, "releve.pdf"));
      expect(names(zone)).toEqual(["releve.pdf"]);
      await close(s);
      volume.unblock();
      s = await open(kit, zone);
      await s.page.clock.fastForward(21_000);
      expect(await landed("releve.pdf")).toEqual([expect.arrayContaining(["releve.pdf"]), []]);
    } finally {
      await close(s).catch(() => undefined);
      volume.release();
    }
  });

  it("a rule folder removed between two slices is made again and holds the rest", async () => {
    const home = tempDir("vantry-autosort-slices-");
    const zone = path.join(home, "Downloads");
    fs.mkdirSync(zone);
    const kit = restartable(home);
    const s = await open(kit, zone, entry(zone));
    try {
      const all = Array.from({ length: 60 }, (_, i) => `f-${String(i).padStart(2, "0")}.pdf`);
      await arrive(s, zone, Object.fromEntries(all.map((n) => [n, null])));
      await holdCommand(s.host, "move_files_safe", 2);
      await s.page.clock.fastForward(121_000);
      await waitHeld(s.host);
      fs.renameSync(path.join(zone, "Documents"), path.join(home, "moved-away"));
      await releaseCommand(s.host);
      const rest = await until(async () => names(path.join(zone, "Documents")), (n) => n.length === 10);
      expect([...rest, ...names(path.join(home, "moved-away"))].sort()).toEqual(all);
      expect(names(zone)).toEqual([]);
      const runs = await until(() => history(s.page), (h) => h[0]?.filesCount === 60);
      expect(runs.some((e) => e.failed)).toBe(false);
    } finally {
      await close(s);
    }
  });
});

// A zone on a volume that keeps no birth times, so that a file's time is the one it is given.
// A file answered nothing lies in the zone from before; one arrives with a current time or a
// week-old one and is sorted, or the program ends while it waits. The saved mark never falls
// back to the file's time, the older file is never taken for new, and a waiting file is found
// again at the next start.
describe("the catch-up mark", () => {
  it.skipIf(!canMount).each([
    { name: "a current time, sorted", age: 0, sorted: true },
    { name: "a week-old time, sorted", age: 7 * 24 * 3600_000, sorted: true },
    { name: "a current time, the program ended while it waits", age: 0, sorted: false },
    { name: "a week-old time, the program ended while it waits", age: 7 * 24 * 3600_000, sorted: false },
  ])("$name", async ({ age, sorted }) => {
    const home = tempDir("vantry-autosort-mark-");
    const zone = path.join(home, "Downloads");
    const image = path.join(home, "zone.img");
    sh("truncate", ["-s", "16M", image]);
    sh("mkfs.ext4", ["-q", "-F", "-I", "128", image]);
    const release = mountAt(zone, ["-o", "loop", image]);
    expect(release).not.toBeNull();
    const docs = path.join(zone, "Documents");
    const kit = restartable(home);
    let s: Session | null = null;
    try {
      const older = path.join(zone, "older.pdf");
      fs.writeFileSync(older, "%PDF older");
      fs.utimesSync(older, new Date(Date.now() - 2 * 24 * 3600_000), new Date(Date.now() - 2 * 24 * 3600_000));
      s = await open(kit, zone, entry(zone));
      const now = await s.page.evaluate(() => Date.now());
      const seen = (await arrive(s, zone, { "new.pdf": now - age }))["new.pdf"];
      expect(seen).toBeGreaterThan(now - 60_000);
      await s.page.clock.fastForward(sorted ? 121_000 : 61_000);
      if (sorted) await until(async () => names(docs), (n) => n.includes("new.pdf"));
      await s.page.clock.fastForward(60_000); // a save of the marks
      const mark = await until(() => stored<Record<string, number> | null>(s!.page, "vantry_auto_sort_seen"), (m) => (m?.[zone] ?? 0) > 0);
      expect(mark![zone]).toBeGreaterThanOrEqual(seen - 1);
      await close(s);
      s = await open(kit, zone);
      await s.page.clock.fastForward(21_000);
      await s.page.clock.fastForward(130_000);
      const expected = ["new.pdf"];
      expect(await until(async () => names(docs), (n) => n.length >= expected.length)).toEqual(expected);
      // Time for a wrong catch-up to have taken the older file too: nothing records that it was not.
      await new Promise((r) => setTimeout(r, 2000));
      expect(names(zone)).toEqual(["older.pdf"]);
    } finally {
      if (s) await close(s).catch(() => undefined);
      release?.();
    }
  });
});
