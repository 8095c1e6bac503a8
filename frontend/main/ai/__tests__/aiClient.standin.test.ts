// @vitest-environment node
// callAI against the stand-in model server: the page HTTP service forwards to it over loopback.
import { spawn, type ChildProcess } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

const BINARY = path.resolve(__dirname, "../../../../", process.env.VANTRY_BUILD_DIR ?? "build", "vantry_standin");
const KEY = "standin-key-0123";
// Made by the set-up, which a file whose tests are all skipped never runs.
let dir = "";
const state = { port: 0, key: KEY as string | null, staleStarts: 0, starts: 0 };
let server: ChildProcess | null = null;

vi.mock("../../../appShell/ipc", () => ({ isDesktopShell: () => true, listen: async () => () => undefined, invoke: async () => null }));
vi.mock("../../../appShell/commands", () => ({
  commands: {
    local_ai_status: async () => ({ engineReady: true, modelReady: true }),
    local_ai_start: async () => {
      state.starts++;
      // Like a native side that has not yet noticed its idle server is gone.
      if (state.staleStarts > 0) state.staleStarts--;
      else if (!server) await startServer();
      return state.port;
    },
    local_ai_key: async () => state.key,
  },
}));
vi.mock("../../../appShell/services/http", () => ({ fetch: (url: string, init: RequestInit) => fetch(url, init) }));

const { callAI } = await import("../aiClient");
const { AIError } = await import("../errors");

async function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const port = (s.address() as net.AddressInfo).port;
      s.close(() => resolve(port));
    });
  });
}

async function startServer(): Promise<void> {
  state.port = await freePort();
  server = spawn(BINARY, ["--port", String(state.port), "--host", "127.0.0.1", "--api-key", KEY], { cwd: dir, stdio: "ignore" });
  // Up once it answers, however long a loaded machine takes; the hook's bound stops a hang.
  const child = server;
  while (!(await fetch(`http://127.0.0.1:${state.port}/health`).then((r) => r.ok, () => false))) {
    if (child.exitCode !== null || child.signalCode !== null) throw new Error("stand-in did not start");
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function stopServer(): Promise<void> {
  const child = server;
  server = null;
  if (!child || child.exitCode !== null) return;
  const gone = new Promise((r) => child.once("exit", r));
  child.kill("SIGTERM");
  await gone;
}

function script(answers: unknown[]): void {
  fs.writeFileSync(path.join(dir, "standin.json"), JSON.stringify({ loadMs: 0, answers }));
  fs.rmSync(path.join(dir, "standin-requests.jsonl"), { force: true });
}

function recorded(): { authorised: boolean; body: string }[] {
  const file = path.join(dir, "standin-requests.jsonl");
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, "utf8").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l));
}

const present = fs.existsSync(BINARY);
beforeAll(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "vantry-aiclient-"));
  script([]);
  if (present) await startServer();
});
afterAll(async () => {
  await stopServer();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const long = `facture ${"b".repeat(9000)}`;
const overflow = { match: "facture", status: 400, body: '{"error":{"message":"the request exceeds the available context size"}}' };

// Skipped when the stand-in is not built (the native build makes it).
describe.skipIf(!present)("callAI at the stand-in", () => {
  it("sends the key only as the bearer header and reads the answer", async () => {
    script([{ content: "facture|logement|-|-|x|-|1" }]);
    expect((await callAI({ messages: [{ role: "user", content: "q" }] })).content).toBe("facture|logement|-|-|x|-|1");
    const [request] = recorded();
    expect(request.authorised).toBe(true);
    expect(request.body).not.toContain(KEY);
  });

  it("a context overflow is resent once, cut, with the marker", async () => {
    script([{ ...overflow, times: 1 }, { content: "ok" }]);
    const messages = [{ role: "system" as const, content: "s" }, { role: "user" as const, content: long }];
    expect((await callAI({ messages })).content).toBe("ok");
    const second = JSON.parse(recorded()[1].body) as { messages: { content: string }[] };
    expect(second.messages[1].content).toBe(long.slice(0, 8000) + "\n[...troncature dans aiClient]");
    expect(messages[1].content).toBe(long);
  });

  it("two overflows throw AIError", async () => {
    script([overflow]);
    await expect(callAI({ messages: [{ role: "user", content: long }] })).rejects.toBeInstanceOf(AIError);
    expect(recorded()).toHaveLength(2);
  });

  it("a wrong key gives AIError 401", async () => {
    script([{ content: "x" }]);
    state.key = "wrong";
    await expect(callAI({ messages: [{ role: "user", content: "q" }] })).rejects.toMatchObject({ status: 401 });
    state.key = KEY;
  });

  it("a stopped server is started again and the request resent once", async () => {
    script([{ content: "back" }]);
    await stopServer();
    state.staleStarts = 1;
    state.starts = 0;
    const port = state.port;
    expect((await callAI({ messages: [{ role: "user", content: "q" }] })).content).toBe("back");
    expect([state.starts, state.port !== port, recorded().length]).toEqual([2, true, 1]);
  });
});
