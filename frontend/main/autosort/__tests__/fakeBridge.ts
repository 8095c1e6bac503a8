// An in-memory stand-in for the native side in Vitest: a small file tree and the commands the
// auto-sort front-end calls. Install it with vi.mock of the ipc module (see the tests).
export interface FakeEntry {
  dir: boolean;
  content?: string;
  mtime: number;
}

type Handler = (args: Record<string, unknown>) => unknown;

export class FakeBridge {
  files = new Map<string, FakeEntry>();
  calls: { cmd: string; args: Record<string, unknown> }[] = [];
  /** Per command, an error text to reject with (once per listed entry, then normal). */
  failures = new Map<string, string[]>();
  handlers = new Map<string, Handler>();
  listeners = new Map<string, ((e: { event: string; payload: unknown }) => void)[]>();
  /** Per source path, how many turns of the event loop its move takes before it lands. */
  slowMoves = new Map<string, number>();
  private moveQueue: Promise<unknown> = Promise.resolve();
  /** What the watcher answers still settling: per zone, when the earliest was seen, and their paths. */
  unsettled: Record<string, number> = {};
  unsettledPaths: Record<string, string[]> = {};

  constructor() {
    const fs = this;
    this.on("plugin:fs|exists", ({ path }) => fs.files.has(String(path)));
    this.on("plugin:fs|mkdir", ({ path }) => fs.mkdirs(String(path)));
    this.on("plugin:fs|stat", ({ path }) => {
      const e = fs.files.get(String(path));
      if (!e) throw `not found: ${path}`;
      return { isFile: !e.dir, isDirectory: e.dir, isSymlink: false, size: e.content?.length ?? 0, mtime: e.mtime, atime: null, birthtime: null, readonly: false };
    });
    this.on("plugin:fs|read_dir", ({ path }) => fs.children(String(path)).map((p) => {
      const e = fs.files.get(p)!;
      return { name: p.slice(String(path).length + 1), isDirectory: e.dir, isFile: !e.dir, isSymlink: false };
    }));
    // Like the native side, moves run one at a time, in the order they were asked for.
    this.on("move_file_safe", ({ from, to }) => {
      const run = this.moveQueue.then(async () => {
        for (let i = 0; i < (fs.slowMoves.get(String(from)) ?? 0); i++) await Promise.resolve();
        return fs.move(String(from), String(to));
      });
      this.moveQueue = run.catch(() => undefined);
      return run;
    });
    // The list forms answer each item as its single form would (the single form's handler,
    // failures and calls included); the moves stop after a taken name, as the native one does.
    this.on("plugin:fs|stat_many", async ({ paths }) => {
      const out: unknown[] = [];
      for (const path of paths as string[]) out.push(await fs.invoke("plugin:fs|stat", { path }).then((ok) => ({ ok }), (error) => ({ error: String(error) })));
      return out;
    });
    this.on("move_files_safe", async ({ from, to, root }) => {
      const out: unknown[] = [];
      for (const [i, source] of (from as string[]).entries()) {
        const answer = await fs.invoke("move_file_safe", { from: source, to: (to as string[])[i], root }).then((ok) => ({ ok }), (error) => ({ error: String(error) }));
        out.push(answer);
        if ("error" in answer && answer.error === "exists") break;
      }
      return out;
    });
    this.on("remove_dir_if_empty", ({ path }) => {
      const p = String(path);
      if (!fs.files.get(p)?.dir) throw "not_found";
      if (fs.children(p).length > 0) return false;
      fs.files.delete(p);
      return true;
    });
    this.on("folder_format_counts", ({ paths }) => (paths as string[]).map(() => ({})));
    this.on("auto_watch_ignore", () => null);
    this.on("auto_watch_set", ({ zones }) => (zones as string[]).filter((z) => fs.files.get(z)?.dir));
    this.on("auto_watch_pause", () => null);
    this.on("auto_watch_status", () => ({ zones: [], paused: false, unsettled: fs.unsettled, unsettledPaths: fs.unsettledPaths }));
    this.on("hidden_names", () => []);
    this.on("plugin:path|resolve_directory", ({ directory }) => (directory === "Desktop" ? "/home/u/Bureau" : "/home/u"));
    this.on("plugin:webview|get_all_webviews", () => ["main"]);
    this.on("plugin:webview|create_webview_window", () => null);
  }

