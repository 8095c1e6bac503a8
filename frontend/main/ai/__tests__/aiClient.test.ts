import { beforeEach, describe, expect, it, vi } from "vitest";
import { okAnswer, shell } from "./fakeShell";
import { AIError, LocalAIError, toLocalAIError } from "../errors";
import { callAI, MAX_ANSWER_BYTES } from "../aiClient";
import {
  ensureLocalAI,
  getLocalAIStatus,
  installLocalAI,
  isLocalAIInstallPending,
  LOCAL_AI_CHANGED_EVENT,
  LOCAL_AI_INSTALL_EVENT,
  requestLocalAIInstall,
  settleLocalAIInstall,
} from "../localAI";
import { STATE_WAIT } from "../../../testTimers";

beforeEach(() => {
  shell.reset();
  if (isLocalAIInstallPending()) requestLocalAIInstall().catch(() => undefined);
  settleLocalAIInstall(new LocalAIError("cancelled"));
});

describe("toLocalAIError", () => {
  const same = new LocalAIError("blocked", "x");
  it.each([
    ["network:http 404", "network", "http 404"],
    ["disk_full:0", "disk_full", "0"],
    ["cancelled", "cancelled", ""],
    [" start_failed : port: 9 ", "start_failed", "port: 9"],
    ["Command x not found", "unknown", "Command x not found"],
    ["weird:thing", "unknown", "weird:thing"],
    [new Error("checksum:model.gguf"), "checksum", "model.gguf"],
    [42, "unknown", "42"],
  ])("%s → %s", (input, code, detail) => {
    const e = toLocalAIError(input);
    expect([e.code, e.detail]).toEqual([code, detail]);
    expect(e.name).toBe("LocalAIError");
  });
  it("keeps a LocalAIError unchanged and writes the message", () => {
    expect(toLocalAIError(same)).toBe(same);
    expect(same.message).toBe("Local AI: blocked (x)");
    expect(new LocalAIError("cancelled").message).toBe("Local AI: cancelled");
  });
});

const long = "a".repeat(9000);
const overflow = () => new Response("request exceeds the context size", { status: 400 });

describe("callAI", () => {
  it("sends the body keys in order, JSON mode only when asked, the key only as a header", async () => {
    shell.answers = [okAnswer("x"), okAnswer("y", { usage: { prompt_tokens: 3, completion_tokens: "2" } })];
    const first = await callAI({ messages: [{ role: "user", content: "q" }] });
    const second = await callAI({ messages: [{ role: "user", content: "q" }], jsonMode: true, temperature: 0.1, maxTokens: 9 });
    expect(Object.keys(shell.sent[0].body)).toEqual(["model", "messages", "temperature", "max_tokens", "stream", "chat_template_kwargs"]);
    expect(shell.sent[0].body).toMatchObject({ model: "vantry-local", temperature: 0.7, max_tokens: 1000, stream: false });
    expect(Object.keys(shell.sent[1].body).at(-1)).toBe("response_format");
    expect(shell.sent[0].url).toBe("http://127.0.0.1:4242/v1/chat/completions");
    expect(shell.sent[0].headers.Authorization).toBe("Bearer k3y-secret");
    expect(JSON.stringify(shell.sent[0].body)).not.toContain("k3y");
    expect(first).toEqual({ content: "x" });
    expect(second.usage).toEqual({ promptTokens: 3, completionTokens: 0, totalTokens: 0 });
  });

  it("sends no Authorization header without a key", async () => {
    shell.key = null;
    shell.answers = [okAnswer("x")];
    await callAI({ messages: [{ role: "user", content: "q" }] });
    expect(shell.sent[0].headers.Authorization).toBeUndefined();
  });

  it("never logs the key with debug", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    shell.answers = [okAnswer("x")];
    await callAI({ messages: [{ role: "user", content: "q" }], debug: true });
    expect(log).toHaveBeenCalledTimes(2);
    expect(JSON.stringify(log.mock.calls)).not.toContain("k3y");
  });

  it("cuts the last long user message once on a context overflow", async () => {
    const messages = [
      { role: "user" as const, content: long },
      { role: "system" as const, content: "s" },
      { role: "user" as const, content: long },
    ];
    shell.answers = [overflow(), okAnswer("fine")];
    expect((await callAI({ messages })).content).toBe("fine");
    const resent = shell.sent[1].body.messages as { content: string }[];
    expect(resent[2].content).toBe("a".repeat(8000) + "\n[...troncature dans aiClient]");
    expect(resent[0].content).toBe(long);
    expect(messages[2].content).toBe(long);
  });

  type Case = [string, Array<Response | Error>, (e: unknown) => boolean, number];
  const cases: Case[] = [
    ["two overflows", [overflow(), overflow()], (e) => e instanceof AIError && e.status === 400, 2],
    ["another 400", [new Response("bad grammar", { status: 400 })], (e) => e instanceof AIError && e.body === "bad grammar", 1],
    ["wrong key", [new Response("unauthorized", { status: 401 })], (e) => e instanceof AIError && e.status === 401, 1],
    ["refused twice", [new TypeError("refused"), new TypeError("refused")], (e) => e instanceof TypeError, 2],
  ];
  it.each(cases)("%s throws after %#", async (_name, answers, check, sends) => {
    shell.answers = [...answers];
    const error = await callAI({ messages: [{ role: "user", content: long }] }).catch((e: unknown) => e);
    expect(check(error)).toBe(true);
    expect(shell.sent).toHaveLength(sends);
  });

  it("restarts the server once after a refused connection", async () => {
    shell.answers = [new TypeError("connection refused"), okAnswer("back")];
    expect((await callAI({ messages: [{ role: "user", content: "q" }] })).content).toBe("back");
    expect(shell.starts).toBe(2);
  });

  it("does not retry an aborted request", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(callAI({ messages: [{ role: "user", content: "q" }], signal: controller.signal })).rejects.toThrow();
    expect(shell.sent).toHaveLength(1);
    expect(shell.starts).toBe(1);
  });

  it.each([
    ["not installed, start fails", () => (shell.startError = "not_installed")],
    ["port out of range", () => (shell.port = 70000)],
    ["port not a number", () => (shell.port = "4242/evil")],
    ["outside the shell", () => (shell.desktop = false)],
  ])("a LocalAIError before any request: %s", async (_n, arrange) => {
    arrange();
    await expect(callAI({ messages: [{ role: "user", content: "q" }] })).rejects.toBeInstanceOf(LocalAIError);
    expect(shell.sent).toHaveLength(0);
  });

  it.each([
    ["empty choices", JSON.stringify({ choices: [] })],
    ["content a number", JSON.stringify({ choices: [{ message: { content: 5 } }] })],
    ["not an object", "[1,2]"],
  ])("a hostile answer (%s) reads as empty content", async (_n, body) => {
    shell.answers = [new Response(body, { status: 200 })];
    expect((await callAI({ messages: [{ role: "user", content: "q" }] })).content).toBe("");
  });

  it.each([
    ["not JSON", "<html>"],
    ["over a megabyte", JSON.stringify({ choices: [{ message: { content: "x".repeat(MAX_ANSWER_BYTES) } }] })],
  ])("an unreadable answer (%s) is asked once more, then fails", async (_n, body) => {
    shell.answers = [new Response(body, { status: 200 }), new Response(body, { status: 200 })];
    await expect(callAI({ messages: [{ role: "user", content: "q" }] })).rejects.toBeInstanceOf(Error);
    expect(shell.sent).toHaveLength(2);
  });

  it("an unreadable answer followed by a good one gives the good one", async () => {
    shell.answers = [new Response("<html>", { status: 200 }), new Response(JSON.stringify({ choices: [{ message: { content: "ok" } }] }), { status: 200 })];
    expect((await callAI({ messages: [{ role: "user", content: "q" }] })).content).toBe("ok");
  });
});

