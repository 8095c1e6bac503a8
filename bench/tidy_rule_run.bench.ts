// The rule run (mixed extensions, the Downloads template) through the test host in Chromium at
// 1,000, 10,000 and 50,000 files, against the shell loop that makes the rule folders and runs
// `mv -n` once per file at the same sizes: a warm-up of each side, then rounds alternating which
// side goes first; medians, the time per file at each size and its ratio to the time per file at
// the first size (a run whose cost per file grows with the folder shows there). And the Tidy page's
// first display with 50 user folders of 20 templates each and a full history (50 entries, 6,000
// files) whose newest entry was left in progress, so the load also saves it. Needs the build (test
// host). Run: npx vitest bench --run --config bench/vitest.config.ts tidy_rule_run
// (FILES=1000,10000,50000 and ROUNDS=3,3,1 choose the sizes and the rounds at each; the shell loop
// alone takes minutes at 50,000 files on a loaded machine, and SHELL_LOOP=0 leaves it out, for the
// time per file at each size alone).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, bench, describe } from "vitest";
import type { Browser } from "playwright-core";
import { launchBrowser, openWindow, startHost, type Host } from "../e2e/harness";
import { makeHome, openTidy, writeTree } from "../e2e/tidyKit";

const SIZES = (process.env.FILES ?? "1000,10000,50000").split(",").map(Number);
const ROUNDS = (process.env.ROUNDS ?? "3,3,1").split(",").map(Number);
const roundsAt = (index: number) => ROUNDS[Math.min(index, ROUNDS.length - 1)];
const WITH_SHELL = process.env.SHELL_LOOP !== "0";
const EXTS = ["jpg", "png", "pdf", "docx", "xlsx", "zip", "mp3", "mp4", "exe", "txt", "bin", "psd"];
const RULES: Record<string, string> = { jpg: "Images", png: "Images", pdf: "Documents", docx: "Documents", xlsx: "Documents", txt: "Documents", psd: "Documents", zip: "Archives", mp3: "Audio", mp4: "Vidéos", exe: "Installateurs", bin: "Autres" };

let browser: Browser;
let host: Host;
let home: string;
const report: string[] = [];

const fill = (dir: string, files: number) => writeTree(dir, Object.fromEntries(Array.from({ length: files }, (_, i) => [`file ${i}.${EXTS[i % EXTS.length]}`, `c${i}`])));

beforeAll(async () => {
  browser = await launchBrowser();
  home = makeHome();
  host = await startHost({ home });
});
afterAll(async () => {
  console.log(report.join("\n"));
  await host?.stop();
  await browser?.close();
});

/** One rule run through the page, click to end text, in ms. */
async function ruleRun(files: number): Promise<number> {
  const dl = path.join(home, "Downloads");
  fs.rmSync(dl, { recursive: true, force: true });
  fill(dl, files);
  const context = await browser.newContext({ locale: "fr-FR" });
  const { page } = await openWindow(host, context);
  await page.evaluate(() => localStorage.setItem("vantry_settings", JSON.stringify({ showDeleteConfirmation: false, showWelcomeOnStartup: false })));
  await page.reload();
  await openTidy(page);
  const started = performance.now();
  await page.getByRole("button", { name: "Lancer le rangement" }).click();
  await page.getByText(/fichier\(s\) rangé\(s\)/).first().waitFor({ timeout: 3_600_000 });
  const ms = performance.now() - started;
  await context.close();
  return ms;
}

/** The same files sorted by a shell loop: the rule folders, then `mv -n` per file, in ms. */
function shellRun(files: number): number {
  const dir = path.join(home, "shell");
  fs.rmSync(dir, { recursive: true, force: true });
  fill(dir, files);
  const script = [
    `cd "${dir}"`,
    `mkdir -p ${[...new Set(Object.values(RULES))].map((f) => `"${f}"`).join(" ")}`,
    ...EXTS.map((e) => `for f in *.${e}; do mv -n -- "$f" "${RULES[e]}/"; done`),
  ].join("\n");
  const started = performance.now();
  const done = spawnSync("bash", ["-c", script]);
  const ms = performance.now() - started;
  if (done.status !== 0) throw new Error(`the shell loop failed: ${done.stderr}`);
  return ms;
}

