// The fetch wrapper over the native HTTP service, with the command channel faked.
import { afterEach, describe, expect, it, vi } from "vitest";
import { STATE_WAIT } from "../../../testTimers";

type Call = { cmd: string; args: Record<string, unknown> };

async function withShell(answer: (c: Call) => unknown) {
  vi.resetModules();
  const calls: Call[] = [];
  vi.doMock("../../ipc", () => ({
    isDesktopShell: () => true,
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      calls.push({ cmd, args });
      return answer({ cmd, args });
    },
  }));
  const http = await import("../http");
  return { fetch: http.fetch, calls };
}

const b64 = (s: string) => btoa(s);

afterEach(() => vi.doUnmock("../../ipc"));

describe("fetch through the native client", () => {
  it("assembles the streamed body and keeps the head", async () => {
    const chunks = [
      { data: b64("hel"), done: false },
      { data: b64("lo"), done: false },
      { data: "", done: true },
    ];
    const { fetch, calls } = await withShell(({ cmd }) => {
      if (cmd === "plugin:http|fetch") return 7;
      if (cmd === "plugin:http|fetch_send")
        return { status: 200, statusText: "OK", url: "http://127.0.0.1:9/x", headers: [["content-type", "text/plain"]] };
      if (cmd === "plugin:http|fetch_read_body") return chunks.shift();
      return null;
    });
    const res = await fetch("http://127.0.0.1:9/x", {
      method: "POST",
      body: JSON.stringify({ a: 1 }),
      headers: { "Content-Type": "application/json" },
    });
    expect(res.status).toBe(200);
    expect(res.url).toBe("http://127.0.0.1:9/x");
    expect(res.headers.get("content-type")).toBe("text/plain");
    expect(await res.text()).toBe("hello");
    const config = calls[0].args.clientConfig as Record<string, unknown>;
    expect(config).toMatchObject({ method: "POST", url: "http://127.0.0.1:9/x", data: '{"a":1}' });
    expect(config.headers).toEqual([["content-type", "application/json"]]);
  });

  it("passes the scope refusal through unchanged", async () => {
    const { fetch } = await withShell(({ cmd }) => {
      if (cmd === "plugin:http|fetch") throw "url not allowed on the configured scope: http://example.com/";
      return null;
    });
    await expect(fetch("http://example.com/")).rejects.toBe("url not allowed on the configured scope: http://example.com/");
  });

  it("an abort cancels the native request and rejects as an abort", async () => {
    const controller = new AbortController();
    let release: () => void = () => undefined;
    const { fetch, calls } = await withShell(({ cmd }) => {
      if (cmd === "plugin:http|fetch") return 3;
      if (cmd === "plugin:http|fetch_send")
        return new Promise((_, reject) => (release = () => reject("request cancelled")));
      if (cmd === "plugin:http|fetch_cancel") release();
      return null;
    });
    const pending = fetch("http://localhost:1/slow", { signal: controller.signal });
    await vi.waitFor(() => expect(calls.some((c) => c.cmd === "plugin:http|fetch_send")).toBe(true), STATE_WAIT);
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(calls.some((c) => c.cmd === "plugin:http|fetch_cancel" && c.args.rid === 3)).toBe(true);
  });

  it("a no-content answer has no body to read", async () => {
    const { fetch, calls } = await withShell(({ cmd }) => {
      if (cmd === "plugin:http|fetch") return 5;
      if (cmd === "plugin:http|fetch_send") return { status: 204, statusText: "No Content", url: "u", headers: [] };
      return null;
    });
    const res = await fetch("http://localhost:1/x");
    expect(res.status).toBe(204);
    expect(calls.some((c) => c.cmd === "plugin:http|fetch_cancel_body")).toBe(true);
    expect(calls.some((c) => c.cmd === "plugin:http|fetch_read_body")).toBe(false);
  });
});
