import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { FakeBridge } from "../main/autosort/__tests__/fakeBridge";
import type { NotifierPayload } from "../appShell/notifierProtocol";
import type { Monitor } from "../appShell/services/window";

let bridge = new FakeBridge();
vi.mock("../appShell/ipc", async () => (await import("../main/autosort/__tests__/fakeBridge")).ipcFollowing(() => bridge));

const { NotifierCard } = await import("./NotifierCard");
const { notifierPosition } = await import("./placement");
const { translate } = await import("../appShell");

const payload = (over: Partial<NotifierPayload> = {}): NotifierPayload => ({
  id: "n1",
  kind: "ask",
  zoneLabel: "Téléchargements",
  items: [{ fileName: "facture.pdf", folderLabel: "Documents" }],
  total: 1,
  ...over,
});
const fr = (key: string, params?: Record<string, string | number>) => translate("fr", key, params);
const en = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
const answers = () => bridge.emitted.filter((e) => e.event === "auto-sort:notifier-answer").map((e) => e.payload);

async function mount() {
  render(<NotifierCard />);
  await act(async () => undefined);
}
async function show(p: NotifierPayload) {
  await act(async () => bridge.deliver("auto-sort:notifier-show", p));
}

beforeEach(() => {
  bridge = new FakeBridge();
  localStorage.clear();
  document.documentElement.classList.remove("dark");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("notifier card", () => {
  it("announces itself once listening", async () => {
    await mount();
    expect(bridge.emitted.map((e) => e.event)).toEqual(["auto-sort:notifier-ready"]);
  });

  it.each([
    ["ask", 1, fr("asNewOne", { zone: "Téléchargements" })],
    ["ask", 4, fr("asNewMany", { n: 4, zone: "Téléchargements" })],
    ["done", 1, fr("asDoneOne", { zone: "Téléchargements" })],
    ["done", 2, fr("asDoneMany", { n: 2, zone: "Téléchargements" })],
    ["review", 1, fr("asReviewOne")],
    ["review", 3, fr("asReviewMany", { n: 3 })],
  ] as const)("%s of %i reads %j", async (kind, total, title) => {
    await mount();
    await show(payload({ kind, total }));
    expect(screen.getByText(title)).toBeTruthy();
  });

  // Files that could not be sorted, or put back by an undo: how many, where they were to go, why,
  // and that they will be tried again (or can be undone again).
  it.each([
    {
      name: "two files the disk could not take",
      over: { kind: "failed", total: 2, error: "copy_failed:No space left on device (os error 28)", items: [{ fileName: "a.pdf", folderLabel: "Documents" }, { fileName: "b.pdf", folderLabel: "Documents" }] },
      lines: ["2 fichiers non rangés · Téléchargements", "a.pdf", "Cause\u00a0: disque plein. Vantry réessaiera plus tard."],
    },
    {
      name: "an undo refused by the folder",
      over: { kind: "failed", undo: true, total: 1, error: "copy_failed:Permission denied (os error 13)", items: [] },
      lines: ["Un fichier n'a pas pu être remis à sa place · Téléchargements", "Cause\u00a0: accès refusé au dossier. Annulez à nouveau depuis l'historique du dossier."],
    },
  ] as const)("a failed card: $name", async ({ over, lines }) => {
    await mount();
    await show(payload(over as unknown as Partial<NotifierPayload>));
    for (const line of lines) expect(screen.getByTestId("notifier-card").textContent).toContain(line);
    fireEvent.click(screen.getByTitle(fr("close")));
    expect(answers()).toEqual([{ id: "n1", action: "dismiss", remember: false }]);
  });

  it.each([
    ["ask", 3, 9],
    ["done", 8, 4],
  ] as const)("12 files in a %s card show %i rows, then 'and %i more'", async (kind, rows, more) => {
    await mount();
    const items = Array.from({ length: rows }, (_, i) => ({ fileName: `f${i}.pdf`, folderLabel: "Docs" }));
    await show(payload({ kind, total: 12, items }));
    if (kind === "done") fireEvent.click(screen.getByTitle(fr("asSeeDetails")));
    expect(screen.getAllByText(/^f\d+\.pdf$/)).toHaveLength(rows);
    expect(screen.getByText(fr("asMore", { n: more }))).toBeTruthy();
  });

  it("reads language and theme from storage with every notification", async () => {
    await mount();
    localStorage.setItem("vantry_language", "en");
    localStorage.setItem("vantry_theme", "dark");
    await show(payload());
    expect(screen.getByText(en("asSort"))).toBeTruthy();
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    localStorage.setItem("vantry_language", "de");
    localStorage.setItem("vantry_theme", "light");
    await show(payload({ id: "n2" }));
    expect(screen.getByText(fr("asSort"))).toBeTruthy();
    expect(document.documentElement.classList.contains("dark")).toBe(false);
  });

  it("turns to sorting on Organize and sends the remember box", async () => {
    await mount();
    await show(payload());
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByText(fr("asSort")));
    expect(answers()).toEqual([{ id: "n1", action: "sort", remember: true }]);
    expect(screen.getByText(fr("asSorting"))).toBeTruthy();
    expect((screen.getByText(fr("asIgnore")) as HTMLButtonElement).disabled).toBe(true);
    await show(payload({ id: "n2", kind: "done" }));
    expect(screen.queryByText(fr("asSorting"))).toBeNull();
  });

  it.each([
    ["ask", "asIgnore", "ignore"],
    ["review", "asLater", "dismiss"],
    ["review", "asReviewAction", "review"],
  ] as const)("in a %s card, %s answers %s and hides the window", async (kind, key, action) => {
    await mount();
    await show(payload({ kind }));
    fireEvent.click(screen.getByText(fr(key)));
    expect(answers()).toEqual([{ id: "n1", action, remember: false }]);
    expect(screen.queryByTestId("notifier-card")).toBeNull();
    expect(bridge.calls.some((c) => c.cmd === "plugin:window|hide")).toBe(true);
  });

  it("closes a done toast after 5 s, or once the pointer leaves, looking every 1.5 s", async () => {
    vi.useFakeTimers();
    await mount();
    await show(payload({ kind: "done" }));
    fireEvent.mouseEnter(screen.getByTestId("notifier-card"));
    await act(async () => vi.advanceTimersByTimeAsync(5000 + 1500 * 2));
    expect(answers()).toEqual([]);
    fireEvent.mouseLeave(screen.getByTestId("notifier-card"));
    await act(async () => vi.advanceTimersByTimeAsync(1499));
    expect(answers()).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(answers()).toEqual([{ id: "n1", action: "dismiss", remember: false }]);
  });

  it("keeps an expanded done card, with its Undo", async () => {
    vi.useFakeTimers();
    await mount();
    await show(payload({ kind: "done" }));
    fireEvent.click(screen.getByTitle(fr("asSeeDetails")));
    await act(async () => vi.advanceTimersByTimeAsync(20_000));
    fireEvent.click(screen.getByText(fr("asUndo")));
    expect(answers()).toEqual([{ id: "n1", action: "undo", remember: false }]);
  });
});

describe("placement", () => {
  const monitor = (scaleFactor: number, x: number, y: number, width: number, height: number): Monitor => ({
    name: "m",
    scaleFactor,
    position: { x, y },
    size: { width, height },
    workArea: { position: { x, y }, size: { width, height } },
  });
  it.each([
    ["scale 1", monitor(1, 0, 0, 1920, 1080)],
    ["scale 1.25", monitor(1.25, 0, 0, 2400, 1350)],
    ["scale 1.5", monitor(1.5, 0, 0, 2880, 1620)],
    ["scale 2", monitor(2, 0, 0, 3840, 2160)],
    ["a panel at the bottom", monitor(1, 0, 0, 1920, 1040)],
    ["a monitor left of the primary", monitor(1, -1920, 0, 1920, 1080)],
    ["a panel on top, scale 2", monitor(2, 0, 64, 3840, 2096)],
  ])("%s: 8 px from the work area's corner", (_, m) => {
    const w = 408;
    const h = 137;
    const { x, y } = notifierPosition(m, w, h);
    const right = m.workArea.position.x + m.workArea.size.width;
    const bottom = m.workArea.position.y + m.workArea.size.height;
    expect(Math.abs((right - x) / m.scaleFactor - w - 8)).toBeLessThanOrEqual(0.5);
    expect(Math.abs((bottom - y) / m.scaleFactor - h - 8)).toBeLessThanOrEqual(0.5);
  });
});
