// The install dialog in the real root page through the test host: raised by
// "vantry:local-ai-install" with the model missing, it installs from a loopback source with
// progress to "ready", shrinks to the pill, and a cancel mid-download closes it.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import type { AddressInfo } from "node:net";
import { afterAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { artifact, openWindow, pageInvoke, useHost, until, type Host } from "./harness";

const SIZE = 2 * 1024 * 1024 + 5;
const model = Buffer.alloc(SIZE);
for (let i = 0; i < SIZE; i++) model[i] = (i * 97 + (i >> 10)) & 0xff;

// Serves the model in ranges; holds the body after the first bytes until released.
let hold = true;
let release: () => void = () => {};
const server = http.createServer((req, res) => {
  const m = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range ?? "");
  const start = m ? Number(m[1]) : 0;
  const end = m && m[2] ? Number(m[2]) + 1 : SIZE;
  res.writeHead(m ? 206 : 200, {
    "Content-Length": String(end - start),
    ...(m ? { "Content-Range": `bytes ${start}-${end - 1}/${SIZE}` } : {}),
  });
  const body = model.subarray(start, end);
  if (!hold || body.length <= 4096) return res.end(body);
  res.write(body.subarray(0, 4096));
  release = () => res.end(body.subarray(4096));
});
await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
afterAll(() => server.close());
const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vantry-localai-dialog-"));
const bin = path.join(scratch, "bin");
fs.mkdirSync(bin);
fs.writeFileSync(path.join(bin, "llama-server"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
const seams = path.join(scratch, "seams.json");
fs.writeFileSync(
  seams,
  JSON.stringify({
    dataDir: path.join(scratch, "data"),
    engine: { system: true, searchDirs: [bin] },
    models: [
      { url: `${base}/precise.gguf`, size: SIZE, sha256: crypto.createHash("sha256").update(model).digest("hex") },
      { url: `${base}/light.gguf`, size: 10, sha256: "" },
    ],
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

const raise = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event("vantry:local-ai-install")));
const dialogText = (page: Page) => page.locator("[role=dialog]").innerText().catch(() => "");

describe("local AI install dialog", () => {
  it("cancel mid-download closes the dialog", async () => {
    hold = true;
    const context = await browser.newContext({ locale: "en-US" });
    const { page } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    await raise(page);
    await page.getByRole("button", { name: /^Install \(/ }).click();
    await page.waitForSelector("[role=progressbar]");
    await page.getByRole("button", { name: "Cancel" }).click();
    release();
    await until(() => page.locator("[role=dialog]").count(), (n) => n === 0, 10_000);
    await context.close();
  });

  it.each([
    ["fr-FR", /^Installer \(/, "Vantry AI est prête."],
    ["en-US", /^Install \(/, "Vantry AI is ready."],
  ])("installs with progress to ready through the pill (%s)", async (locale, install, ready) => {
    hold = true;
    const context = await browser.newContext({ locale });
    const { page, errors } = await openWindow(host, context);
    await page.waitForSelector("header img[alt='Vantry']");
    await raise(page);
    await page.screenshot({ path: artifact(`localai-choose-${locale}.png`) });
    await page.getByRole("button", { name: install }).click();
    await page.waitForSelector("[role=progressbar]");
    await page.screenshot({ path: artifact(`localai-running-${locale}.png`) });
    await page.keyboard.press("Escape");
    await page.waitForSelector("button[title]:has-text('Vantry AI')");
    await page.screenshot({ path: artifact(`localai-pill-${locale}.png`) });
    hold = false;
    release();
    await until(() => dialogText(page), (t) => t.includes(ready), 20_000);
    await page.screenshot({ path: artifact(`localai-done-${locale}.png`) });
    expect(errors).toEqual([]);
    expect((await pageInvoke(page, "local_ai_uninstall")).err).toBeUndefined();
    await context.close();
  });
});
