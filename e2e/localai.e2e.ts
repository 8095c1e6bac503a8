// The local AI runtime through the test host: status, an install from a loopback server that
// is cancelled during a stall and then resumed, and the uninstall.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import type { AddressInfo } from "node:net";
import { afterAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { collectEvents, openWindow, pageInvoke, useHost, until, type Host } from "./harness";

const SIZE = 3 * 1024 * 1024 + 11;
const model = Buffer.alloc(SIZE);
for (let i = 0; i < SIZE; i++) model[i] = (i * 131 + (i >> 12) * 7 + 13) & 0xff;

// Serves the model with byte ranges; can hold a body after some bytes until released.
const ranges: string[] = [];
let stallAt = Infinity;
let stalled = false;
let release: () => void = () => {};
const server = http.createServer((req, res) => {
  const range = req.headers.range ?? "";
  ranges.push(range);
  const m = /^bytes=(\d+)-(\d*)$/.exec(range);
  const start = m ? Number(m[1]) : 0;
  const end = m && m[2] ? Number(m[2]) + 1 : SIZE;
  res.writeHead(m ? 206 : 200, {
    "Content-Length": String(end - start),
    ...(m ? { "Content-Range": `bytes ${start}-${end - 1}/${SIZE}` } : {}),
  });
  const body = model.subarray(start, end);
  if (body.length <= stallAt) return res.end(body);
  res.write(body.subarray(0, stallAt));
  stalled = true;
  release = () => res.end(body.subarray(stallAt));
});
await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
afterAll(() => server.close());
const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vantry-localai-"));
const bin = path.join(scratch, "bin");
fs.mkdirSync(bin);
fs.writeFileSync(path.join(bin, "llama-server"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
const dataDir = path.join(scratch, "data");
const sha = crypto.createHash("sha256").update(model).digest("hex");
const seams = path.join(scratch, "seams.json");
fs.writeFileSync(
  seams,
  JSON.stringify({
    dataDir,
    engine: { system: true, searchDirs: [bin] },
    models: [{ url: `${base}/precise.gguf`, size: SIZE, sha256: sha }, { url: `${base}/light.gguf`, size: 10, sha256: "" }],
    ramBytes: 16 * 2 ** 30,
    freeBytes: 2 ** 40,
    cpuName: "Test CPU",
  }),
);

let browser: Browser;
let host: Host;
useHost(
  (b, h) => {
    browser = b;
    host = h;
  },
  { args: ["--local-ai-seams", seams] },
);

const collectProgress = (page: Page) => collectEvents(page, "local-ai:progress", "__progress");

type Progress = { stage: string; percent: number; downloaded: number; total: number };
const progressOf = (page: Page) => page.evaluate(() => (window as unknown as { __progress: Progress[] }).__progress.slice());

describe("local AI runtime from a page", () => {
  it("reports, installs with a cancel and a resume, and uninstalls", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    await collectProgress(page);

    const status = (await pageInvoke(page, "local_ai_status")).ok as Record<string, unknown>;
    expect(Object.keys(status)).toEqual([
      "engineReady", "modelReady", "running", "port", "modelName", "profile", "profiles", "diskBytes",
      "remainingBytes", "totalRamGb", "freeDiskGb", "minRamGb", "minDiskGb", "gpu", "cpuName",
    ]);
    expect(status.remainingBytes).toBe(SIZE);
    expect(status.cpuName).toBe("Test CPU");

    stallAt = 1024 * 1024;
    const first = pageInvoke(page, "local_ai_install", { profile: null });
    await until(async () => stalled, (s) => s, 10_000);
    await new Promise((r) => setTimeout(r, 200)); // the client takes the bytes sent so far in
    expect(await pageInvoke(page, "local_ai_cancel")).toEqual({ ok: null });
    release();
    expect(await first).toEqual({ err: "cancelled" });
    const held = fs.statSync(path.join(dataDir, "ai/models/Qwen3-4B-Instruct-2507-Q4_K_M.gguf.part")).size;
    expect(held).toBeGreaterThanOrEqual(stallAt);

    stallAt = Infinity;
    ranges.length = 0;
    expect(await pageInvoke(page, "local_ai_install", { profile: "precise" })).toEqual({ ok: null });
    expect(ranges).toEqual([`bytes=${held}-`]);
    const events = await until(() => progressOf(page), (p) => p.at(-1)?.stage === "start");
    const stages = events.map((e) => e.stage).filter((s, i, all) => s !== all[i - 1]);
    expect(stages).toEqual(["model", "verify", "start"]);
    expect(events.at(-1)).toEqual({ stage: "start", percent: 100, downloaded: 0, total: 0 });

    const ready = (await pageInvoke(page, "local_ai_status")).ok as Record<string, unknown>;
    expect([ready.engineReady, ready.modelReady, ready.remainingBytes]).toEqual([true, true, 0]);

    expect(await pageInvoke(page, "local_ai_uninstall")).toEqual({ ok: null });
    expect(fs.existsSync(path.join(dataDir, "ai"))).toBe(false);
    expect(fs.existsSync(dataDir)).toBe(true);
  });
});
