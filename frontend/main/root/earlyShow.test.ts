// The page's first script: the look from the first frame, and a window shown before the module
// script only when nothing that script does first would change it.
import fs from "node:fs";
import path from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import { LOOK_BACKGROUND } from "../kit/look";
import { showWindowEarly, type EarlyPage } from "./earlyShow";

type Answers = Record<string, { ok?: unknown; err?: string }>;

function page(opts: { stored?: Record<string, string>; systemDark?: boolean; screen?: [number, number]; answers?: Answers; bridge?: boolean } = {}) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const store = new Map(Object.entries({ vantry_onboarding_done: "true", ...opts.stored }));
  const answers: Answers = { started_in_background: { ok: false }, ...opts.answers };
  const [availWidth, availHeight] = opts.screen ?? [1920, 1040];
  const p: EarlyPage = {
    document,
    localStorage: { getItem: (k: string) => store.get(k) ?? null } as Storage,
    matchMedia: ((q: string) => ({ matches: q.includes("dark") && opts.systemDark === true })) as unknown as Window["matchMedia"],
    screen: { availWidth, availHeight } as Screen,
  };
  if (opts.bridge !== false) {
    p.webkit = {
      messageHandlers: {
        vantry: {
          postMessage: async (message: string) => {
            const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
            calls.push({ cmd, args });
            return JSON.stringify(answers[cmd] ?? { ok: null });
          },
        },
      },
    };
  }
  return { page: p, calls, cmds: () => calls.map((c) => c.cmd) };
}

const isDark = () => document.documentElement.classList.contains("dark");

beforeEach(() => {
  document.documentElement.className = "";
});

describe("the look from the first frame", () => {
  it.each([
    ["dark stored", { vantry_theme: "dark" }, false, "dark"],
    ["light stored on a dark system", { vantry_theme: "light" }, true, "light"],
    ["auto on a dark system", { vantry_theme: "auto" }, true, "dark"],
    ["nothing stored on a light system", {}, false, "light"],
  ] as const)("%s: the page and the window's background take the %s look", async (_label, stored, systemDark, look) => {
    const p = page({ stored, systemDark });
    await showWindowEarly(p.page);
    expect(isDark()).toBe(look === "dark");
    expect(p.calls[0]).toEqual({ cmd: "plugin:window|set_background_color", args: { value: [...LOOK_BACKGROUND[look]] } });
  });

  it("outside the desktop program only the page takes the look", async () => {
    const p = page({ stored: { vantry_theme: "dark" }, bridge: false });
    expect(await showWindowEarly(p.page)).toBe(false);
    expect(isDark()).toBe(true);
  });

  it("each look's window background is the page's own background token", () => {
    const css = fs.readFileSync(path.join(__dirname, "../../styles/theme.css"), "utf8");
    const tokens = [...css.matchAll(/--background:\s*(\d+) (\d+)% (\d+)%;/g)].map((m) => m.slice(1).map(Number));
    const rgb = ([h, s, l]: number[]) => {
      const f = (n: number) => {
        const k = (n + h / 30) % 12;
        const a = (s / 100) * Math.min(l / 100, 1 - l / 100);
        return Math.round(255 * (l / 100 - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
      };
      return [f(0), f(8), f(4)];
    };
    expect(tokens.map(rgb)).toEqual([[...LOOK_BACKGROUND.light], [...LOOK_BACKGROUND.dark]]);
  });
});

describe("when the window shows before the module script", () => {
  it.each([
    ["a returning user's start in the foreground", {}, true, ["plugin:window|set_background_color", "started_in_background", "plugin:window|show"]],
    ["a start at log-on", { answers: { started_in_background: { ok: true } } }, false, ["plugin:window|set_background_color", "started_in_background"]],
    ["a failed question: left to the module script", { answers: { started_in_background: { err: "boom" } } }, false, ["plugin:window|set_background_color", "started_in_background"]],
    ["a first start (the questionnaire sizes the window)", { stored: { vantry_onboarding_done: "" } }, false, ["plugin:window|set_background_color"]],
    ["a monitor smaller than the window (the script fits it)", { screen: [1366, 728] as [number, number] }, false, ["plugin:window|set_background_color"]],
  ])("%s", async (_label, opts, shown, cmds) => {
    const p = page(opts);
    expect(await showWindowEarly(p.page)).toBe(shown);
    expect(p.cmds()).toEqual(cmds);
  });
});
