import { describe, expect, it, vi } from "vitest";
import * as app from "../app";
import * as autostart from "../autostart";
import * as fs from "../fs";
import { fetch } from "../http";
import * as path from "../path";
import * as processService from "../process";
import * as updater from "../updater";

describe("services outside the desktop shell", () => {
  it("answer neutral values instead of failing", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    expect(await fs.exists("/tmp")).toBe(false);
    expect(await fs.readDir("/tmp")).toEqual([]);
    expect((await fs.stat("/tmp")).mtime).toBeNull();
    await expect(fs.mkdir("/tmp/x", { recursive: true })).resolves.toBeUndefined();
    await expect(fs.copyFile("/a", "/b")).resolves.toBeUndefined();
    expect(await fs.readTextFile("/a")).toBe("");
    expect(await path.downloadDir()).toBe("");
    expect(await autostart.isEnabled()).toBe(false);
    await expect(autostart.enable()).resolves.toBeUndefined();
    await expect(processService.relaunch()).resolves.toBeUndefined();
    expect(await updater.check({ timeout: 15000 })).toBeNull();
    expect(await app.defaultWindowIcon()).toBeNull();
    // One note per service, not one per call.
    expect(info.mock.calls.filter((c) => String(c[0]).startsWith("[fs]"))).toHaveLength(1);
  });

  it("fetch fails as an unreachable network does", async () => {
    await expect(fetch("http://127.0.0.1:8080/health")).rejects.toBeInstanceOf(TypeError);
  });
});
