// The real program in Tidy mode: the built-in folders with the test home's user folders, and a
// history entry left in progress by an earlier run is stored as interrupted after the start.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { artifact, until } from "../harness";
import { geometry, launch, newHome, seedLocal as seed, storedLocal as stored, useDisplay, waitVisible, type Display } from "../desktop";
import { pagePainted, screenshot } from "./screen";

let display: Display;
useDisplay((d) => (display = d));

// A stored value once the running program has written it (null while absent or unreadable).
const storedNow = (home: string, key: string) => stored(home, key).catch(() => null);

async function runOnce(home: string, settle: (window: { x: number; y: number }) => Promise<void>): Promise<void> {
  const p = launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8" });
  try {
    const [id] = await waitVisible(display);
    await settle(await geometry(display, id!));
    p.child.kill("SIGTERM");
    expect(await p.exited).toBe(0);
  } finally {
    p.child.kill("SIGKILL");
  }
}

describe("desktop Tidy mode", () => {
  it("shows the three built-in folders and marks an entry left in progress as interrupted", async () => {
    const home = newHome();
    for (const d of ["Downloads", "Desktop", "Documents"]) fs.mkdirSync(path.join(home, d), { recursive: true });
    await runOnce(home, async () => {
      // The first start's storage is on disk before the program is ended.
      expect(await until(() => storedNow(home, "vantry_schema_version"), (v) => v !== null, 60_000)).toBe("2");
    });
    const entry = {
      id: "left",
      timestamp: new Date().toISOString(),
      categoryName: "Downloads",
      presetName: "Classic",
      filesCount: 1,
      files: [{ source: `${home}/Downloads/a.pdf`, destination: `${home}/Downloads/Documents/a.pdf`, fileName: "a.pdf" }],
      canUndo: true,
      inProgress: true,
    };
    seed(home, { vantry_last_mode: "ranger", vantry_ranger_actions: JSON.stringify([entry]) });
    await runOnce(home, async (window) => {
      // The start has marked the entry and stored the sidebar's order.
      await until(() => storedNow(home, "vantry_ranger_actions"), (v) => JSON.parse(v ?? "[]")[0]?.interrupted === true, 60_000);
      await until(() => storedNow(home, "vantry_ranger_sidebar_order"), (v) => v !== null, 60_000);
      expect(await pagePainted(display.name, window)).toBe(true);
      await screenshot(display.name, artifact("desktop-tidy-en.png"));
    });
    const history = JSON.parse((await stored(home, "vantry_ranger_actions")) ?? "[]");
    expect(history[0]).toMatchObject({ id: "left", interrupted: true, canUndo: true });
    expect(history[0].inProgress).toBeUndefined();
    expect(await stored(home, "vantry_ranger_sidebar_order")).toBe('["downloads","desktop","documents"]');
  });
});
