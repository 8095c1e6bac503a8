// Shared steps of the Tidy browser tests: a home with its user folders, the host's controls
// (dialogs, holding a command), and a SHA-256 manifest of a folder tree.
import { createHash } from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { answerDialog as answerNextDialog, control, startHost, tempDir, until, type Host } from "./harness";

export function makeHome(): string {
  const home = tempDir("vantry-tidy-");
  for (const d of ["Downloads", "Desktop", "Documents"]) fs.mkdirSync(path.join(home, d));
  return home;
}

/** A host of its own on a fresh home with the user folders, for the tests of one block. */
export function useTidyHost(): { readonly host: Host; readonly home: string } {
  const hosted = {} as { host: Host; home: string };
  beforeAll(async () => {
    hosted.home = makeHome();
    hosted.host = await startHost({ home: hosted.home });
  });
  afterAll(async () => hosted.host?.stop());
  return hosted;
}

export function writeTree(root: string, files: Record<string, string | null>): void {
  for (const [rel, content] of Object.entries(files)) {
    const p = path.join(root, rel);
    if (content === null) fs.mkdirSync(p, { recursive: true });
    else {
      fs.mkdirSync(path.dirname(p), { recursive: true });
      fs.writeFileSync(p, content);
    }
  }
}

/** Relative path → SHA-256 of every regular file; folders listed with "dir". */
export function manifest(root: string): Record<string, string> {
  const out: Record<string, string> = {};
  const walk = (dir: string) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      const rel = path.relative(root, p);
      if (e.isSymbolicLink()) out[rel] = `link:${fs.readlinkSync(p)}`;
      else if (e.isDirectory()) {
        out[rel] = "dir";
        walk(p);
      } else if (e.isFile()) out[rel] = createHash("sha256").update(fs.readFileSync(p)).digest("hex");
      else out[rel] = "special";
    }
  };
  walk(root);
  return out;
}

/** Waits for the next native dialog and answers it as the user would. */
export const answerDialog = (host: Host, answer: string | null) => answerNextDialog(host, answer, 10_000);

export const holdCommand = (host: Host, command: string, n: number) => control(host, "hold", { command, n });
export const releaseCommand = (host: Host) => control(host, "release");
export async function waitHeld(host: Host): Promise<void> {
  // The calls before the held one take a while on a loaded machine.
  const state = await until(() => control(host, "held") as Promise<{ held: boolean }>, (s) => s.held, 180_000);
  if (!state.held) throw new Error("the command was never held");
}

export async function openTidy(page: Page): Promise<void> {
  await page.waitForSelector("header img[alt='Vantry']");
  await page.evaluate(() => (location.hash = "#/ranger"));
  await page.waitForSelector('[data-item-id="downloads"]');
}

export const sidebarRow = (page: Page, id: string) => page.locator(`[data-item-id="${id}"]`);

export interface StoredRun {
  id: string;
  filesCount: number;
  files: { source: string; destination: string }[];
  unconfirmed?: { source: string; destination: string }[];
  inProgress?: boolean;
  interrupted?: boolean;
}

/**
 * The stored tidy history as a kill at this moment would leave it: a run writes its moves a slice
 * at a time under keys of its own ("vantry_ranger_actions_run_<id>_<n>"), which join its entry
 * while it is in progress.
 */
export const storedHistory = (page: Page) =>
  page.evaluate(() => {
    type Slice = { files?: StoredRun["files"]; unconfirmed?: StoredRun["files"] };
    const list = JSON.parse(localStorage.getItem("vantry_ranger_actions") ?? "[]") as StoredRun[];
    const prefix = "vantry_ranger_actions_run_";
    const slices = new Map<string, { n: number; slice: Slice }[]>();
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i)!;
      if (!key.startsWith(prefix)) continue;
      const rest = key.slice(prefix.length);
      const id = rest.slice(0, rest.lastIndexOf("_"));
      slices.set(id, [...(slices.get(id) ?? []), { n: Number(rest.slice(rest.lastIndexOf("_") + 1)), slice: JSON.parse(localStorage.getItem(key)!) }]);
    }
    for (const run of list) {
      if (!run.inProgress) continue;
      for (const { slice } of (slices.get(run.id) ?? []).sort((a, b) => a.n - b.n)) {
        run.files = [...run.files, ...(slice.files ?? [])];
        if (slice.unconfirmed) run.unconfirmed = [...(run.unconfirmed ?? []), ...slice.unconfirmed];
      }
      run.filesCount = run.files.length;
    }
    return list;
  });
