import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { FakeBridge } from "../autosort/__tests__/fakeBridge";

let bridge = new FakeBridge();
vi.mock("../../appShell/ipc", async () => (await import("../autosort/__tests__/fakeBridge")).ipcFollowing(() => bridge));

const { DocumentsPanel } = await import("./DocumentsPanel");
const { saveLibrary, loadLibrary } = await import("./store");
const { readReminderMarks } = await import("./deadlines");
const { translate } = await import("../../appShell");
const { doc } = await import("./__tests__/testDocs");

const t = (key: string, p?: Record<string, string | number>) => translate("fr", key, p);
const toast = vi.fn();
const flush = () => act(async () => void (await new Promise((r) => setTimeout(r, 0))));

function mount(tab?: "search" | "deadlines" | "bundles" | "keep") {
  return render(<DocumentsPanel t={t} lang="fr" initialTab={tab} onStartAI={() => undefined} onClose={() => undefined} showToast={toast} />);
}

beforeEach(() => {
  bridge = new FakeBridge();
  localStorage.clear();
  toast.mockReset();
});
afterEach(cleanup);

describe("documents panel", () => {
  it("shows the 30 most recent for a blank query, and typing switches to the search", async () => {
    saveLibrary({ v: 1, docs: Array.from({ length: 40 }, (_, i) => doc(`d${i}.pdf`, { typeId: "invoice" }, { path: `/d/d${i}.pdf`, addedAt: i })) });
    mount("keep");
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "   " } });
    expect(screen.getByText(t("docRecent"))).toBeTruthy();
    const rows = screen.getAllByTestId("library-row");
    expect(rows).toHaveLength(30);
    expect(rows[0].textContent).toContain("d39.pdf");
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "d7" } });
    expect(screen.getByText(t("docResults", { n: 1 }))).toBeTruthy();
    await flush();
  });

  it("checks the first 60 listed paths one at a time and drops a round overtaken by a newer list", async () => {
    saveLibrary({ v: 1, docs: Array.from({ length: 70 }, (_, i) => doc(`f${i}.pdf`, { typeId: "invoice" }, { path: `/d/f${i}.pdf`, addedAt: 100 - i })) });
    let inFlight = 0;
    let most = 0;
    let checked: string[] = [];
    bridge.on("plugin:fs|exists", async ({ path }) => {
      inFlight++;
      most = Math.max(most, inFlight);
      await Promise.resolve(); // answers later, yet within the turn: a flush sees every round end
      inFlight--;
      checked.push(String(path));
      return String(path) !== "/d/f3.pdf";
    });
    mount();
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "f1" } }); // overtakes the first round
    await flush();
    expect(screen.queryByText(t("docMissing"))).toBeNull(); // f3 was only looked at by the dropped round

    [most, checked] = [0, []];
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "" } });
    await flush();
    expect(most).toBe(1);
    expect(checked).toEqual(Array.from({ length: 30 }, (_, i) => `/d/f${i}.pdf`));
    expect(screen.getAllByText(t("docMissing"))).toHaveLength(1);
  });

  it("removes a missing document only after the click on its removal", async () => {
    saveLibrary({ v: 1, docs: [doc("gone.pdf", {}, { path: "/d/gone.pdf" })] });
    mount();
    await flush();
    expect(loadLibrary().docs).toHaveLength(1);
    fireEvent.click(screen.getByText(t("docForget")));
    expect(loadLibrary().docs).toHaveLength(0);
  });

  it("marks a document it cannot show as missing only when it is gone", async () => {
    bridge.write("/d/here.pdf");
    saveLibrary({ v: 1, docs: [doc("here.pdf", {}, { path: "/d/here.pdf" })] });
    bridge.on("open_in_explorer", () => {
      throw "open_failed: no file manager";
    });
    mount();
    await flush();
    fireEvent.click(screen.getByText(t("docShow")));
    await flush();
    expect(toast).toHaveBeenCalledWith(t("docShowFailed"), "error");
    expect(screen.queryByText(t("docMissing"))).toBeNull();
  });

  it("stores the reminder marks when the deadlines tab is shown", async () => {
    const soon = new Date(Date.now() + 20 * 86_400_000);
    const iso = `${soon.getFullYear()}-${String(soon.getMonth() + 1).padStart(2, "0")}-${String(soon.getDate()).padStart(2, "0")}`;
    saveLibrary({ v: 1, docs: [doc("passeport.pdf", { typeId: "passport", expiry: iso }, { path: "/d/p.pdf" })] });
    mount();
    expect(readReminderMarks().size).toBe(0);
    fireEvent.click(screen.getByText(t("docTabDeadlinesN", { n: 1 })));
    expect(readReminderMarks().size).toBe(2);
    await flush();
  });
});
