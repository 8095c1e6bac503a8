// The settings in the real program: the "auto" theme follows the desktop's colour scheme live
// through a stand-in settings portal on a private session bus, "light" does not; the contact
// section's copy button puts the address on the clipboard.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import path from "node:path";
import readline from "node:readline";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifact, BUILD_DIR, ownProcess, until } from "../harness";
import { geometry, launch, newHome, seedLocal, storedLocal, useDisplay, waitVisible, type Display, type Program } from "../desktop";
import { actUntilChanged, meanBrightness, pagePainted, screenshot } from "./screen";
import { CONTACT_EMAIL } from "../../frontend/main/root/siteConfig";

const run = promisify(execFile);
let display: Display;
useDisplay((d) => (display = d));

// A private session bus and the stand-in portal on it.
let bus: ChildProcess;
let address: string;
let portal: ChildProcess;
let portalLines: readline.Interface;

async function firstLine(child: ChildProcess): Promise<string> {
  const lines = readline.createInterface({ input: child.stdout! });
  return new Promise((resolve, reject) => {
    lines.once("line", (l) => {
      lines.close();
      resolve(l);
    });
    child.once("exit", (code) => reject(new Error(`exited with ${code}`)));
  });
}

beforeAll(async () => {
  bus = ownProcess(spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "ignore"] }));
  address = (await firstLine(bus)).trim();
  portal = ownProcess(
    spawn(path.join(BUILD_DIR, "vantry_desktop_probe"), ["portal", "0"], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
      stdio: ["pipe", "pipe", "inherit"],
    }),
  );
  portalLines = readline.createInterface({ input: portal.stdout! });
  await new Promise<void>((resolve) => portalLines.once("line", () => resolve()));
});
afterAll(() => {
  portal?.stdin?.end();
  portal?.kill("SIGTERM");
  bus?.kill("SIGTERM");
});

async function announce(value: number): Promise<void> {
  const said = new Promise<void>((resolve) => portalLines.once("line", () => resolve()));
  portal.stdin!.write(`${value}\n`);
  await said;
}

function start(home: string): Program {
  return launch(display, home, [], { LANGUAGE: "en", LANG: "en_US.UTF-8", DBUS_SESSION_BUS_ADDRESS: address });
}

async function stop(p: Program): Promise<void> {
  p.child.kill("SIGTERM");
  expect(await p.exited).toBe(0);
}

// The window's mean brightness: the light look is far above the middle, the dark one far below.
async function look(window: { x: number; y: number; width: number; height: number }): Promise<"light" | "dark"> {
  return (await meanBrightness(display.name, window.x, window.y, window.width, window.height)) > 128 ? "light" : "dark";
}

async function lookBecomes(window: Parameters<typeof look>[0], wanted: "light" | "dark"): Promise<"light" | "dark"> {
  return until(() => look(window), (l) => l === wanted, 60_000);
}

describe("theme", () => {
  it("'auto' follows the desktop's colour scheme live; 'light' does not", async () => {
    const home = newHome();
    let p = start(home);
    try {
      const [id] = await waitVisible(display);
      const window = await geometry(display, id!);
      // Painted by the page first: an empty window is light too.
      expect(await pagePainted(display.name, window)).toBe(true);
      expect(await lookBecomes(window, "light")).toBe("light");
      await announce(1);
      expect(await lookBecomes(window, "dark")).toBe("dark");
      await screenshot(display.name, artifact("desktop-theme-auto-dark.png"));
      await announce(0);
      expect(await lookBecomes(window, "light")).toBe("light");
      await stop(p);

      // The same desktop, dark from the start, with the light theme chosen.
      await until(() => storedLocal(home, "vantry_schema_version"), (v) => v !== null, 60_000);
      seedLocal(home, { vantry_theme: "light" });
      await announce(1);
      p = start(home);
      const [again] = await waitVisible(display);
      const window2 = await geometry(display, again!);
      // Painted with the theme it chose at start.
      expect(await pagePainted(display.name, window2)).toBe(true);
      expect(await look(window2)).toBe("light");
      await announce(0);
      await announce(1);
      // An absence check: nothing records that the page heard the change and kept its theme.
      await new Promise((r) => setTimeout(r, 1500));
      expect(await look(window2)).toBe("light");
      await stop(p);
    } finally {
      p.child.kill("SIGKILL");
    }
  });

  // The window shows before the page's module script has run: what it shows then must already be
  // the chosen look, never a light page that turns dark a moment later.
  it.each([
    ["'dark' on a light desktop", "dark", 0],
    ["'auto' on a dark desktop", "auto", 1],
  ] as const)("%s: dark from the window's first frame", async (_label, theme, desktopDark) => {
    const home = newHome();
    seedLocal(home, { vantry_theme: theme });
    await announce(desktopDark);
    const p = start(home);
    try {
      const [id] = await waitVisible(display);
      const window = await geometry(display, id!);
      expect(await look(window)).toBe("dark");
      expect(await pagePainted(display.name, window)).toBe(true);
      expect(await look(window)).toBe("dark");
      await stop(p);
    } finally {
      p.child.kill("SIGKILL");
    }
  });
});

async function click(window: { x: number; y: number }, x: number, y: number): Promise<void> {
  await run("xdotool", ["mousemove", "--sync", String(window.x + x), String(window.y + y), "click", "1"], { env: { ...process.env, DISPLAY: display.name } });
}

describe("contact", () => {
  it("the copy button puts the contact address on the clipboard", async () => {
    const home = newHome();
    const p = start(home);
    try {
      const [id] = await waitVisible(display);
      const window = await geometry(display, id!);
      expect(await pagePainted(display.name, window)).toBe(true);
      // The dialog's place in the 1280 × 800 window, under the title bar: the "Contact and
      // support" entry, then the first copy button; each click waits for the dialog to show what
      // the next one hits.
      const around = (x: number, y: number) => ({ x: window.x + x - 40, y: window.y + y - 10, width: 80, height: 20 });
      expect(await actUntilChanged(display.name, around(306, 341), () => click(window, 83, 758))).toBe(true);
      expect(await actUntilChanged(display.name, around(1002, 223), () => click(window, 306, 341))).toBe(true);
      await click(window, 1002, 223);
      const text = await until(
        () => run(path.join(BUILD_DIR, "vantry_desktop_probe"), ["clipboard"], { env: { ...process.env, DISPLAY: display.name } }).then((r) => r.stdout, () => ""),
        (t) => t !== "",
      );
      await screenshot(display.name, artifact("desktop-settings-contact.png"));
      expect(text).toBe(CONTACT_EMAIL);
      await stop(p);
    } finally {
      p.child.kill("SIGKILL");
    }
  });
});