  on(cmd: string, handler: Handler): void {
    this.handlers.set(cmd, handler);
  }

  mkdirs(path: string): null {
    const parts = path.split("/").filter(Boolean);
    let current = "";
    for (const part of parts) {
      current += `/${part}`;
      if (!this.files.has(current)) this.files.set(current, { dir: true, mtime: Date.now() });
      else if (!this.files.get(current)!.dir) throw `not a directory: ${current}`;
    }
    return null;
  }

  write(path: string, content = "x", mtime = Date.now()): void {
    this.mkdirs(path.slice(0, path.lastIndexOf("/")) || "/");
    this.files.set(path, { dir: false, content, mtime });
  }

  children(path: string): string[] {
    return [...this.files.keys()].filter((p) => p.startsWith(`${path}/`) && !p.slice(path.length + 1).includes("/"));
  }

  move(from: string, to: string): string {
    if (!this.files.has(from)) throw "not_found";
    if (this.files.has(to)) throw "exists";
    const parent = to.slice(0, to.lastIndexOf("/"));
    if (!this.files.get(parent)?.dir) throw "copy_failed: no parent";
    for (const [p, e] of [...this.files]) {
      if (p === from || p.startsWith(`${from}/`)) {
        this.files.delete(p);
        this.files.set(to + p.slice(from.length), e);
      }
    }
    return to;
  }

  /** The paths of files (not folders), sorted, with their contents. */
  snapshot(): Record<string, string> {
    return Object.fromEntries([...this.files].filter(([, e]) => !e.dir).sort(([a], [b]) => a.localeCompare(b)).map(([p, e]) => [p, e.content ?? ""]));
  }

  async invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ cmd, args });
    const queued = this.failures.get(cmd);
    if (queued && queued.length > 0) throw queued.shift();
    const handler = this.handlers.get(cmd) ?? (cmd.startsWith("plugin:window|") ? () => null : undefined);
    if (!handler) throw `Command ${cmd} not found`;
    return handler(args);
  }

  /** Events sent by the page (emit and emitTo), in order. */
  emitted: { target?: string; event: string; payload: unknown }[] = [];

  /** The ipc module's exports, bound to this bridge. */
  ipc() {
    return {
      isDesktopShell: () => true,
      invoke: (cmd: string, args?: Record<string, unknown>) => this.invoke(cmd, args),
      listen: async (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
        const list = this.listeners.get(event) ?? [];
        list.push(handler);
        this.listeners.set(event, list);
        return () => this.listeners.set(event, (this.listeners.get(event) ?? []).filter((h) => h !== handler));
      },
      emit: async (event: string, payload?: unknown) => void this.emitted.push({ event, payload }),
      emitTo: async (target: string, event: string, payload?: unknown) => void this.emitted.push({ target, event, payload }),
    };
  }

  /** Delivers a native event to the page's listeners. */
  deliver(event: string, payload: unknown): void {
    for (const h of this.listeners.get(event) ?? []) h({ event, payload });
  }
}

/** The ipc module's exports for `vi.mock`, following whichever bridge the test holds now. */
export function ipcFollowing(current: () => FakeBridge) {
  return {
    isDesktopShell: () => true,
    invoke: (cmd: string, args?: Record<string, unknown>) => current().invoke(cmd, args),
    listen: (e: string, h: never) => current().ipc().listen(e, h),
    emit: (e: string, p?: unknown) => current().ipc().emit(e, p),
    emitTo: (t: string, e: string, p?: unknown) => current().ipc().emitTo(t, e, p),
  };
}
