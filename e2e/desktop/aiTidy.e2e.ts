// The real program's AI-assisted tidy with reading off: from the sidebar's AI button to the
// proposals, then the run, clicked at the places the layout gives the two buttons.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { artifact, until, PATIENCE } from "../harness";
import { geometry, launch, newHome, useDisplay, visibleWindows, waitVisible, type Display, seedLocal, storedLocal } from "../desktop";
import { accent, pagePainted, screenshot, shareOf, untilShown, type Rect } from "./screen";

let display: Display;
useDisplay((d) => (display = d));


const xdotool = (...args: string[]) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name } });
async function click(x: number, y: number): Promise<void> {
  xdotool("mousemove", "--sync", String(Math.round(x)), String(Math.round(y)), "click", "1");
}

// Waits until most of the rectangle shows the accent (an AI button, a finished step).
async function accentShows(rect: Rect): Promise<boolean> {
  return (await untilShown(display.name, (image) => shareOf(image, rect, accent), (share) => share > 0.5)) > 0.5;
}

describe("AI-assisted tidy in the desktop program", () => {
  it("reaches the proposals with reading off and organizes the folder", async () => {
    const home = newHome();
    for (const d of ["Downloads", "Desktop", "Documents"]) fs.mkdirSync(path.join(home, d), { recursive: true });
    const dl = path.join(home, "Downloads");
    for (const [name, data] of Object.entries({ "notes.pdf": "%PDF-1.4 notes", "photo.jpg": "JPEG", "chanson.mp3": "ID3" })) fs.writeFileSync(path.join(dl, name), data);

    const first = launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
    try {
      await waitVisible(display);
      // The first start's storage is on disk before the program is ended.
      const schema = await until(() => storedLocal(home, "vantry_schema_version").catch(() => null), (v) => v !== null, 60_000);
      expect(schema).toBe("2");
      first.child.kill("SIGTERM");
      expect(await first.exited).toBe(0);
    } finally {
      first.child.kill("SIGKILL");
    }
    seedLocal(home, { vantry_last_mode: "ranger", vantry_ai_content_reading: "off", vantry_confirm_skip: '["ai-organize"]' });

    const p = launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
    try {
      const [id] = await waitVisible(display);
      const w = await geometry(display, id ?? (await visibleWindows(display))[0]);
      // The sidebar's AI button sits above the settings row; the flow's main button under its box;
      // the analysis step's mark (filled once the proposals show) left of the header's end.
      const sidebarButton = { x: w.x + 110, y: w.y + w.height - 114, width: 80, height: 8 };
      const box = Math.min(788, Math.max(280, w.height - 249));
      const main = { x: w.x + (317 + w.width - 29) / 2, y: w.y + 192 + box };
      const mainButton = { x: Math.round(main.x) - 150, y: main.y - 16, width: 300, height: 6 };
      const analysisStep = { x: w.x + w.width - 318, y: w.y + 96, width: 10, height: 10 };
      expect(await pagePainted(display.name, w)).toBe(true);
      expect(await accentShows(sidebarButton)).toBe(true);
      await click(w.x + 150, w.y + w.height - 100);
      expect(await accentShows(mainButton)).toBe(true);
      await click(main.x, main.y);
      expect(await accentShows(analysisStep)).toBe(true);
      await screenshot(display.name, artifact("desktop-ai-tidy-proposals-en.png"));
      await click(main.x, main.y);
      const moved = await until(
        // A file may move between the listing and its look: it is no longer a file left.
        async () => fs.readdirSync(dl, { withFileTypes: true }).filter((e) => e.isFile()).length,
        (n) => n === 0,
        PATIENCE,
      );
      expect(moved).toBe(0);
      expect(fs.readdirSync(dl).sort()).toEqual(["Audio", "Documents", "Images"]);
      const audio = fs.readdirSync(path.join(dl, "Audio"));
      expect(audio.map((n) => fs.readFileSync(path.join(dl, "Audio", n), "utf8"))).toEqual(["ID3"]);
      p.child.kill("SIGTERM");
      expect(await p.exited).toBe(0);
    } finally {
      p.child.kill("SIGKILL");
    }
  });
});
