// Starts the native test host (the real core behind the headless backend) and drives its
// pages in Debian's Chromium. Each host gets its own empty home folder.
import { spawn, type ChildProcess } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { chromium, type Browser, type BrowserContext, type Locator, type Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { texts } from "../frontend/appShell/texts";

export const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
export const BUILD_DIR = process.env.VANTRY_BUILD_DIR ?? path.join(ROOT, "build");
export const ARTIFACTS = path.join(ROOT, "e2e", "artifacts");

export interface HostWindow {
  label: string;
  url: string;
  visible: boolean;
  focused: boolean;
  minimized: boolean;
  maximized: boolean;
  width: number;
  height: number;
  x: number;
  y: number;
  [key: string]: unknown;
}

export interface Host {
  port: number;
  token: string;
  home: string;
  origin: string;
  process: ChildProcess;
  exited: Promise<number | null>;
  windows(): Promise<HostWindow[]>;
  window(label: string): Promise<HostWindow | undefined>;
  stop(): Promise<void>;
}

// What a test file made in the temporary folder and the processes it started: removed and ended
// after its tests (e2e/cleanup.ts) even when a test failed or timed out, so a run leaves nothing.
const madeDirs: string[] = [];
const started = new Set<ChildProcess>();
const openBrowsers = new Set<{ close(): Promise<unknown> }>();

/** A new folder in the temporary folder, removed after the file's tests. */
export function tempDir(prefix: string): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  madeDirs.push(dir);
  return dir;
}

/** Ends `child` after the file's tests if it is still running then. */
export function ownProcess<T extends ChildProcess>(child: T): T {
  if (child.exitCode !== null || child.signalCode !== null) return child;
  started.add(child);
  child.once("exit", () => started.delete(child));
  return child;
}

/** Closes `browser` (or a persistent context) after the file's tests if it is still open then. */
export function ownBrowser<T extends Browser | BrowserContext>(browser: T): T {
  openBrowsers.add(browser);
  const forget = () => openBrowsers.delete(browser);
  if ("contexts" in browser) (browser as Browser).on("disconnected", forget);
  else (browser as BrowserContext).on("close", forget);
  return browser;
}

/** A loopback port nobody listens on now, for a host that must keep its port across a restart. */
export async function freePort(): Promise<number> {
  const server = net.createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as net.AddressInfo;
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/** Ends every process and browser the file started, then removes its folders. */
export async function cleanUp(): Promise<void> {
  await Promise.all([...openBrowsers].map((b) => b.close().catch(() => undefined)));
  await Promise.all(
    [...started].map(
      (child) =>
        new Promise<void>((resolve) => {
          child.once("exit", () => resolve());
          if (!child.kill("SIGKILL") || child.exitCode !== null || child.signalCode !== null) resolve();
        }),
    ),
  );
  for (const dir of madeDirs.splice(0)) fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
}

export async function startHost(opts: { args?: string[]; home?: string; env?: Record<string, string> } = {}): Promise<Host> {
  const home = opts.home ?? tempDir("vantry-e2e-");
  const child = ownProcess(spawn(path.join(BUILD_DIR, "vantry_test_host"), opts.args ?? [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      ...opts.env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  }));
  const exited = new Promise<number | null>((resolve) => child.on("exit", (code) => resolve(code)));
  child.stderr?.on("data", (d) => process.env.VANTRY_E2E_VERBOSE && process.stderr.write(d));
  const lines = readline.createInterface({ input: child.stdout! });
  const first = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("test host did not start")), 10_000);
    lines.once("line", (l) => {
      clearTimeout(timer);
      resolve(l);
    });
    child.once("exit", (code) => reject(new Error(`test host exited with ${code}`)));
  });
  const { port, token } = JSON.parse(first) as { port: number; token: string };
  const origin = `http://127.0.0.1:${port}`;
  const windows = async (): Promise<HostWindow[]> => {
    const res = await fetch(`${origin}/__vantry/control/windows`, { headers: { "X-Vantry-Token": token } });
    return (await res.json()) as HostWindow[];
  };
  return {
    port,
    token,
    home,
    origin,
    process: child,
    exited,
    windows,
    window: async (label) => (await windows()).find((w) => w.label === label),
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
      await exited;
    },
  };
}

