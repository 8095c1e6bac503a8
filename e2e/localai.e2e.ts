// The local AI runtime through the test host: status, an install from a loopback server that
// is cancelled during a stall and then resumed, and the uninstall.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { browser, collectEvents, host, openWindow, pageInvoke, until, useHost, PATIENCE } from "./harness";
import { localAISeams, serveModel } from "./localaiKit";

const SIZE = 3 * 1024 * 1024 + 11;
// Serves the model with byte ranges; can hold a body after some bytes until released.
const source = await serveModel(SIZE, (i) => (i * 131 + (i >> 12) * 7 + 13) & 0xff);
const { dataDir, seams } = localAISeams("vantry-localai-", source);

useHost({ args: ["--local-ai-seams", seams] });

const collectProgress = (page: Page) => collectEvents(page, "local-ai:progress", "__progress");

type Progress = { stage: string; percent: number; downloaded: number; total: number };
const progressOf = (page: Page) => page.evaluate(() => (window as unknown as { __progress: Progress[] }).__progress.slice());

describe("local AI runtime from a page", () => {
  it("reports, installs with a cancel and a resume, and uninstalls", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    await collectProgress(page);

    const status = (await pageInvoke(page, "local_ai_status")).ok as Record<string, unknown>;
    expect(Object.keys(status)).toEqual([
      "engineReady", "engineAvailable", "modelReady", "running", "port", "modelName", "profile", "profiles", "diskBytes",
      "remainingBytes", "totalRamGb", "freeDiskGb", "minRamGb", "minDiskGb", "gpu", "cpuName",
    ]);
    expect(status.remainingBytes).toBe(SIZE);
    // The stand-in llama-server sits in a trusted folder: an engine can run before any install.
    expect([status.engineReady, status.engineAvailable]).toEqual([false, true]);
    expect(status.cpuName).toBe("Test CPU");

    source.stallAt = 1024 * 1024;
    const first = pageInvoke(page, "local_ai_install", { profile: null });
    await until(async () => source.stalled, (s) => s, PATIENCE);
    // What the client reports it took in before the cancel is what the cancel must keep.
    const taken = (p: Progress[]) => Math.max(0, ...p.filter((e) => e.stage === "model").map((e) => e.downloaded));
    const reported = taken(await until(() => progressOf(page), (p) => taken(p) > 0, PATIENCE));
    expect(reported).toBeGreaterThan(0);
    expect(await pageInvoke(page, "local_ai_cancel")).toEqual({ ok: null });
    source.release();
    expect(await first).toEqual({ err: "cancelled" });
    const held = fs.statSync(path.join(dataDir, "ai/models/Qwen3-4B-Instruct-2507-Q4_K_M.gguf.part")).size;
    expect(held).toBeGreaterThanOrEqual(reported);

    source.stallAt = Infinity;
    source.ranges.length = 0;
    expect(await pageInvoke(page, "local_ai_install", { profile: "precise" })).toEqual({ ok: null });
    expect(source.ranges).toEqual([`bytes=${held}-`]);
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
