// A fake desktop shell for the AI client: native commands, events and the page HTTP service.
import { vi } from "vitest";

export interface Sent {
  url: string;
  headers: Record<string, string>;
  body: Record<string, unknown>;
}

export const shell = {
  desktop: true,
  status: { engineReady: true, modelReady: true } as Record<string, unknown>,
  statusError: null as unknown,
  port: 4242 as unknown,
  startError: null as unknown,
  key: "k3y-secret" as string | null,
  starts: 0,
  installResult: null as unknown,
  installHook: null as null | (() => Promise<void>),
  answers: [] as Array<Response | Error | ((s: Sent) => Response | Error)>,
  sent: [] as Sent[],
  listeners: new Map<string, (e: { event: string; payload: unknown }) => void>(),
  invoked: [] as string[],
  extract: (async () => []) as (args: { paths: string[]; maxChars: number }) => Promise<unknown>,
  extractCalls: [] as { paths: string[]; maxChars: number }[],
  reset() {
    this.extract = async () => [];
    this.extractCalls = [];
    this.desktop = true;
    this.status = { engineReady: true, modelReady: true };
    this.statusError = null;
    this.port = 4242;
    this.startError = null;
    this.key = "k3y-secret";
    this.starts = 0;
    this.installResult = null;
    this.installHook = null;
    this.answers = [];
    this.sent = [];
    this.listeners.clear();
    this.invoked = [];
  },
};

export function okAnswer(content: unknown, extra: Record<string, unknown> = {}): Response {
  return new Response(JSON.stringify({ choices: [{ message: { content } }], ...extra }), { status: 200 });
}

vi.mock("../../../appShell/ipc", () => ({
  isDesktopShell: () => shell.desktop,
  listen: async (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
    shell.listeners.set(event, handler);
    return () => shell.listeners.delete(event);
  },
  invoke: async () => {
    throw "not faked";
  },
}));

vi.mock("../../../appShell/commands", () => ({
  LOCAL_AI_PROGRESS_EVENT: "local-ai:progress",
  commands: {
    local_ai_status: async () => {
      shell.invoked.push("local_ai_status");
      if (shell.statusError !== null) throw shell.statusError;
      return shell.status;
    },
    local_ai_start: async () => {
      shell.invoked.push("local_ai_start");
      shell.starts++;
      if (shell.startError !== null) throw shell.startError;
      return shell.port;
    },
    local_ai_key: async () => shell.key,
    local_ai_cancel: async () => {
      shell.invoked.push("local_ai_cancel");
    },
    local_ai_uninstall: async () => {
      shell.invoked.push("local_ai_uninstall");
    },
    local_ai_install: async () => {
      shell.invoked.push("local_ai_install");
      if (shell.installHook) await shell.installHook();
      if (shell.installResult !== null) throw shell.installResult;
      return null;
    },
    extract_text_excerpts: async (args: { paths: string[]; maxChars: number }) => {
      shell.extractCalls.push(args);
      return shell.extract(args);
    },
  },
}));

vi.mock("../../../appShell/services/http", () => ({
  fetch: async (url: string, init: RequestInit) => {
    const sent: Sent = {
      url,
      headers: { ...(init.headers as Record<string, string>) },
      body: JSON.parse(String(init.body)) as Record<string, unknown>,
    };
    shell.sent.push(sent);
    if (init.signal?.aborted) throw new DOMException("aborted", "AbortError");
    let next = shell.answers.shift();
    if (typeof next === "function") next = next(sent);
    if (next === undefined) throw new TypeError("connection refused");
    if (next instanceof Error) throw next;
    return next;
  },
}));