/**
 * Every page of a context made by `browser.newContext` starts as a user past the first start who
 * switched the welcome dialog off, so tests of other screens meet those screens. Tests of the
 * first start and the welcome dialog take a `freshContext`.
 */
export function settleUser(): void {
  try {
    // Once per tab: a reload after the test emptied the storage meets what a user would.
    if (sessionStorage.getItem("vantry-e2e-settled")) return;
    sessionStorage.setItem("vantry-e2e-settled", "1");
    // The language a first start would choose, before other keys make the storage look used.
    let used = false;
    for (let i = 0; i < localStorage.length; i++) used ||= localStorage.key(i)?.startsWith("vantry_") ?? false;
    if (!used) localStorage.setItem("vantry_language", navigator.language.toLowerCase().startsWith("fr") ? "fr" : "en");
    if (localStorage.getItem("vantry_onboarding_done") === null) localStorage.setItem("vantry_onboarding_done", "true");
    if (localStorage.getItem("vantry_settings") === null) {
      localStorage.setItem("vantry_settings", JSON.stringify({ showDeleteConfirmation: true, showWelcomeOnStartup: false }));
    }
  } catch {
    /* a page without storage */
  }
}

const plainContexts = new WeakMap<Browser, Browser["newContext"]>();

/** A context whose storage starts empty: the program's first start. */
export function freshContext(browser: Browser, options?: Parameters<Browser["newContext"]>[0]): ReturnType<Browser["newContext"]> {
  const plain = plainContexts.get(browser);
  if (!plain) throw new Error("freshContext needs a browser from launchBrowser");
  return plain(options);
}

export async function launchBrowser(): Promise<Browser> {
  const browser = ownBrowser(await launchChromium());
  const bare = browser.newContext.bind(browser);
  // Every context of the run waits up to the shared bound.
  const plain: Browser["newContext"] = async (options) => {
    const context = await bare(options);
    context.setDefaultTimeout(PATIENCE);
    return context;
  };
  plainContexts.set(browser, plain);
  browser.newContext = async (options) => {
    const context = await plain(options);
    await context.addInitScript(settleUser);
    return context;
  };
  return browser;
}

function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
    ],
  });
}

// Opens the page of one of the host's windows; console errors are collected for checks.
export async function openWindow(
  host: Host,
  context: BrowserContext,
  label = "main",
): Promise<{ page: Page; errors: string[] }> {
  const w = await host.window(label);
  if (!w) throw new Error(`no window ${label}`);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(w.url);
  return { page, errors };
}

// Calls a command from inside the page, over the same channel as the page's client.
export async function pageInvoke(page: Page, cmd: string, args: Record<string, unknown> = {}): Promise<{ ok?: unknown; err?: string }> {
  return page.evaluate(
    async ([cmd, args]) => {
      const w = new URLSearchParams(location.search).get("vantry-window") ?? sessionStorage.getItem("vantry-window");
      const res = await fetch(`/__vantry/ipc?w=${encodeURIComponent(w ?? "")}`, {
        method: "POST",
        body: JSON.stringify({ cmd, args }),
      });
      return res.json();
    },
    [cmd, args] as const,
  );
}

// Collects the payloads of one event that reach this page, in `window[store]`.
export async function collectEvents(page: Page, event: string, store: string): Promise<void> {
  await page.evaluate(
    async ([event, store]) => {
      const w = new URLSearchParams(location.search).get("vantry-window") ?? sessionStorage.getItem("vantry-window");
      const got: unknown[] = [];
      (window as unknown as Record<string, unknown[]>)[store] = got;
      const source = new EventSource(`/__vantry/events?w=${encodeURIComponent(w ?? "")}`);
      source.onmessage = (m) => {
        const e = JSON.parse(m.data) as { event: string; payload: unknown };
        if (e.event === event) got.push(e.payload);
      };
      await new Promise((resolve) => (source.onopen = resolve));
    },
    [event, store] as const,
  );
  const listened = await pageInvoke(page, "plugin:event|listen", { event });
  if (listened.err) throw new Error(listened.err);
}