describe("shared install request", () => {
  it("two readers needing the model raise one event and resume together", async () => {
    shell.status = { engineReady: true, modelReady: false };
    const raised = vi.fn();
    window.addEventListener(LOCAL_AI_INSTALL_EVENT, raised);
    const a = ensureLocalAI();
    const b = ensureLocalAI();
    await vi.waitFor(() => expect(isLocalAIInstallPending()).toBe(true), STATE_WAIT);
    await new Promise((r) => setTimeout(r, 0));
    expect(raised).toHaveBeenCalledTimes(1);
    settleLocalAIInstall();
    expect(await Promise.all([a, b])).toEqual([4242, 4242]);
    window.removeEventListener(LOCAL_AI_INSTALL_EVENT, raised);
  });

  it("both fail with cancelled when the request is refused", async () => {
    const a = requestLocalAIInstall();
    const b = requestLocalAIInstall();
    expect(a).toBe(b);
    settleLocalAIInstall(new LocalAIError("cancelled"));
    await expect(a).rejects.toMatchObject({ code: "cancelled" });
    expect(isLocalAIInstallPending()).toBe(false);
  });
});

describe("native wrappers", () => {
  it("install passes progress, raises the change event and stops listening", async () => {
    const changed = vi.fn();
    window.addEventListener(LOCAL_AI_CHANGED_EVENT, changed);
    const seen: unknown[] = [];
    shell.installHook = async () => shell.listeners.get("local-ai:progress")?.({ event: "", payload: { percent: 5 } });
    await installLocalAI("precise", (p) => seen.push(p));
    expect(seen).toEqual([{ percent: 5 }]);
    expect(changed).toHaveBeenCalledTimes(1);
    expect(shell.listeners.size).toBe(0);
    window.removeEventListener(LOCAL_AI_CHANGED_EVENT, changed);
  });

  it("a failed install is typed and still stops listening", async () => {
    shell.installResult = "disk_full:2.8";
    await expect(installLocalAI("precise", () => undefined)).rejects.toMatchObject({ code: "disk_full", detail: "2.8" });
    expect(shell.listeners.size).toBe(0);
  });

  it("status failures are typed", async () => {
    shell.statusError = "Command local_ai_status not found";
    await expect(getLocalAIStatus()).rejects.toMatchObject({ code: "unknown" });
  });
});
