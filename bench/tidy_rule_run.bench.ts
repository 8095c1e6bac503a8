// The rule run of 10,000 files (mixed extensions, the Downloads template) through the test host
// in Chromium, against the shell loop that makes the rule folders and runs `mv -n` once per
// file, after a warm-up, in interleaved rounds (medians and their ratio); and the Tidy page's
// first display with 50 user folders of 20 templates each and a full history (50 entries, 6,000
// files) whose newest entry was left in progress, so the load also saves it. Needs the build (test host). Run: npx vitest bench --run --config bench/vitest.config.ts tidy_rule_run
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, bench, describe } from "vitest";
import type { Browser } from "playwright-core";
import { launchBrowser, openWindow, startHost, type Host } from "../e2e/harness";
import { makeHome, openTidy, writeTree } from "../e2e/tidyKit";

const FILES = Number(process.env.FILES ?? 10_000);
const EXTS = ["jpg", "png", "pdf", "docx", "xlsx", "zip", "mp3", "mp4", "exe", "txt", "bin", "psd"];
const RULES: Record<string, string> = { jpg: "Images", png: "Images", pdf: "Documents", docx: "Documents", xlsx: "Documents", txt: "Documents", psd: "Documents", zip: "Archives", mp3: "Audio", mp4: "Vidéos", exe: "Installateurs", bin: "Autres" };

let browser: Browser;
let host: Host;
let home: string;
const report: string[] = [];

const fill = (dir: string) => writeTree(dir, Object.fromEntries(Array.from({ length: FILES }, (_, i) => [`file ${i}.${EXTS[i % EXTS.length]}`, `c${i}`])));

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
async function ruleRun(): Promise<number> {
  const dl = path.join(home, "Downloads");
  fs.rmSync(dl, { recursive: true, force: true });
  fill(dl);
  const context = await browser.newContext({ locale: "fr-FR" });
  const { page } = await openWindow(host, context);
  await page.evaluate(() => localStorage.setItem("vantry_settings", JSON.stringify({ showDeleteConfirmation: false, showWelcomeOnStartup: false })));
  await page.reload();
  await openTidy(page);
  const started = performance.now();
  await page.getByRole("button", { name: "Lancer le rangement" }).click();
  await page.getByText(/fichier\(s\) rangé\(s\)/).first().waitFor({ timeout: 300_000 });
  const ms = performance.now() - started;
  await context.close();
  return ms;
}

/** The same files sorted by a shell loop: the rule folders, then `mv -n` per file, in ms. */
function shellRun(): number {
  const dir = path.join(home, "shell");
  fs.rmSync(dir, { recursive: true, force: true });
  fill(dir);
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

describe("rule run of 10,000 files", () => {
  bench(
    "Vantry through the test host against mkdir -p then mv -n per file, interleaved",
    async () => {
      // A warm-up of each side, then rounds that alternate which side goes first.
      await ruleRun();
      shellRun();
      const ours: number[] = [];
      const shell: number[] = [];
      for (let round = 0; round < 4; round++) {
        if (round % 2 === 0) {
          ours.push(await ruleRun());
          shell.push(shellRun());
        } else {
          shell.push(shellRun());
          ours.push(await ruleRun());
        }
      }
      const [o, s] = [median(ours), median(shell)];
      report.push(`rule run, medians of ${ours.length} rounds: vantry ${o.toFixed(0)} ms, shell ${s.toFixed(0)} ms, ratio ${(o / s).toFixed(2)}x`);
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
