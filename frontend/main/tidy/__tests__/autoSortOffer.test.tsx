// The auto-sort offer after a clean rule run: due 1.2 s after it, shown only once no other
// dialog is open and the run's undo toast is gone, and never stacked over the undo confirmation.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { changeLanguage, translate } from "../../../appShell/i18n";

vi.mock("../../../appShell/services/path", () => ({
  resolveDirectory: async (d: string) => ({ Download: "/dl", Desktop: "/desk", Document: "/docs", Home: "/home/u" })[d] ?? "",
  desktopDir: async () => "/desk",
}));
vi.mock("../../../appShell/services/fs", async (original) => ({ ...(await original<object>()), exists: async () => true }));
vi.mock("../../autosort/runtime", () => ({ isAutoSortRuntimeStarted: () => true, useAutoSortRuntimeStarted: () => true }));

import { RangerPage } from "../../root/RangerPage";
import { DEFAULT_SETTINGS } from "../../root/settings";
import { MemoryIo } from "./memoryIo";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
const offerTitle = () => screen.queryByText(t("asOfferTitle", { folder: "Downloads" }));

beforeEach(() => {
  localStorage.clear();
  changeLanguage("en");
  // Only the page's own delays: React's scheduler keeps real time.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"], shouldAdvanceTime: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function cleanRun() {
  const io = new MemoryIo({ "/dl/a.jpg": "A" });
  io.nodes.set("/desk", { kind: "dir" });
  render(<RangerPage settings={DEFAULT_SETTINGS} language="en" t={t} onUpdateSettings={vi.fn()} onOpenSettings={() => undefined} sidebarActivePage={null} io={io} />);
  fireEvent.click(await screen.findByRole("button", { name: "Start organizing" }));
  fireEvent.click(await screen.findByRole("button", { name: "Organize" }));
  await screen.findByText("1 file(s) organized successfully.");
}

// Whole-page tests render a lot under jsdom: room for a loaded machine (no speed is measured).
describe("auto-sort offer", { timeout: 60_000 }, () => {
  it("waits for the run's undo toast to go, for its whole 20 s, then opens", async () => {
    await cleanRun();
    await act(() => vi.advanceTimersByTimeAsync(19_000));
    expect(offerTitle()).toBeNull();
    expect(screen.getByText("1 file(s) organized successfully.")).toBeTruthy();
    expect(screen.queryAllByRole("dialog")).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    await waitFor(() => expect(offerTitle()).not.toBeNull());
    expect(screen.queryByText("1 file(s) organized successfully.")).toBeNull();
  });

  it("opens as soon as the undo toast is closed", async () => {
    await cleanRun();
    await act(() => vi.advanceTimersByTimeAsync(1200));
    expect(offerTitle()).toBeNull();
    fireEvent.click(screen.getAllByRole("button", { name: t("close") }).at(-1)!);
    await waitFor(() => expect(offerTitle()).not.toBeNull());
  });

  it("waits while the undo confirmation is open and opens once it closes", async () => {
    await cleanRun();
    fireEvent.click(screen.getByRole("button", { name: t("cancel") }));
    await screen.findByText(t("cfUndoTitle"));
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(offerTitle()).toBeNull();
    expect(screen.getAllByRole("dialog")).toHaveLength(1);

    fireEvent.click(screen.getByRole("button", { name: t("cfKeep") }));
    await waitFor(() => expect(offerTitle()).not.toBeNull());
    expect(screen.queryByText(t("cfUndoTitle"))).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: t("asOfferNo") }));
    await waitFor(() => expect(offerTitle()).toBeNull());
    expect(localStorage.getItem("vantry_auto_sort_offered")).toBe("true");
  });
});
