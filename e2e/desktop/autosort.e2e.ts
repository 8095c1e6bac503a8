// The real program started at log-on (--background) sorts a watched folder with its window
// hidden, shows its card in the screen's corner, and undoes from the card.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { artifact, entriesOf, ownProcess, until, PATIENCE } from "../harness";
import { geometry, launch, newHome, seedLocal as seed, useDisplay, visibleWindows, waitVisible, type Display } from "../desktop";
import { screenshotRegion } from "./screen";

let display: Display;
useDisplay((d) => (display = d));

async function windowsBySize(): Promise<{ id: string; width: number; height: number; x: number; y: number }[]> {
  const out = [];
  for (const id of await visibleWindows(display)) out.push({ id, ...(await geometry(display, id)) });
  return out;
}
const notifierWindow = async () => (await windowsBySize()).find((w) => w.width < 600);
const mainShown = async () => (await windowsBySize()).some((w) => w.width >= 1000);
const xdotool = (...args: string[]) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name } });
const files = (dir: string) => entriesOf(dir).filter((e) => !e.isDirectory()).map((e) => e.name);

/** Presses the done toast's Undo: its place in the toast is fixed by the layout (right side, before the close button). */
async function pressUndo(): Promise<void> {
  const w = await until(notifierWindow, (v) => v !== undefined, PATIENCE);
  if (!w) throw new Error("no notifier window");
  const x = w.x + w.width - 76;
  const y = w.y + Math.round(w.height / 2);
  xdotool("mousemove", String(x), String(y));
  await new Promise((r) => setTimeout(r, 300));
  xdotool("click", "1");
}

describe("auto-sort in the desktop program", () => {
  it(
    "sorts at log-on with the window hidden, shows its card in the corner, and undoes from it",
    async () => {
      const compositor = ownProcess(spawn("xcompmgr", [], { env: { ...process.env, DISPLAY: display.name }, stdio: "ignore" }));
      const home = newHome();
      const zone = path.join(home, "Téléchargements");
      fs.mkdirSync(zone, { recursive: true });
      try {
        // A first start makes the storage; then the folder is seeded as watched in automatic mode.
        const first = launch(display, home);
        await waitVisible(display);
        first.child.kill("SIGTERM");
        expect(await first.exited).toBe(0);
        const rules = [{ id: "d", folderName: "Documents", extensionPreset: "custom", extensions: ["pdf"], dateMode: "" }];
        const preset = { id: "t", name: "Tri", masterFolder: null, isDefault: false, isRecommended: false, rules };
        seed(home, {
          vantry_language: "fr",
          vantry_theme: "light",
          vantry_auto_sort: JSON.stringify({ dl: { categoryId: "dl", mode: "auto", path: zone, label: "Téléchargements", preset } }),
          vantry_auto_sort_seen: JSON.stringify({ [zone]: Date.now() - 60_000 }),
        });
        for (let i = 0; i < 20; i++) fs.writeFileSync(path.join(zone, `facture-${i}.pdf`), `%PDF ${i}`);

        const started = Date.now();
        const p = launch(display, home, ["--background"]);
        try {
          const placed = await until(() => Promise.resolve(files(path.join(zone, "Documents")).length), (n) => n === 20, 45_000);
          expect(placed).toBe(20);
          const took = (Date.now() - started) / 1000;
          expect(took).toBeGreaterThan(15);
          expect(await mainShown()).toBe(false);

          const card = await until(notifierWindow, (w) => w !== undefined, PATIENCE);
          expect(card).toBeDefined();
          xdotool("mousemove", String(card!.x + 20), String(card!.y + Math.round(card!.height / 2))); // hovering keeps the toast
          expect([card!.x + card!.width, card!.y + card!.height]).toEqual([1920 - 8, 1080 - 8]);
          const colours = await screenshotRegion(display.name, artifact("desktop-notifier-done.png"), card!.x, card!.y, card!.width, card!.height);
          expect(colours).toBeGreaterThan(1);

          await pressUndo();
          expect(await until(() => Promise.resolve(files(zone).length), (n) => n === 20, PATIENCE)).toBe(20);
          expect(await mainShown()).toBe(false);
          console.log(`desktop: 20 catch-up files placed ${took.toFixed(1)} s after start`);

          // A live round with the real quiet delay: a burst, a download in progress, a file held open.
          const burst = 1000;
          for (let i = 0; i < burst; i++) fs.writeFileSync(path.join(zone, `b-${i}.pdf`), `%PDF burst ${i}`);
          const holder = ownProcess(
            spawn("bash", ["-c", `exec 3>>"$1"; for i in 1 2 3 4 5; do echo "%PDF line $i" >&3; sleep 3; done`, "bash", path.join(zone, "held.pdf")]),
          );
          const part = path.join(zone, "dl.pdf.part");
          for (let i = 0; i < 5; i++) {
            fs.appendFileSync(part, `%PDF chunk ${i}\n`);
            await new Promise((r) => setTimeout(r, 1000));
          }
          fs.renameSync(part, path.join(zone, "dl.pdf"));
          const lastWrite = Date.now();
          const expected = burst + 2 + 20;
          const all = await until(() => Promise.resolve(files(path.join(zone, "Documents")).length), (n) => n === expected - 20, 200_000);
          expect(all).toBe(expected - 20);
          console.log(`desktop: live round placed ${((Date.now() - lastWrite) / 1000).toFixed(1)} s after the last write (quiet delay 120 s)`);
          expect(fs.readFileSync(path.join(zone, "Documents", "held.pdf"), "utf8").split("\n").filter(Boolean)).toHaveLength(5);
          expect(fs.readFileSync(path.join(zone, "Documents", "dl.pdf"), "utf8")).toContain("chunk 4");
          holder.kill();
          // Each run's toast is undone in turn.
          const end = Date.now() + 60_000;
          while (files(zone).length < expected && Date.now() < end) {
            if (await notifierWindow()) await pressUndo();
            await new Promise((r) => setTimeout(r, 1500));
          }
          expect(files(zone).length).toBe(expected);
        } finally {
          p.child.kill("SIGTERM");
          await p.exited;
        }
      } finally {
        compositor.kill();
      }
    },
    330_000,
  );
});
