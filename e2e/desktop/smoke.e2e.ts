// The real desktop program under a virtual display.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { artifact, until, PATIENCE } from "../harness";
import { screenshot } from "./screen";
import { freshHome, geometry, launch, newHome, storedLocal, useDisplay, visibleWindows, waitVisible, type Display } from "../desktop";

let display: Display;
useDisplay((d) => (display = d));

describe("desktop program", () => {
  it("shows its 1280 × 800 window, centred", async () => {
    const p = launch(display, newHome());
    try {
      const ids = await waitVisible(display);
      expect(ids.length).toBe(1);
      const g = await geometry(display, ids[0]!);
      expect(g).toMatchObject({ width: 1280, height: 800, x: 320, y: 140 });
    } finally {
      p.child.kill("SIGKILL");
      await p.exited;
    }
  });

  it("a fresh profile shows the questionnaire 572 wide and centred; Skip gives the window its fitted size", async () => {
    const p = launch(display, freshHome(), [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
    try {
      const [id] = await waitVisible(display);
      const narrow = await until(() => geometry(display, id!), (g) => g.width === 572, PATIENCE);
      expect(narrow.width).toBe(572);
      // Centred once its height follows the card.
      const centred = await until(() => geometry(display, id!), (g) => g.x === Math.round((1920 - 572) / 2) && Math.abs(g.y - Math.round((1080 - g.height) / 2)) <= 1, PATIENCE);
      expect(centred.x).toBe(674);
      expect(centred.height).toBeGreaterThan(200);
      await screenshot(display.name, artifact("desktop-first-start-en.png"));
      // Skip sits at the right end of the card's footer, 20 px inside the card.
      const xdotool = (...args: string[]) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name } });
      xdotool("mousemove", String(centred.x + 572 - 8 - 20 - 14), String(centred.y + centred.height - 8 - 20 - 10));
      xdotool("click", "1");
      const fitted = await until(() => geometry(display, id!), (g) => g.width === 1280 && g.height === 800 && g.x === 320 && g.y === 140, PATIENCE);
      expect(fitted).toMatchObject({ width: 1280, height: 800, x: 320, y: 140 });
    } finally {
      p.child.kill("SIGKILL");
      await p.exited;
    }
  });

  it("stays hidden when started with --background, until a second launch shows it", async () => {
    const home = newHome();
    const first = launch(display, home, ["--background"]);
    try {
      // An absence check: nothing records that the window will stay hidden, so wait past the 4 s fallback.
      await new Promise((r) => setTimeout(r, 5500));
      expect(await visibleWindows(display)).toEqual([]);
      expect(first.child.exitCode).toBeNull();

      const second = launch(display, home);
      expect(await second.exited).toBe(0);
      expect((await waitVisible(display)).length).toBe(1);
    } finally {
      first.child.kill("SIGKILL");
      await first.exited;
    }
  });

  it("leaves through its ordinary exit with code 0 when the session ends it", async () => {
    const p = launch(display, newHome());
    try {
      await waitVisible(display);
      p.child.kill("SIGTERM");
      expect(await p.exited).toBe(0);
    } finally {
      p.child.kill("SIGKILL");
    }
  });

  it("ends when asked to at any moment of its start", async () => {
    // A request that arrives before the event loop runs must still be honoured when it starts.
    for (const delay of [0, 50, 150, 300, 500, 800, 1500]) {
      const p = launch(display, newHome());
      try {
        await new Promise((r) => setTimeout(r, delay));
        p.child.kill("SIGTERM");
        const code = await Promise.race([p.exited, new Promise((r) => setTimeout(() => r("still running"), 10000))]);
        // Only a signal that comes before the program runs its first instruction ends it by the default action (no code).
        expect([0, null], `SIGTERM after ${delay} ms`).toContain(code);
      } finally {
        p.child.kill("SIGKILL");
        await p.exited;
      }
    }
  });

  it("ends with the start-up failure code 101 when there is no display", async () => {
    const p = launch(display, newHome(), [], { DISPLAY: ":9999", WAYLAND_DISPLAY: "" });
    try {
      expect(await p.exited).toBe(101);
    } finally {
      p.child.kill("SIGKILL");
    }
  });

  it("keeps the page's local storage across a restart", async () => {
    const home = freshHome();
    const first = launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
    await waitVisible(display);
    first.child.kill("SIGTERM");
    expect(await first.exited).toBe(0);
    expect(await storedLocal(home, "vantry_language")).toBe("en");

    // A second start with a French system keeps the stored choice: it read the store back.
    const second = launch(display, home, [], { LANGUAGE: "fr", LANG: "fr_FR.UTF-8" });
    await waitVisible(display);
    second.child.kill("SIGTERM");
    expect(await second.exited).toBe(0);
    expect(await storedLocal(home, "vantry_language")).toBe("en");
  });
});
