// The model server from a page: start, key, a chat request through the pages' HTTP service,
// status and stop, against the stand-in installed into a scratch data folder.
import fs from "node:fs";
import http from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { browser, host, jsonLines, openWindow, pageInvoke, useHost } from "./harness";
import { standinEngine } from "./localaiKit";

const { dataDir, engineDir, seams } = standinEngine("vantry-localai-server-");
const ai = path.join(dataDir, "ai");
fs.writeFileSync(
  path.join(engineDir, "standin.json"),
  JSON.stringify({ loadMs: 100, answers: [{ match: "facture", content: '{"type":"invoice"}' }] }),
);

useHost({ args: ["--local-ai-seams", seams] });

async function post(page: Page, url: string, key: string, body: unknown): Promise<{ status: number; body: string }> {
  const rid = await pageInvoke(page, "plugin:http|fetch", {
    clientConfig: {
      method: "POST",
      url,
      headers: [
        ["Authorization", `Bearer ${key}`],
        ["Content-Type", "application/json"],
      ],
      data: JSON.stringify(body),
    },
  });
  expect(rid.err).toBeUndefined();
  const head = await pageInvoke(page, "plugin:http|fetch_send", { rid: rid.ok });
  expect(head.err).toBeUndefined();
  let text = "";
  for (;;) {
    const chunk = (await pageInvoke(page, "plugin:http|fetch_read_body", { rid: rid.ok })).ok as { data: string; done: boolean };
    if (chunk.done) break;
    text += Buffer.from(chunk.data, "base64").toString("utf8");
  }
  return { status: (head.ok as { status: number }).status, body: text };
}

describe("local model server from a page", () => {
  it("starts, answers a scripted chat request with the key, reports running and stops", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const started = await pageInvoke(page, "local_ai_start");
    expect(started.err).toBeUndefined();
    const port = started.ok as number;
    expect(port).toBeGreaterThan(0);
    const key = (await pageInvoke(page, "local_ai_key")).ok as string;
    expect(key).toMatch(/^[0-9a-f]{64}$/);

    const answer = await post(page, `http://127.0.0.1:${port}/v1/chat/completions`, key, {
      messages: [{ role: "user", content: "Quel type de document ? facture n° 12" }],
    });
    expect(answer.status).toBe(200);
    expect(JSON.parse(answer.body).choices[0].message.content).toBe('{"type":"invoice"}');

    const status = (await pageInvoke(page, "local_ai_status")).ok as { running: boolean; port: number; gpu: string };
    expect([status.running, status.port, status.gpu]).toEqual([true, port, "Test GPU"]);

    // Only that port: another listener on loopback (perhaps another user's) is never reached,
    // nor the same port by another name; once the server stops, not even its port.
    const other = http.createServer((_req, res) => res.end("other"));
    await new Promise<void>((resolve) => other.listen(0, "127.0.0.1", resolve));
    const otherPort = (other.address() as AddressInfo).port;
    let reached = 0;
    other.on("request", () => reached++);
    const refused = async (url: string) => {
      const rid = await pageInvoke(page, "plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [] } });
      expect(rid, url).toEqual({ err: `url not allowed on the configured scope: ${url}` });
    };
    for (const url of [`http://127.0.0.1:${otherPort}/`, `http://localhost:${port}/health`, `https://127.0.0.1:${port}/health`]) await refused(url);
    expect(await pageInvoke(page, "local_ai_stop")).toEqual({ ok: null });
    expect(await pageInvoke(page, "local_ai_key")).toEqual({ ok: null });
    await refused(`http://127.0.0.1:${port}/health`);
    other.close();
    expect(reached).toBe(0);
  });

  it("ends the server with the program", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    expect((await pageInvoke(page, "local_ai_start")).err).toBeUndefined();
    const pid = jsonLines<{ pid: number }>(path.join(ai, "engine/b12428-vulkan/standin-starts.jsonl")).at(-1)!.pid;
    const alive = () => {
      try {
        return !/\) Z /.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8"));
      } catch {
        return false;
      }
    };
    expect(alive()).toBe(true);
    void pageInvoke(page, "quit_app").catch(() => undefined);
    expect(await host.exited).toBe(0);
    expect(alive()).toBe(false);
  });
});
