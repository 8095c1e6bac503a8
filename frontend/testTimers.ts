// Keeps count of the timers, intervals and animation frames started through a global object, with
// where each was started, so a test file can be told which of its timers outlived it.

/**
 * How long a test waits for state it expects before calling it a hang: never a speed check, a
 * loaded machine may take many times the usual second to load a module or settle a render.
 */
export const STATE_WAIT = { timeout: 30_000 } as const;

type Kind = "setTimeout" | "setInterval" | "requestAnimationFrame";

interface Started {
  kind: Kind;
  delay: number;
  where: string;
}

interface TimerGlobals {
  setTimeout: typeof setTimeout;
  clearTimeout: typeof clearTimeout;
  setInterval: typeof setInterval;
  clearInterval: typeof clearInterval;
  requestAnimationFrame?: typeof requestAnimationFrame;
  cancelAnimationFrame?: typeof cancelAnimationFrame;
}

export interface TimerWatch {
  /** Lets the timers already due (a zero delay) run: they end with the turn, not after it. */
  settle(): Promise<void>;
  /** One line per place with timers still pending: their kind, delay and the code that started them. */
  pending(): string[];
  clearAll(): void;
}

const WATCH_FRAMES = /testTimers\.ts|^Error:?$/;
const OWN_FRAMES = /node_modules|node:internal/;
const RUNTIME_FRAME = /node:internal|\(node:/;
// A frame in a source file of the program or its tests, not the runtime's nor a package's.
const SOURCE_FRAME = /\.[cm]?[jt]sx?:\d+:\d+\)?$/;

/**
 * Whether code of ours started the timer, from the frames below the watch (nearest first). The
 * runtime keeps timers of its own (the HTTP client's clock, unreferenced), started through the
 * same global from its own code, whoever called into it: those are not a test file's to end.
 */
export function startedByUs(frames: readonly string[]): boolean {
  const below = frames.filter((l) => !WATCH_FRAMES.test(l));
  if (below.length > 0 && RUNTIME_FRAME.test(below[0])) return false;
  return below.some((l) => SOURCE_FRAME.test(l) && !OWN_FRAMES.test(l));
}

/** The frames below the watch, deep enough to reach our code under a package's. */
function callers(): string[] {
  const limit = Error.stackTraceLimit;
  Error.stackTraceLimit = 40;
  const stack = new Error().stack ?? "";
  Error.stackTraceLimit = limit;
  return stack
    .split("\n")
    .map((l) => l.trim())
    .filter((l) => l && !WATCH_FRAMES.test(l));
}

/** Where our code started a timer, or null for the runtime's own. */
function startedAt(): string | null {
  const frames = callers();
  if (!startedByUs(frames)) return null;
  return frames
    .filter((l) => !OWN_FRAMES.test(l))
    .slice(0, 3)
    .join(" < ");
}

export function watchTimers(g: TimerGlobals): TimerWatch {
  const live = new Map<unknown, Started>();
  const frames = new Map<number, Started>();
  const real = {
    setTimeout: g.setTimeout,
    clearTimeout: g.clearTimeout,
    setInterval: g.setInterval,
    clearInterval: g.clearInterval,
    requestAnimationFrame: g.requestAnimationFrame,
    cancelAnimationFrame: g.cancelAnimationFrame,
  };
  // A handle may come back as the number a timer object converts to.
  const forget = (handle: unknown) => {
    if (live.delete(handle) || typeof handle !== "number") return;
    for (const key of live.keys()) {
      if (typeof key === "object" && key !== null && Number(key) === handle) live.delete(key);
    }
  };

  g.setTimeout = ((fn: (...a: unknown[]) => void, delay?: number, ...args: unknown[]) => {
    if (typeof fn !== "function") return real.setTimeout(fn, delay, ...args);
    const handle = real.setTimeout(
      (...a: unknown[]) => {
        live.delete(handle);
        fn(...a);
      },
      delay,
      ...args,
    );
    const where = startedAt();
    if (where) live.set(handle, { kind: "setTimeout", delay: delay ?? 0, where });
    return handle;
  }) as typeof setTimeout;
  g.clearTimeout = ((handle?: Parameters<typeof clearTimeout>[0]) => {
    forget(handle);
    real.clearTimeout(handle);
  }) as typeof clearTimeout;
  g.setInterval = ((fn: (...a: unknown[]) => void, delay?: number, ...args: unknown[]) => {
    const handle = real.setInterval(fn, delay, ...args);
    const where = startedAt();
    if (where) live.set(handle, { kind: "setInterval", delay: delay ?? 0, where });
    return handle;
  }) as typeof setInterval;
  g.clearInterval = ((handle?: Parameters<typeof clearInterval>[0]) => {
    forget(handle);
    real.clearInterval(handle);
  }) as typeof clearInterval;

  const raf = real.requestAnimationFrame;
  const caf = real.cancelAnimationFrame;
  if (raf && caf) {
    g.requestAnimationFrame = (fn: FrameRequestCallback) => {
      const handle = raf((time) => {
        frames.delete(handle);
        fn(time);
      });
      const where = startedAt();
      if (where) frames.set(handle, { kind: "requestAnimationFrame", delay: 0, where });
      return handle;
    };
    g.cancelAnimationFrame = (handle: number) => {
      frames.delete(handle);
      caf(handle);
    };
  }

  return {
    settle: () => new Promise<void>((resolve) => real.setTimeout(resolve, 0)),
    pending() {
      const lines = new Map<string, number>();
      for (const t of [...live.values(), ...frames.values()]) {
        const line = `${t.kind}(${t.delay} ms) started at ${t.where}`;
        lines.set(line, (lines.get(line) ?? 0) + 1);
      }
      return [...lines].map(([line, n]) => (n > 1 ? `${n} × ${line}` : line));
    },
    clearAll() {
      for (const handle of live.keys()) real.clearTimeout(handle as ReturnType<typeof setTimeout>);
      for (const handle of frames.keys()) caf?.(handle);
      live.clear();
      frames.clear();
    },
  };
}
