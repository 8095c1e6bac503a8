// AI Create in the real program without a model: the Create sidebar's AI button opens the page,
// a generation opens the local AI install dialog, and once it is closed the page shows no error.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { artifact, until, PATIENCE } from "../harness";
import { geometry, launch, newHome, useDisplay, waitVisible, type Display } from "../desktop";
import { meanBrightness, screenshot, screenshotRegion } from "./screen";

const run = promisify(execFile);
let display: Display;
useDisplay((d) => (display = d));

const xdotool = (...args: string[]) => run("xdotool", args, { env: { ...process.env, DISPLAY: display.name } });
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe("desktop AI Create", () => {
  it("without a model, a generation opens the install dialog and leaves no error line", async () => {
    const p = launch(display, newHome(), [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
    try {
      const [id] = await waitVisible(display);
      const w = await geometry(display, id!);
      await pause(1500);
      // Places in the 1280 × 800 window: the sidebar's AI button, and the describe panel's
      // error line under the examples.
      await xdotool("mousemove", "--sync", String(w.x + 150), String(w.y + 700), "click", "1");
      await pause(1000);
      const errorLine = () => screenshotRegion(display.name, artifact("desktop-ai-create-error-line.png"), w.x + 496, w.y + 538, 576, 30);
      const blank = await errorLine();
      await xdotool("type", "--delay", "20", "I am a wedding photographer");
      await xdotool("key", "ctrl+Return");
      const bright = () => meanBrightness(display.name, w.x, w.y, w.width, w.height);
      const before = await bright();
      // The dialog's backdrop darkens the whole window.
      expect(await until(bright, (b) => b < before - 40, PATIENCE)).toBeLessThan(before - 40);
      await screenshot(display.name, artifact("desktop-ai-create-install.png"));
      await xdotool("key", "Escape");
      expect(await until(bright, (b) => b > before - 5, PATIENCE)).toBeGreaterThan(before - 5);
      await pause(500);
      await screenshot(display.name, artifact("desktop-ai-create-after.png"));
      expect(await errorLine()).toBeLessThanOrEqual(blank);
      p.child.kill("SIGTERM");
      expect(await p.exited).toBe(0);
    } finally {
      p.child.kill("SIGKILL");
    }
  });
});