/**
 * A program that a test kills and starts again as the same user: the same home, port (so the
 * page's origin and storage stay) and browser profile, kept on disk between starts.
 */
export function restartable(home: string, options: { locale?: string } = {}) {
  const ready = (async () => ({ port: await freePort(), profile: fs.mkdtempSync(path.join(home, "profile-")) }))();
  return {
    start: async (): Promise<Host> => startHost({ home, env: { VANTRY_TEST_HOST_PORT: String((await ready).port) } }),
    /** The main window's page in a browser over the kept profile. */
    open: async (host: Host): Promise<{ context: BrowserContext; page: Page }> => {
      const context = ownBrowser(
        await chromium.launchPersistentContext((await ready).profile, {
          executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
          headless: true,
          locale: options.locale,
          args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
        }),
      );
      context.setDefaultTimeout(PATIENCE);
      await context.addInitScript(settleUser);
      const page = await context.newPage();
      await page.goto((await host.window("main"))!.url);
      return { context, page };
    },
  };
}

/** Pauses the page's installed clock a moment from now. */
export async function pauseClockSoon(page: Page): Promise<void> {
  // The page's time moves on while the moment is chosen: on a loaded machine, by more than a second.
  for (let lead = 1000; ; lead *= 2) {
    const at = await page.evaluate((ms) => Date.now() + ms, lead);
    if (await page.clock.pauseAt(at).then(() => true, () => false)) return;
  }
}

/**
 * How long a test waits for something it expects to happen before calling it a hang: far above an
 * honest run on a loaded machine, since the wait ends as soon as the state shows.
 */
export const PATIENCE = 60_000;

export async function until<T>(probe: () => Promise<T>, ok: (v: T) => boolean, ms = PATIENCE): Promise<T> {
  const end = Date.now() + ms;
  let v = await probe();
  while (!ok(v) && Date.now() < end) {
    await new Promise((r) => setTimeout(r, 50));
    v = await probe();
  }
  return v;
}

/**
 * Sends a drag enter until the page shows it took it: pages subscribe to drag events once mounted,
 * and on a loaded machine the first enter can come before that. `enter` answers false when no page
 * listened (the host's answer to a drag), which is sent again at once.
 */
export async function enterUntilShown(enter: () => Promise<unknown>, shown: Locator, ms = 20_000): Promise<void> {
  const answered = await until(
    async () => {
      if ((await enter()) === false) return false;
      return shown.waitFor({ timeout: 1000 }).then(() => true, () => false);
    },
    (ok) => ok,
    ms,
  );
  if (!answered) throw new Error("the page never took the drag");
}

/**
 * Visible elements whose shown part reaches past the window's edges. What a scrolling or clipping
 * parent hides is not shown, so only the part inside every such parent counts.
 */
export async function outsideTheWindow(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    for (const el of document.body.querySelectorAll("*")) {
      const style = getComputedStyle(el);
      if (style.visibility !== "visible" || style.display === "none") continue;
      let { left, top, right, bottom } = el.getBoundingClientRect();
      for (let a = el.parentElement; a && a !== document.body && right > left && bottom > top; a = a.parentElement) {
        const s = getComputedStyle(a);
        if (s.overflowX === "visible" && s.overflowY === "visible") continue;
        const clip = a.getBoundingClientRect();
        left = Math.max(left, clip.left);
        top = Math.max(top, clip.top);
        right = Math.min(right, clip.right);
        bottom = Math.min(bottom, clip.bottom);
      }
      if (right - left < 1 || bottom - top < 1) continue;
      if (left < -0.5 || top < -0.5 || right > innerWidth + 0.5 || bottom > innerHeight + 0.5) {
        const name = el.tagName.toLowerCase() + (el.id ? `#${el.id}` : "");
        found.push(`${name} "${(el.textContent ?? "").trim().slice(0, 40)}" at ${Math.round(left)},${Math.round(top)}-${Math.round(right)},${Math.round(bottom)}`);
      }
    }
    return found;
  });
}

