import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { shell } from "./fakeShell";
import { changeLanguage, translate } from "../../../appShell/i18n";
import { LocalAIError } from "../errors";
import { ensureLocalAI, isLocalAIInstallPending, LOCAL_AI_INSTALL_EVENT, requestLocalAIInstall, settleLocalAIInstall } from "../localAI";
import { readDocumentsPass } from "../reading";
import { LocalAIInstallDialog } from "../LocalAIInstallDialog";
import { errorParagraphs, estimateSecondsLeft, etaText } from "../installText";
import type { LocalAiStatus } from "../../../appShell/commands";

const MiB = 2 ** 20;
const en = (key: string, params?: Record<string, string | number>) => translate("en", key, params);

beforeEach(() => {
  shell.reset();
  if (isLocalAIInstallPending()) requestLocalAIInstall().catch(() => undefined);
  settleLocalAIInstall(new LocalAIError("cancelled"));
  changeLanguage("en");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("time left", () => {
  it.each([
    ["75 s → 2 min", 1500, "About 2 min left"],
    ["20 s → under a minute", 400, "Less than a minute"],
  ])("%s", (_n, leftMiB, text) => {
    const first = estimateSecondsLeft([], 0, 100 * MiB, 0);
    const { seconds } = estimateSecondsLeft(first.samples, 15_000, 400 * MiB, (400 + leftMiB) * MiB);
    expect(etaText(seconds, en)).toBe(text);
  });
  it.each([
    ["under 3 s of samples", [{ at: 0, downloaded: 0 }], 2_999, 10, 100],
    ["bytes going backwards", [{ at: 0, downloaded: 50 }], 5_000, 10, 100],
    ["total unknown", [{ at: 0, downloaded: 0 }], 5_000, 10, 0],
  ])("no estimate with %s", (_n, samples, now, downloaded, total) => {
    expect(estimateSecondsLeft(samples, now, downloaded, total).seconds).toBeNull();
  });
  it("drops samples older than 15 s", () => {
    const { samples } = estimateSecondsLeft([{ at: 0, downloaded: 0 }, { at: 10_000, downloaded: 5 }], 16_000, 9, 100);
    expect(samples.map((s) => s.at)).toEqual([10_000, 16_000]);
  });
});

describe("failure texts", () => {
  const status = { minRamGb: 8, minDiskGb: 4.5 } as LocalAiStatus;
  const minimum = en("localAiMinConfigLinux", { ram: "8", disk: "4.5" });
  it.each([
    ["disk_full", "0", [en("localAiErrDisk", { n: "4" })]],
    ["disk_full", "2.83", [en("localAiErrDisk", { n: "2.8" })]],
    ["disk_full", "abc", [en("localAiErrDisk", { n: "4" })]],
    ["ram_low", "6", [en("localAiErrRam", { ram: "6" }), minimum]],
    ["ram_low", "", [en("localAiErrRam", { ram: "?" }), minimum]],
    ["network", "http 404", [en("localAiErrNetwork")]],
    ["checksum", "", [en("localAiErrChecksum"), minimum]],
    ["start_failed", "", [en("localAiErrStart"), minimum]],
    ["unsupported", "llama-server", [en("localAiErrUnsupported"), en("localAiNoEngineHow")]],
    ["engine_old", "b12428:--kv-unified", [en("localAiErrEngineOld", { version: "b12428", option: "--kv-unified" }), en("localAiNoEngineHow")]],
    ["engine_old", "", [en("localAiErrEngineOld", { version: "?", option: "?" }), en("localAiNoEngineHow")]],
    ["unknown", "Command x not found", [en("localAiErrUnknown"), minimum]],
  ] as const)("%s %s", (code, detail, lines) => {
    expect(errorParagraphs(new LocalAIError(code, detail), status, en)).toEqual(lines);
  });
  it("falls back to 8 and 4 without a status, with no trailing .0", () => {
    expect(errorParagraphs(new LocalAIError("blocked"), null, en)[1]).toBe(en("localAiMinConfigLinux", { ram: "8", disk: "4" }));
    const whole = { minRamGb: 16.0, minDiskGb: 6 } as LocalAiStatus;
    expect(errorParagraphs(new LocalAIError("blocked"), whole, en)[1]).toContain("16 GB");
  });
});

function openDialog() {
  act(() => {
    window.dispatchEvent(new Event(LOCAL_AI_INSTALL_EVENT));
  });
}

async function clickInstall() {
  await act(async () => undefined); // the opening check's status read
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: /Install \(/ }));
  });
}

