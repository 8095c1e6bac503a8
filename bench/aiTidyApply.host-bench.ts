// Time of applying an AI tidy proposal of 2,000 files on one volume through the test host (the
// folders, then every move recorded as it goes), beside a shell `mv -n` loop over the same files.
import path from "node:path";
import { it } from "vitest";
import { browser, host, openWindow, useHost } from "../e2e/harness";
import { loadModule } from "../e2e/bundle";
import { makeZone, timeShellLoop } from "./zoneFiles";

const COUNT = Number(process.env.FILES ?? 2000);
const FOLDERS = ["Documents/Factures", "Documents/Banque", "Images", "Archives", "Autres"];
useHost();

it(`applies ${COUNT} moves`, async () => {
  const { page } = await openWindow(host, await browser.newContext({ bypassCSP: true }));
  await loadModule(page, "e2e/entries/aiTidy.ts", "VantryAiTidy");
  const files = makeZone(host.home, "zone", COUNT);
  const zone = path.dirname(files[0]);
  const ms = await page.evaluate(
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
          onRow: () => undefined,
          now: Date.now,
        },
      );
      recorder.finish();
      if (out.moved !== files.length) throw new Error(`moved ${out.moved}, failed ${out.failed}`);
      return performance.now() - start;
    },
    [zone, files, FOLDERS] as const,
  );

  const script = `cd "$1" && mkdir -p ${FOLDERS.join(" ")} && i=0; for f in fichier-*; do case $((i % 5)) in 0) d=Documents/Factures;; 1) d=Documents/Banque;; 2) d=Images;; 3) d=Archives;; *) d=Autres;; esac; mv -n -- "$f" "$d/"; i=$((i+1)); done`;
  const shellMs = timeShellLoop(host.home, COUNT, script);
  console.log(`AI tidy apply, ${COUNT} files: ${ms.toFixed(0)} ms (${(ms / COUNT).toFixed(2)} ms/file); shell mv -n loop: ${shellMs.toFixed(0)} ms`);
});