const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const load = () => os.loadavg()[0].toFixed(1);

describe(`rule run at ${SIZES.join(" / ")} files`, () => {
  bench(
    "Vantry through the test host against mkdir -p then mv -n per file, interleaved, time per file at each size",
    async () => {
      const loads = [load()];
      await ruleRun(SIZES[0]);
      if (WITH_SHELL) shellRun(SIZES[0]);
      let firstPerFile = 0;
      for (const [index, files] of SIZES.entries()) {
        const ours: number[] = [];
        const shell: number[] = [];
        for (let round = 0; round < roundsAt(index); round++) {
          if (round % 2 === 0) {
            ours.push(await ruleRun(files));
            if (WITH_SHELL) shell.push(shellRun(files));
          } else {
            if (WITH_SHELL) shell.push(shellRun(files));
            ours.push(await ruleRun(files));
          }
        }
        loads.push(load());
        const [o, sh] = [median(ours), median(shell)];
        const perFile = o / files;
        if (!firstPerFile) firstPerFile = perFile;
        const line =
          `rule run of ${files} files, medians of ${roundsAt(index)} rounds: vantry ${(o / 1000).toFixed(2)} s (${perFile.toFixed(3)} ms a file, ` +
            `${(perFile / firstPerFile).toFixed(2)}x the time a file at ${SIZES[0]})` +
            (WITH_SHELL ? `, shell ${(sh / 1000).toFixed(2)} s (${(sh / files).toFixed(3)} ms a file), ratio ${(o / sh).toFixed(2)}x` : "");
        // Printed as it comes too: the largest size takes long.
        console.log(line);
        report.push(line);
      }
      report.push(`load (1-minute average) at the start and after each size: ${loads.join(", ")}`);
    },
    { iterations: 1, warmupIterations: 0, warmupTime: 0, time: 0 },
  );
});

describe("first display with large stores", () => {
  bench(
    "Tidy page with 50 folders × 20 templates and a full history",
    async () => {
      const context = await browser.newContext({ locale: "en-US" });
      const { page } = await openWindow(host, context);
      await page.evaluate(() => {
        const folders = Array.from({ length: 50 }, (_, i) => ({ id: `f${i}`, name: `Folder ${i}`, path: `/data/f${i}`, icon: "Folder", presets: [], createdAt: i }));
        const rules = ["Images", "Documents", "Archives", "Autres"].map((n, i) => ({ id: `r${i}`, folderName: n, extensionPreset: "custom", extensions: ["jpg", "pdf", "zip"], dateMode: "" }));
        const templates = Object.fromEntries(folders.map((f) => [f.id, Array.from({ length: 20 }, (_, j) => ({ id: `${f.id}-t${j}`, name: `T${j}`, masterFolder: null, rules, isDefault: false, isRecommended: false }))]));
        const history = Array.from({ length: 50 }, (_, i) => ({
          id: `h${i}`,
          timestamp: new Date().toISOString(),
          categoryName: "Downloads",
          presetName: "Classic",
          filesCount: i < 20 ? 300 : 0,
          files: i < 20 ? Array.from({ length: 300 }, (_, k) => ({ source: `/home/u/Downloads/file ${i}-${k}.pdf`, destination: `/home/u/Downloads/Documents/file ${i}-${k}.pdf`, fileName: `file ${i}-${k}.pdf` })) : [],
          canUndo: i < 20,
          ...(i === 0 ? { inProgress: true } : {}),
        }));
        localStorage.setItem("vantry_ranger_custom_categories", JSON.stringify(folders));
        localStorage.setItem("vantry_ranger_custom_presets", JSON.stringify(templates));
        localStorage.setItem("vantry_ranger_actions", JSON.stringify(history));
      });
      const started = Date.now();
      await page.evaluate(() => (location.hash = "#/ranger"));
      await page.locator('[data-item-id="f49"]').waitFor();
      await page.getByText("Action history (20)").waitFor();
      report.push(`first display with 50 × 20 templates and a full history: ${Date.now() - started} ms`);
      await context.close();
    },
    { iterations: 1, warmupIterations: 0, warmupTime: 0, time: 0 },
  );
});
