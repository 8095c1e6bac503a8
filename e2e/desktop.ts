// Runs the real desktop program under a virtual display (Xvfb) for smoke tests.
import { execFile, execFileSync, spawn, type ChildProcess } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll } from "vitest";
import { BUILD_DIR, ownProcess, PATIENCE, tempDir, until } from "./harness";

const run = promisify(execFile);

export interface Display {
  name: string;
  stop(): Promise<void>;
  /** The programs launched on it, newest last: what a failed wait reports. */
  programs: Program[];
  server: ChildProcess;
}

export async function startDisplay(width = 1920, height = 1080): Promise<Display> {
  const fdRead = await new Promise<{ child: ChildProcess; name: string }>((resolve, reject) => {
    const child = ownProcess(
      spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], {
        stdio: ["ignore", "ignore", "ignore", "pipe"],
      }),
    );
    let text = "";
    child.stdio[3]!.on("data", (d: Buffer) => {
      text += d.toString();
      if (text.includes("\n")) resolve({ child, name: `:${text.trim()}` });
    });
    child.once("exit", (c) => reject(new Error(`Xvfb exited with ${c}`)));
  });
  return {
    name: fdRead.name,
    programs: [],
    server: fdRead.child,
    // Awaits the exit: Xvfb removes its lock and socket only then.
    stop: async () => {
      const { child } = fdRead;
      if (child.exitCode !== null || child.signalCode !== null) return;
      const gone = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await gone;
    },
  };
}

export interface Program {
  child: ChildProcess;
  exited: Promise<number | null>;
  /** The last of what it wrote on its error output. */
  errors(): string;
}

const ERROR_TAIL = 4000;

/** An empty home: the program's first start, with the questionnaire. */
export function freshHome(): string {
  return tempDir("vantry-desktop-");
}

/** A home whose user is past the first start, chose this language and switched the welcome dialog off. */
export function newHome(language: "fr" | "en" = "en"): string {
  const home = freshHome();
  seedLocal(home, {
    vantry_language: language,
    vantry_onboarding_done: "true",
    vantry_settings: JSON.stringify({ showDeleteConfirmation: true, showWelcomeOnStartup: false }),
  });
  return home;
}

/** Writes values into the web view's storage file (made in its own layout when absent) while the program is not running. */
export function seedLocal(home: string, values: Record<string, string>): void {
  const file = localStorageFile(home);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const statements = ["CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);"];
  for (const [key, value] of Object.entries(values)) {
    const hex = Buffer.from(value, "utf16le").toString("hex");
    statements.push(`insert or replace into ItemTable (key, value) values ('${key.replace(/'/g, "''")}', x'${hex}');`);
  }
  execFileSync("sqlite3", ["-cmd", ".timeout 10000", file, statements.join("\n")]);
}

export function launch(display: Display, home: string, args: string[] = [], env: Record<string, string> = {}): Program {
  const child = ownProcess(spawn(path.join(BUILD_DIR, "vantry"), args, {
    env: {
      ...process.env,
      DISPLAY: display.name,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      XDG_RUNTIME_DIR: home,
      NO_AT_BRIDGE: "1",
      WEBKIT_DISABLE_COMPOSITING_MODE: "1",
      ...env,
    },
    stdio: ["ignore", "ignore", "pipe"],
  }));
  let errors = "";
  child.stderr!.on("data", (d: Buffer) => {
    if (process.env.VANTRY_E2E_VERBOSE) process.stderr.write(d);
    errors = (errors + d.toString()).slice(-ERROR_TAIL);
  });
  const exited = new Promise<number | null>((resolve) => child.on("exit", (code) => resolve(code)));
  const program = { child, exited, errors: () => errors };
  display.programs.push(program);
  return program;
}

const ended = (p: Program) => p.child.exitCode !== null || p.child.signalCode !== null;

// What each program launched on the display did, for a wait that found no window.
function programsReport(display: Display): string {
  const { server } = display;
  const xvfb = server.exitCode !== null || server.signalCode !== null ? `Xvfb ended (code ${server.exitCode}, signal ${server.signalCode})` : "Xvfb running";
  return [xvfb, ...display.programs
    .map((p, i) => {
      const state = ended(p) ? `ended (code ${p.child.exitCode}, signal ${p.child.signalCode})` : "running";
      const tail = p.errors().trim();
      return `program ${i + 1} (pid ${p.child.pid}): ${state}${tail ? `; its error output ends:\n${tail}` : ""}`;
    })].join("\n");
}

// Visible top-level windows titled exactly "Vantry".
export async function visibleWindows(display: Display): Promise<string[]> {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Vantry$"], {
      env: { ...process.env, DISPLAY: display.name },
    });
    return stdout.split("\n").filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

export async function geometry(display: Display, id: string): Promise<{ width: number; height: number; x: number; y: number }> {
  const { stdout } = await run("xdotool", ["getwindowgeometry", "--shell", id], {
    env: { ...process.env, DISPLAY: display.name },
  });
  const v = (k: string) => Number(new RegExp(`^${k}=(-?\\d+)`, "m").exec(stdout)?.[1]);
  return { width: v("WIDTH"), height: v("HEIGHT"), x: v("X"), y: v("Y") };
}

// Gives up early once every program launched on the display has ended: none can show one then.
export async function waitVisible(display: Display, ms = PATIENCE): Promise<string[]> {
  const allEnded = () => display.programs.length > 0 && display.programs.every(ended);
  const shown = await until(() => visibleWindows(display), (w) => w.length > 0 || allEnded(), ms);
  const why = allEnded() ? "every program launched on it ended" : `within ${ms / 1000} s`;
  if (shown.length === 0) throw new Error(`no Vantry window shown on ${display.name}: ${why}\n${programsReport(display)}`);
  return shown;
}

// One virtual display for a test file's tests.
export function useDisplay(ready: (display: Display) => void): void {
  let display: Display | undefined;
  beforeAll(async () => {
    display = await startDisplay();
    ready(display);
  });
  afterAll(async () => {
    await display?.stop();
  });
}

/** The web view's local-storage file of the main page in this home. */
export function localStorageFile(home: string): string {
  return path.join(home, ".local/share/app.vantry.desktop/webview/localstorage/vantry_localhost_0.localstorage");
}

// A value of the page's local storage, read from the web view's own file (null when absent).
// The web view's storage process may still be committing for a moment after the program has
// ended, so an absent value is read again for up to 5 s.
export async function storedLocal(home: string, key: string): Promise<string | null> {
  const file = localStorageFile(home);
  const read = async (): Promise<string | null> => {
    if (!fs.existsSync(file)) return null;
    const hex = execFileSync("sqlite3", ["-cmd", ".timeout 10000", file, `select hex(value) from ItemTable where key = '${key}'`])
      .toString()
      .trim();
    return hex ? Buffer.from(hex, "hex").toString("utf16le") : null;
  };
  return until(read, (v) => v !== null, 5000);
}