/** Opens the dialog and starts an install that the native side holds until settled. */
async function startHeldInstall(): Promise<{ finish: () => void; fail: (e: unknown) => void }> {
  const held = { finish: () => undefined as void, fail: (_e: unknown) => undefined as void };
  shell.installHook = () =>
    new Promise<void>((resolve, reject) => {
      held.finish = resolve;
      held.fail = reject;
    });
  render(<LocalAIInstallDialog />);
  openDialog();
  await clickInstall();
  return { finish: () => held.finish(), fail: (e) => held.fail(e) };
}

describe("install dialog", () => {
  it("installs with progress, a bar never under 2 %, then closes after 500 ms", async () => {
    vi.useFakeTimers();
    const { finish } = await startHeldInstall();
    const bar = screen.getByRole("progressbar");
    expect((bar.firstChild as HTMLElement).style.width).toBe("2%");
    await act(async () => {
      shell.listeners.get("local-ai:progress")?.({ event: "", payload: { stage: "model", percent: 250, downloaded: 0, total: 0 } });
    });
    expect(bar.getAttribute("aria-valuenow")).toBe("100");
    await act(async () => finish());
    expect(screen.getByText("Vantry AI is ready.")).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(499));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closing in choose fails every waiting reader with cancelled", async () => {
    shell.status = { engineReady: false, modelReady: false };
    render(<LocalAIInstallDialog />);
    const a = ensureLocalAI();
    const b = ensureLocalAI();
    await screen.findByRole("dialog");
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await expect(a).rejects.toMatchObject({ code: "cancelled" });
    await expect(b).rejects.toMatchObject({ code: "cancelled" });
  });

  it("a failed install keeps readers waiting; a retry then resumes them", async () => {
    shell.status = { engineReady: false, modelReady: false };
    shell.installResult = "network:http 500";
    render(<LocalAIInstallDialog />);
    const reader = ensureLocalAI();
    await screen.findByRole("dialog");
    await clickInstall();
    expect(await screen.findByText(en("localAiErrNetwork"))).toBeTruthy();
    shell.installResult = null;
    shell.status = { engineReady: true, modelReady: true };
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    });
    expect(await reader).toBe(4242);
  });

  it("the close control shrinks a running install to the pill; the end brings the dialog back", async () => {
    vi.useFakeTimers();
    const { finish } = await startHeldInstall();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByTitle(en("localAiInstallTitle")).textContent).toContain("Vantry AI");
    await act(async () => finish());
    expect(screen.getByText("Vantry AI is ready.")).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(2000));
    expect(screen.queryByRole("dialog")).not.toBeNull();
  });

  it("cancel while running asks the native side to stop, and cancelled closes", async () => {
    const { fail } = await startHeldInstall();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(shell.invoked).toContain("local_ai_cancel");
    await act(async () => fail("cancelled"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("without an engine that can run here", () => {
  const noEngine = { engineReady: false, modelReady: false, engineAvailable: false };
  const noEngineTexts = () => [en("localAiErrUnsupported"), en("localAiNoEngineHow")];

  it("says what to install, offers no download, and a retry that finds one offers the install", async () => {
    shell.status = noEngine;
    render(<LocalAIInstallDialog />);
    openDialog();
    for (const text of noEngineTexts()) expect(await screen.findByText(text)).toBeTruthy();
    // Asked from the settings, not for reading: nothing about reading.
    expect(screen.queryByText(en("localAiNoEngineReadingOff"))).toBeNull();
    expect(screen.queryByRole("button", { name: en("localAiContinueNoReading") })).toBeNull();
    expect(screen.getByRole("heading", { name: en("localAiNoEngineTitle") })).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Install \(/ })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(await screen.findByText(en("localAiNoEngineHow"))).toBeTruthy();
    shell.status = { ...noEngine, engineAvailable: true };
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(await screen.findByRole("button", { name: /Install \(/ })).toBeTruthy();
    expect(shell.invoked).not.toContain("local_ai_install");
  });

  it("an install refused for want of an engine shows the same texts under the same title", async () => {
    shell.status = { engineReady: false, modelReady: false, engineAvailable: true };
    shell.installResult = "unsupported:llama-server";
    render(<LocalAIInstallDialog />);
    openDialog();
    await clickInstall();
    for (const text of noEngineTexts()) expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByRole("heading", { name: en("localAiNoEngineTitle") })).toBeTruthy();
  });

  it.each([
    ["AI Create", () => ensureLocalAI(), false],
    ["document reading", () => readDocumentsPass({ files: [{ path: "/d/a.pdf", name: "a.pdf", extension: "pdf", size: 10, modifiedAt: 1 }] }), true],
  ] as const)("asked for %s: offers turning reading off only where it helps", async (_n, ask, reading) => {
    shell.status = noEngine;
    render(<LocalAIInstallDialog />);
    const asked = ask();
    expect(await screen.findByText(en("localAiNoEngineHow"))).toBeTruthy();
    expect(screen.queryByText(en("localAiNoEngineReadingOff")) !== null).toBe(reading);
    const go = screen.queryByRole("button", { name: en("localAiContinueNoReading") });
    expect(go !== null).toBe(reading);
    if (go) {
      localStorage.setItem("vantry_ai_content_reading", "on");
      fireEvent.click(go);
      expect(localStorage.getItem("vantry_ai_content_reading")).toBe("off");
      expect(screen.queryByRole("dialog")).toBeNull();
    } else fireEvent.click(screen.getAllByRole("button", { name: "Close" }).at(-1)!);
    await expect(asked).rejects.toMatchObject({ name: "LocalAIError" });
  });

  it("a reading pass asks before reading any document, and closing ends it with nothing read", async () => {
    shell.status = noEngine;
    render(<LocalAIInstallDialog />);
    const pass = readDocumentsPass({ files: [{ path: "/d/a.pdf", name: "a.pdf", extension: "pdf", size: 10, modifiedAt: 1 }] });
    expect(await screen.findByText(en("localAiNoEngineHow"))).toBeTruthy();
    expect(shell.extractCalls).toEqual([]);
    fireEvent.click(screen.getAllByRole("button", { name: "Close" }).at(-1)!);
    await expect(pass).rejects.toMatchObject({ name: "LocalAIError" });
    expect(shell.extractCalls).toEqual([]);
  });
});

describe("an installed engine that cannot start", () => {
  it.each([
    ["too old", "engine_old:b12428:--kv-unified", en("localAiErrEngineOld", { version: "b12428", option: "--kv-unified" })],
    ["failing", "start_failed:main: error", en("localAiErrStart")],
  ])("%s: the dialog says why under its own title; Try again starts the engine again", async (_n, failure, text) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"], shouldAdvanceTime: true });
    shell.startError = failure;
    render(<LocalAIInstallDialog />);
    await expect(ensureLocalAI()).rejects.toMatchObject({ name: "LocalAIError" });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByRole("heading", { name: en("localAiStartFailedTitle") })).toBeTruthy();
    const starts = shell.starts;
    // Still refused: the dialog stays and says so again.
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(shell.starts).toBe(starts + 1);
    // The user put a working engine in place: the next try starts it and the dialog closes.
    shell.startError = null;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(await screen.findByText(en("localAiDone"))).toBeTruthy();
    expect(shell.starts).toBe(starts + 2);
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shell.invoked).not.toContain("local_ai_install");
  });
});
