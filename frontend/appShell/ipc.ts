// The page side of the command channel. Inside the desktop program the web view carries
// messages to the native core; under the browser test host they go over loopback HTTP.
// Outside both (an ordinary browser) there is no desktop shell and every call fails softly.

export type UnlistenFn = () => void;
export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}
type Answer = { ok?: unknown; err?: string };

interface Transport {
  send(message: string): Promise<string>;
  subscribe(deliver: (e: ShellEvent) => void): void;
}

interface WebkitBridge {
  postMessage(message: string): Promise<unknown>;
}

function webkitTransport(): Transport | null {
  const bridge = (window as unknown as { webkit?: { messageHandlers?: { vantry?: WebkitBridge } } }).webkit
    ?.messageHandlers?.vantry;
  if (!bridge) return null;
  return {
    send: async (message) => String(await bridge.postMessage(message)),
    subscribe: (deliver) =>
      window.addEventListener("vantry:event", (e) => deliver((e as CustomEvent<ShellEvent>).detail)),
  };
}

const HOST_WINDOW_PARAM = "vantry-window";

function hostTransport(): Transport | null {
  if (location.protocol !== "http:") return null;
  let token = new URLSearchParams(location.search).get(HOST_WINDOW_PARAM);
  try {
    if (token) sessionStorage.setItem(HOST_WINDOW_PARAM, token);
    else token = sessionStorage.getItem(HOST_WINDOW_PARAM);
  } catch {
    /* storage may be unavailable */
  }
  if (!token) return null;
  const w = encodeURIComponent(token);
  return {
    send: async (message) => {
      const res = await fetch(`/__vantry/ipc?w=${w}`, { method: "POST", body: message });
      return res.text();
    },
    subscribe: (deliver) => {
      const source = new EventSource(`/__vantry/events?w=${w}`);
      source.onmessage = (m) => deliver(JSON.parse(m.data) as ShellEvent);
    },
  };
}

let transport: Transport | null | undefined;
const handlers = new Map<string, Map<number, (e: ShellEvent) => void>>();

function current(): Transport | null {
  if (transport === undefined) {
    transport = typeof window === "undefined" ? null : (webkitTransport() ?? hostTransport());
    transport?.subscribe((e) => {
      for (const h of handlers.get(e.event)?.values() ?? []) h(e);
    });
  }
  return transport;
}

/** True inside the desktop program (or its test host). */
export function isDesktopShell(): boolean {
  return current() !== null;
}

/** Calls a native command by name; resolves with its value, rejects with its error text. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const t = current();
  if (!t) throw "desktop shell unavailable";
  const text = await t.send(JSON.stringify({ cmd, args }));
  let answer: Answer;
  try {
    answer = JSON.parse(text) as Answer;
  } catch {
    throw `invalid answer to ${cmd}`;
  }
  if (typeof answer.err === "string") throw answer.err;
  return answer.ok as T;
}

/** Listens to an event sent to this window; resolves with the function that stops listening. */
export async function listen<T = unknown>(event: string, handler: (e: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const id = await invoke<number>("plugin:event|listen", { event });
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Map()));
  set.set(id, handler as (e: ShellEvent) => void);
  return () => {
    handlers.get(event)?.delete(id);
    void invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => undefined);
  };
}

/** Sends an event to every window that listens to it. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke("plugin:event|emit", { event, payload: payload ?? null });
}

/** Sends an event to the window with this label only. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke("plugin:event|emit_to", { target, event, payload: payload ?? null });
}
