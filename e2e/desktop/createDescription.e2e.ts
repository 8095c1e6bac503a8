// A Create category's description in the real program: brought in through the settings' import
// (the desktop's own file chooser, answered from the keyboard, then the page's confirmation), it is
// stored with the category and still there after the program was ended and started again; the
// Create page shows it under the category's name.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { artifact, until, PATIENCE } from "../harness";
import { geometry, launch, newHome, seedLocal, storedLocal, useDisplay, waitVisible, type Display, type Program } from "../desktop";
import { actUntilChanged, meanBrightness, pagePainted, screenshot } from "./screen";

const run = promisify(execFile);
let display: Display;
useDisplay((d) => (display = d));

const DESCRIPTION = "Vos reportages de mariage, de la séance à la livraison";
const xdotool = (...args: string[]) => run("xdotool", args, { env: { ...process.env, DISPLAY: display.name } });
const storedNow = (home: string, key: string) => storedLocal(home, key).catch(() => null);
const start = (home: string): Program => launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });

async function stop(p: Program): Promise<void> {
  p.child.kill("SIGTERM");
  expect(await p.exited).toBe(0);
}

describe("desktop Create categories", () => {
  it("a category's description is stored with it and survives a restart", async () => {
    const home = newHome();
    const file = path.join(home, "categories.vantryconfig");
    fs.writeFileSync(
      file,
      JSON.stringify({
        version: "2.6.0",
        categories: [
          {
            id: "mariages",
            name: "Mariages",
            icon: "Camera",
            description: DESCRIPTION,
            presets: [{ id: "mariages-t1", name: "Reportage", folders: [{ id: "f1", name: "Bruts" }] }],
          },
        ],
        settings: { showDeleteConfirmation: true, showWelcomeOnStartup: false },
      }),
    );
    let p = start(home);
    try {
      const [id] = await waitVisible(display);
      const w = await geometry(display, id!);
      expect(await pagePainted(display.name, w)).toBe(true);
      const click = (x: number, y: number) => xdotool("mousemove", "--sync", String(w.x + x), String(w.y + y), "click", "1").then(() => undefined);
      const around = (x: number, y: number) => ({ x: w.x + x - 40, y: w.y + y - 10, width: 80, height: 20 });
      // Places in the 1280 × 800 window: the sidebar's settings button, the dialog's "Data"
      // entry, then that section's import button; each click waits for what the next one hits.
      expect(await actUntilChanged(display.name, around(300, 257), () => click(83, 758))).toBe(true);
      expect(await actUntilChanged(display.name, around(907, 247), () => click(300, 257))).toBe(true);
      await click(907, 247);
      const chooserShown = () => xdotool("search", "--onlyvisible", "--name", "^Import a configuration$").then((r) => r.stdout.trim(), () => "");
      const chooser = await until(chooserShown, (found) => found !== "", PATIENCE);
      expect(chooser).not.toBe("");
      await screenshot(display.name, artifact("desktop-import-chooser.png"));
      // With no window manager on the display nothing hands the new chooser the keyboard: it stays
      // with the program's window, and keys reach the chooser only second-hand. Focus it as a
      // desktop would, then let each key act on what the one before it showed.
      await xdotool("windowfocus", "--sync", chooser);
      const c = await geometry(display, chooser);
      // The top of the chooser's file pane, where its location field opens over the list.
      const field = { x: c.x + 170, y: c.y + 12, width: 700, height: 22 };
      expect(await actUntilChanged(display.name, field, () => xdotool("key", "ctrl+l").then(() => undefined))).toBe(true);
      expect(await actUntilChanged(display.name, field, () => xdotool("type", "--delay", "20", file).then(() => undefined))).toBe(true);
      await xdotool("key", "Return");
      const gone = await until(chooserShown, (found) => found === "", PATIENCE);
      if (gone !== "") await screenshot(display.name, artifact("desktop-import-chooser-kept.png"));
      expect(gone, "the chooser took the typed path").toBe("");
      // The page asks before it overwrites anything, in a small dialog over a darkened page
      // (where the settings' light navigation column stood); its Confirm button sits at the
      // right of its footer, in the window's middle.
      const column = () => meanBrightness(display.name, w.x + 220, w.y + 620, 160, 80);
      expect(await until(column, (b) => b < 200, PATIENCE)).toBeLessThan(200);
      await screenshot(display.name, artifact("desktop-import-confirm.png"));
      await click(802, 468);
      const written = await until(() => storedNow(home, "vantry_custom_categories"), (v) => (v ?? "").includes(DESCRIPTION), PATIENCE);
      expect(written).toContain(DESCRIPTION);
      await stop(p);

      // Started again, on that category: the description comes back and stays stored.
      seedLocal(home, { vantry_last_mode: "structurer", vantry_create_last_category: "mariages" });
      p = start(home);
      const [again] = await waitVisible(display);
      const w2 = await geometry(display, again!);
      expect(await pagePainted(display.name, w2)).toBe(true);
      await until(() => storedNow(home, "vantry_schema_version"), (v) => v !== null, PATIENCE);
      await screenshot(display.name, artifact("desktop-create-description.png"));
      await stop(p);
      const kept = JSON.parse((await storedLocal(home, "vantry_custom_categories")) ?? "[]") as { id: string; description?: string }[];
      expect(kept.find((c) => c.id === "mariages")?.description).toBe(DESCRIPTION);
    } finally {
      p.child.kill("SIGKILL");
    }
  });
});
