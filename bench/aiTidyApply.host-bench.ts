// Time of applying an AI tidy proposal of 2,000 files on one volume through the test host (the
// folders, then every move recorded as it goes), beside a shell `mv -n` loop over the same files:
// a warm-up of each, then interleaved rounds, medians and their ratio.
import fs from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { it } from "vitest";
import { browser, host, openWindow, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";
import { makeZone, timeShellLoop } from "./zoneFiles";

const COUNT = Number(process.env.FILES ?? 2000);
const FOLDERS = ["Documents/Factures", "Documents/Banque", "Images", "Archives", "Autres"];
useHost();

/** One apply of the proposal over a fresh zone, in ms. */
async function applyOnce(page: Page): Promise<number> {
  fs.rmSync(path.join(host.home, "Downloads/zone"), { recursive: true, force: true });
  const files = makeZone(host.home, "Downloads/zone", COUNT);
  const zone = path.dirname(files[0]);
  return page.evaluate(
    async ([zone, files, folders]) => {
      const api = (window as unknown as { VantryAiTidy: typeof import("../e2e/entries/aiTidy") }).VantryAiTidy;
      const actions = files.map((from, i) => {
        const name = from.slice(from.lastIndexOf("/") + 1);
        return { type: "move_file", from, to: `${zone}/${folders[i % folders.length]}/${name}`, fileName: name };
      });
      const rows = api.buildProposalItems(actions, zone, {}, new Set());
      const history = api.createHistoryHolder();
      const created = new Set<string>();
      const recorder = api.createHistoryRecorder("Vantry AI", "Bench", created, history);
      const start = performance.now();
      const out = await api.applyRows(
        { rows, zone, targetRoot: zone, offeredFolders: new Set(), learned: [] },
        {
          io: api.realTidyIo,
          recorder,
          created,
          getFacts: () => undefined,
          learnedFolderPath: api.learnedFolderPath,
          upsertLearned: api.upsertLearnedFolder,
          isCurrent: () => true,
          onFolder: () => undefined,
          onRows: () => undefined,
          now: Date.now,
        },
      );
      recorder.finish();
      if (out.moved !== files.length) throw new Error(`moved ${out.moved}, failed ${out.failed}`);
      return performance.now() - start;
    },
    [zone, files, FOLDERS] as const,
  );
}

const SCRIPT = `cd "$1" && mkdir -p ${FOLDERS.join(" ")} && i=0; for f in fichier-*; do case $((i % 5)) in 0) d=Documents/Factures;; 1) d=Documents/Banque;; 2) d=Images;; 3) d=Archives;; *) d=Autres;; esac; mv -n -- "$f" "$d/"; i=$((i+1)); done`;
function shellOnce(): number {
  fs.rmSync(path.join(host.home, "shell"), { recursive: true, force: true });
  return timeShellLoop(host.home, COUNT, SCRIPT);
}

const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

it(`applies ${COUNT} moves`, async () => {
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "e2e/entries/aiTidy.ts", "VantryAiTidy");
  // A warm-up of each side, then rounds that alternate which side goes first.
  await applyOnce(page);
  shellOnce();
  const ours: number[] = [];
  const shell: number[] = [];
  for (let round = 0; round < 5; round++) {
    if (round % 2 === 0) {
      ours.push(await applyOnce(page));
      shell.push(shellOnce());
    } else {
      shell.push(shellOnce());
      ours.push(await applyOnce(page));
    }
  }
  const [o, s] = [median(ours), median(shell)];
  console.log(`AI tidy apply, ${COUNT} files, medians of ${ours.length} rounds: ${o.toFixed(0)} ms (${(o / COUNT).toFixed(2)} ms/file); shell mv -n loop: ${s.toFixed(0)} ms; ratio ${(o / s).toFixed(2)}x`);
});
