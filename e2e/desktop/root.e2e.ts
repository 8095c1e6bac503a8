// The real program starts into the root: the page itself reveals the window well before the
// native 4 s fallback, migrates the fresh storage, and a screenshot is kept.
import { describe, expect, it } from "vitest";
import { artifact, until, PATIENCE } from "../harness";
import { geometry, launch, newHome, startDisplay, storedLocal as stored, useDisplay, waitVisible, type Display } from "../desktop";
import { pagePainted, pixel, screenshot } from "./screen";

let display: Display;
useDisplay((d) => (display = d));

describe("desktop root", () => {
  it("shows the root at start and keeps a screenshot", async () => {
    const home = newHome();
    const p = launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
    try {
      // How fast is measured by bench/startup.sh; here only that the page reveals the window.
      const ids = await waitVisible(display);
      expect(ids.length).toBe(1);
      expect(await pagePainted(display.name, await geometry(display, ids[0]!))).toBe(true);
      await screenshot(display.name, artifact("desktop-root-en.png"));
      // The window (1280 × 800, centred on 1920 × 1080) shows the light page background, not black.
      expect(await pixel(display.name, 960, 600)).not.toEqual([0, 0, 0]);
      p.child.kill("SIGTERM");
      expect(await p.exited).toBe(0);
      expect(await stored(home, "vantry_schema_version")).toBe("2");
      expect(JSON.parse((await stored(home, "vantry_backup_before_v1")) ?? "null")).toMatchObject({ vantry_language: "en" });
    } finally {
      p.child.kill("SIGKILL");
    }
  });
});

describe("desktop window sizing", () => {
  it("fits the window into a screen smaller than its size and centres it", async () => {
    const small = await startDisplay(1366, 768);
    const p = launch(small, newHome());
    try {
      const [id] = await waitVisible(small, 60_000);
      const fitted = await until(() => geometry(small, id!).catch(() => ({ width: 0, height: 0, x: 0, y: 0 })), (g) => g.height === 752 && g.x === 43 && g.y === 8, PATIENCE);
      expect(fitted).toMatchObject({ width: 1280, height: 752, x: 43, y: 8 });
    } finally {
      p.child.kill("SIGKILL");
      await p.exited;
      await small.stop();
    }
  });
});