/** The folder's entries, none when it is gone: one read, so the program may remove the folder at any
 *  moment without failing the test (checking first and listing after would race it). */
export function entriesOf(dir: string): fs.Dirent[] {
  try {
    return fs.readdirSync(dir, { withFileTypes: true });
  } catch (e) {
    if ((e as NodeJS.ErrnoException).code === "ENOENT") return [];
    throw e;
  }
}

/** Every file below the folder, links left out (they are not followed either). */
export function filesUnder(dir: string): string[] {
  return entriesOf(dir).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isSymbolicLink()) return [];
    return e.isDirectory() ? filesUnder(p) : [p];
  });
}

export function artifact(name: string): string {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  return path.join(ARTIFACTS, name);
}

export type HostOptions = Parameters<typeof startHost>[0];

// The browser and host of `useHost`: each test file has its own module instances, so these are
// that file's own, set before its tests run.
export let browser: Browser;
export let host: Host;

// One browser and one host for a test file's tests, stopped after them. `opts` may be a function,
// run just before the host starts (to prepare its home).
export function useHost(opts: HostOptions | (() => HostOptions) = {}): void {
  beforeAll(async () => {
    browser = await launchBrowser();
    host = await startHost(typeof opts === "function" ? opts() : opts);
  });
  afterAll(async () => {
    await host?.stop();
    await browser?.close();
  });
}

// A control request of the test host (answers dialogs, delivers drags, lists windows).
export async function control<T = unknown>(host: Host, name: string, body: unknown = {}): Promise<T> {
  const res = await fetch(`${host.origin}/__vantry/control/${name}`, {
    method: "POST",
    headers: { "X-Vantry-Token": host.token },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${name}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

/** Waits for the next native dialog of the host and answers it (null cancels). */
export async function answerDialog(host: Host, answer: unknown, ms = 5000): Promise<{ id: number; title: string }> {
  const pending = await until(
    () => control<{ id: number; title: string }[]>(host, "dialogs"),
    (list) => list.length > 0,
    ms,
  );
  if (pending.length === 0) throw new Error("no dialog opened");
  await control(host, "dialog-answer", { id: pending[0].id, answer });
  return pending[0];
}

/**
 * The records of a JSON-lines file another process appends to, in order: whole lines only, so a
 * record still being written is left for a later read.
 */
export function jsonLines<T>(file: string): T[] {
  if (!fs.existsSync(file)) return [];
  const text = fs.readFileSync(file, "utf8");
  return text
    .slice(0, text.lastIndexOf("\n") + 1)
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line) as T);
}

/** What the program handed to the desktop (folders, documents, links), in order. */
export function launches(host: Host): { kind: string; target: string }[] {
  return jsonLines(path.join(host.home, ".vantry-launches.jsonl"));
}

export type Lang = "fr" | "en";

/** A dictionary text with its {name} fields filled; the expected texts are never retyped. */
export const tr = (lang: Lang, key: string, params: Record<string, string | number> = {}): string =>
  texts[lang][key].replace(/\{(\w+)\}/g, (m, name: string) => (name in params ? String(params[name]) : m));

/** Every path under `dir`, relative, folders before their contents. Names that are not UTF-8
 *  come back with U+FFFD and cannot be opened again by that name. */
export const listing = (dir: string): string[] =>
  fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() && !e.name.includes("\ufffd") ? [e.name, ...listing(path.join(dir, e.name)).map((c) => `${e.name}/${c}`)] : [e.name],
  );

/** Waits for the page to paint `n` more frames: what a render decided in the meantime is on screen. */
export async function paintedFrames(page: Page, n = 3): Promise<void> {
  await page.evaluate(async (count) => {
    for (let i = 0; i < count; i++) await new Promise((r) => requestAnimationFrame(r));
  }, n);
}
