// The pages, their policy and the command channel through the real core.
import { describe, expect, it } from "vitest";
import { browser, host, openWindow, pageInvoke, startHost, until, useHost, PATIENCE } from "./harness";

useHost();

describe("main page", () => {
  it("loads under the completed content-security policy", async () => {
    const context = await browser.newContext();
    const w = await host.window("main");
    const res = await context.request.get(w!.url);
    const csp = res.headers()["content-security-policy"];
    // The framework's scripts' hashes and the page's own first script's.
    expect(csp).toMatch(/^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/=]+'){4,5}; style-src 'self' 'unsafe-inline'; /);
    const { page, errors } = await openWindow(host, context);
    await page.waitForSelector("#root > *", { state: "attached" });
    expect(errors).toEqual([]);
    await context.close();
  });

  it("runs no inline script without a listed hash, while inline styles apply", async () => {
    const context = await browser.newContext();
    const { page } = await openWindow(host, context);
    const result = await page.evaluate(async () => {
      // The refusal is reported as a violation event; an inline script that ran would have run on append.
      const refused = new Promise((r) => document.addEventListener("securitypolicyviolation", r, { once: true }));
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true;";
      document.body.appendChild(s);
      const d = document.createElement("div");
      d.setAttribute("style", "width: 123px");
      document.body.appendChild(d);
      await refused;
      return { ran: (window as unknown as { __inlineRan?: boolean }).__inlineRan === true, width: d.getBoundingClientRect().width };
    });
    expect(result).toEqual({ ran: false, width: 123 });
    await context.close();
  });

  it("falls back to the main page for the bare origin and unknown paths", async () => {
    const context = await browser.newContext();
    await openWindow(host, context); // sets the run cookie
    for (const p of ["/", "/nowhere", "/settings/x"]) {
      const res = await context.request.get(`${host.origin}${p}`);
      expect(res.status()).toBe(200);
      expect(await res.text()).toContain('<div id="root"></div>');
    }
    await context.close();
  });

  it("refuses requests without the run's token", async () => {
    const res = await fetch(`${host.origin}/index.html`);
    expect(res.status).toBe(403);
  });
});

describe("command channel", () => {
  it("answers started_in_background with false and unknown names with the exact text", async () => {
    const context = await browser.newContext();
    const { page } = await openWindow(host, context);
    expect(await pageInvoke(page, "started_in_background")).toEqual({ ok: false });
    expect(await pageInvoke(page, "Quit_app")).toEqual({ err: "Command Quit_app not found" });
    expect(await pageInvoke(page, "quit_app ")).toEqual({ err: "Command quit_app  not found" });
    await context.close();
  });

  it("refuses a call from a page of another origin", async () => {
    const w = await host.window("main");
    const token = new URL(w!.url).searchParams.get("vantry-window");
    const res = await fetch(`${host.origin}/__vantry/ipc?w=${token}`, {
      method: "POST",
      headers: { Origin: "http://evil.example" },
      body: JSON.stringify({ cmd: "started_in_background", args: {} }),
    });
    expect(await res.json()).toEqual({ err: "Command started_in_background not allowed by ACL" });
  });

  it("shows the hidden main window after the fallback delay", async () => {
    const w = await until(() => host.window("main"), (w) => !!w?.visible, PATIENCE);
    expect(w?.visible).toBe(true);
  });
});

describe("background start and quit", () => {
  it("stays hidden with --background and quits with code 0", async () => {
    const bg = await startHost({ args: ["--background"] });
    try {
      const context = await browser.newContext();
      const { page } = await openWindow(bg, context);
      expect(await pageInvoke(page, "started_in_background")).toEqual({ ok: true });
      // An absence check: no start step records that the window stays hidden, so wait past the 4 s fallback.
      await new Promise((r) => setTimeout(r, 4500));
      expect((await bg.window("main"))?.visible).toBe(false);
      void pageInvoke(page, "quit_app").catch(() => undefined);
      expect(await bg.exited).toBe(0);
      await context.close();
    } finally {
      await bg.stop();
    }
  });
});
