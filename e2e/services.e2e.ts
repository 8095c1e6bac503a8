// The framework services a page calls, through the real core behind the test host: the
// file system inside and outside its scope, the paths, and the HTTP client's scope on loopback.
import http from "node:http";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openWindow, pageInvoke, startHost, until, type Host, PATIENCE } from "./harness";

let browser: Browser;
let host: Host;
let page: Page;
let server: http.Server;
let serverUrl: string;

beforeAll(async () => {
  browser = await launchBrowser();
  host = await startHost();
  page = (await openWindow(host, await browser.newContext())).page;
  server = http.createServer((req, res) => {
    if (req.url === "/health") return res.end('{"status":"ok"}');
    res.writeHead(404).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  serverUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(async () => {
  server?.close();
  await host?.stop();
  await browser?.close();
});

async function ok<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const answer = await pageInvoke(page, cmd, args);
  expect(answer.err, `${cmd}: ${answer.err}`).toBeUndefined();
  return answer.ok as T;
}

async function fetchText(url: string): Promise<{ status?: number; body?: string; err?: string }> {
  const rid = await pageInvoke(page, "plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [] } });
  if (rid.err) return { err: rid.err };
  const head = await pageInvoke(page, "plugin:http|fetch_send", { rid: rid.ok });
  if (head.err) return { err: head.err };
  let body = "";
  for (;;) {
    const chunk = (await ok<{ data: string; done: boolean }>("plugin:http|fetch_read_body", { rid: rid.ok }));
    if (chunk.done) break;
    body += Buffer.from(chunk.data, "base64").toString("utf8");
  }
  return { status: (head.ok as { status: number }).status, body };
}

describe("file system", () => {
  it("lists a folder and copies a file inside the scope", async () => {
    const docs = await ok<string>("plugin:path|resolve_directory", { directory: "Document" });
    expect(docs).toBe(path.join(host.home, "Documents"));
    const dir = path.join(docs, "Projet");
    await ok("plugin:fs|mkdir", { path: dir, options: { recursive: true } });
    fs.writeFileSync(path.join(dir, "devis.pdf"), "pdf");
    fs.mkdirSync(path.join(dir, ".cache"));

    const entries = await ok<{ name: string; isDirectory: boolean }[]>("plugin:fs|read_dir", { path: dir });
    expect(entries.map((e) => [e.name, e.isDirectory]).sort()).toEqual([
      [".cache", true],
      ["devis.pdf", false],
    ]);
    await ok("plugin:fs|copy_file", { fromPath: path.join(dir, "devis.pdf"), toPath: path.join(dir, "copie.pdf") });
    expect(fs.readFileSync(path.join(dir, "copie.pdf"), "utf8")).toBe("pdf");
    const info = await ok<{ isFile: boolean; mtime: number }>("plugin:fs|stat", { path: path.join(dir, "copie.pdf") });
    expect(info.isFile).toBe(true);
    expect(typeof info.mtime).toBe("number");
  });

  it("answers at once, with an error, when asked to read a FIFO", async () => {
    const dir = path.join(host.home, "Downloads");
    fs.mkdirSync(dir, { recursive: true });
    const fifo = path.join(dir, "notes.txt");
    execFileSync("mkfifo", [fifo]);
    const answer = await pageInvoke(page, "plugin:fs|read_file", { path: fifo });
    expect(answer.err).toBe(`failed to read file at path: ${fifo}: not a regular file`);
  });

  it("refuses system trees and the program's protected folders with the exact text", async () => {
    const local = path.join(host.home, ".local/share/app.vantry.desktop");
    for (const p of ["/etc", "/usr/share/doc", path.join(local, "ai/engine"), path.join(local, "webview/x")]) {
      expect(await pageInvoke(page, "plugin:fs|read_dir", { path: p })).toEqual({ err: `forbidden path: ${p}` });
    }
  });
});

describe("HTTP client", () => {
  // Only the model server's port that local_ai_start handed out, while it runs (localai_server.e2e.ts):
  // with none running, nothing on loopback, whatever listens there.
  it("refuses a loopback listener that is not the running model server, other hosts and HTTPS", async () => {
    const port = serverUrl.split(":").at(-1);
    const rows = [`${serverUrl}/health`, `http://localhost:${port}/health`, `http://[::1]:${port}/`, "http://example.com/", serverUrl.replace("http:", "https:") + "/health"];
    for (const url of rows) {
      expect(await fetchText(url), url).toEqual({ err: `url not allowed on the configured scope: ${url}` });
    }
  });
});

describe("events", () => {
  // Records what reaches a page over its window's event stream.
  const record = (p: Page) =>
    p.evaluate(() => {
      const w = new URLSearchParams(location.search).get("vantry-window") ?? sessionStorage.getItem("vantry-window");
      const got: unknown[] = [];
      (window as unknown as { __got: unknown[] }).__got = got;
      const source = new EventSource(`/__vantry/events?w=${encodeURIComponent(w ?? "")}`);
      source.onmessage = (m) => got.push(JSON.parse(m.data));
      return new Promise<void>((resolve) => (source.onopen = () => resolve()));
    });
  const received = (p: Page) => p.evaluate(() => (window as unknown as { __got: unknown[] }).__got);

  it("emit_to reaches only the window it names", async () => {
    await ok("plugin:webview|create_webview_window", { options: { label: "vantry-notifier", url: "notifier.html", visible: false } });
    const notifier = (await openWindow(host, await browser.newContext(), "vantry-notifier")).page;
    await record(page);
    await record(notifier);
    await ok("plugin:event|listen", { event: "probe" });
    expect((await pageInvoke(notifier, "plugin:event|listen", { event: "probe" })).err).toBeUndefined();

    await ok("plugin:event|emit_to", { target: "vantry-notifier", event: "probe", payload: { n: 1 } });
    const got = await until(() => received(notifier), (g) => g.length > 0);
    expect(got).toEqual([{ event: "probe", payload: { n: 1 } }]);
    // An event sent to the main window after the probe: once it arrived, so would have the probe.
    await ok("plugin:event|listen", { event: "probe-after" });
    await ok("plugin:event|emit_to", { target: "main", event: "probe-after", payload: {} });
    await until(() => received(page), (g) => g.some((e) => (e as { event: string }).event === "probe-after"), PATIENCE);
    // The main window hears the notifier page's own "ready" when it loads; the probe is not for it.
    expect((await received(page)).filter((e) => (e as { event: string }).event === "probe")).toEqual([]);
  });
});
