// The page's run driver: stop accepted once and only after a second, stop-and-restore at once,
// the roll-back after the run's end, the end messages and the history labels.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { translate } from "../../../appShell/i18n";
import { DOWNLOADS_TEMPLATES } from "../builtins";
import { createHistoryHolder } from "../historyHolder";
import { historyLabel, historyTime } from "../historyRows";
import { useRuleRun, type ResultToast } from "../useRuleRun";
import { MemoryIo } from "./memoryIo";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);

function setup(files: Record<string, string>) {
  const io = new MemoryIo(files);
  io.nodes.set("/dl", { kind: "dir" });
  let clock = 1_000_000;
  let gate: (() => void) | null = null;
  const holdAt = { n: -1 };
  io.beforeMove = (_f, _t, i) => (i === holdAt.n ? new Promise<void>((r) => (gate = r)) : undefined);
  const history = createHistoryHolder();
  const messages = { status: [] as [string, string | undefined][], results: [] as (ResultToast | null)[], undoDone: 0 };
  const hook = renderHook(() =>
    useRuleRun({
      io,
      history,
      language: "en",
      t,
      showStatus: (text, type) => messages.status.push([text, type]),
      showResult: (r) => messages.results.push(r),
      showUndoDone: () => messages.undoDone++,
      confirmUndo: () => undefined,
      onCleanRun: () => undefined,
      now: () => clock,
    }),
  );
  return {
    io,
    history,
    messages,
    hook,
    hold: (n: number) => (holdAt.n = n),
    release: () => gate?.(),
    advance: (ms: number) => (clock += ms),
    start: () => hook.result.current.runTemplate({ folderName: "Downloads", templateName: "Classic", path: "/dl", template: DOWNLOADS_TEMPLATES[0] }),
  };
}

const waitUntil = (ok: () => boolean) => waitFor(() => expect(ok()).toBe(true));

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("stop", { timeout: 30_000 }, () => {
  const files = { "/dl/a.jpg": "A", "/dl/b.jpg": "B", "/dl/c.pdf": "C" };

  it("a click before one second does nothing; after it, the moved files go back and the entry stays, not undoable", async () => {
    const s = setup(files);
    s.hold(1);
    let done!: Promise<void>;
    act(() => void (done = s.start()));
    await waitUntil(() => s.io.moves === 2);
    act(() => s.hook.result.current.requestStopRun());
    expect(s.hook.result.current.flags.stopping).toBe(false);
    s.advance(1000);
    act(() => s.hook.result.current.requestStopRun());
    expect(s.hook.result.current.flags.stopping).toBe(true);
    s.release();
    await act(() => done);
    await waitUntil(() => !s.hook.result.current.flags.undoing);
    expect(s.io.files()).toEqual(files);
    expect(s.history.get()).toHaveLength(1);
    expect(s.history.get()[0].canUndo).toBe(false);
    expect(s.messages.undoDone).toBe(1);
  });

  it("stop-and-restore acts at once, without the one-second wait", async () => {
    const s = setup(files);
    s.hold(1);
    let done!: Promise<void>;
    act(() => void (done = s.start()));
    await waitUntil(() => s.io.moves === 2);
    act(() => s.hook.result.current.stopRunNow());
    expect(s.hook.result.current.flags).toMatchObject({ running: true, stopping: true });
    s.release();
    await act(() => done);
    await waitUntil(() => !s.hook.result.current.flags.undoing);
    expect(s.io.files()).toEqual(files);
  });

  it("a stop before any move removes the made folders and says nothing had moved", async () => {
    // The held move is alone in its slice: moves sent in one call with it would be made.
    const s = setup({ "/dl/a.jpg": "A", "/dl/c.pdf": "C" });
    s.hold(0);
    let done!: Promise<void>;
    act(() => void (done = s.start()));
    await waitUntil(() => s.io.moves === 1);
    act(() => s.hook.result.current.stopRunNow());
    s.io.failMoves.add("/dl/a.jpg");
    s.release();
    await act(() => done);
    expect(s.io.dirs()).toEqual(["/", "/dl"]);
    expect(s.messages.status).toEqual([[t("rgRunStoppedNothing"), "success"]]);
    expect(s.history.get()).toEqual([]);
  });
});

describe("end messages", () => {
  it.each([
    ["nothing to sort", {}, [], { title: "Organizing complete", description: "Nothing to organize." }, null],
    ["all moved", { "/dl/a.jpg": "A" }, [], { title: "Organizing complete", description: "1 file(s) organized successfully." }, null],
    ["some failed", { "/dl/a.jpg": "A", "/dl/b.jpg": "B" }, ["/dl/b.jpg"], { title: "Organizing complete", description: "1 file(s) organized. 1 failure(s)." }, null],
    ["all failed", { "/dl/a.jpg": "A" }, ["/dl/a.jpg"], null, t("rgAllFailed", { n: 1 })],
  ])("%s", async (_label, files, failing, result, status) => {
    const s = setup(files as Record<string, string>);
    (failing as string[]).forEach((f) => s.io.failMoves.add(f));
    await act(() => s.start());
    const shown = s.messages.results.filter(Boolean)[0] ?? null;
    expect(shown ? { title: shown.title, description: shown.description } : null).toEqual(result);
    expect(s.messages.status.map((m) => m[0])[0] ?? null).toBe(status);
  });
});

describe("history rows", () => {
  it.each([
    [{ categoryName: "IA - Mes documents", presetName: "Advanced" }, "Vantry AI — Advanced"],
    [{ categoryName: "Downloads", presetName: "Classic" }, "Downloads — Classic"],
  ])("historyLabel %#", (entry, label) => expect(historyLabel(entry)).toBe(label));

  it.each([
    ["fr", new Date(2024, 2, 9, 8, 5), "08:05"],
    ["en", new Date(2024, 2, 9, 14, 5), "02:05 PM"],
    ["fr", new Date(2024, 2, 1, 8, 5), "1 mars 08:05"],
    ["en", new Date(2024, 2, 1, 14, 5), "Mar 1 02:05 PM"],
    ["en", new Date(NaN), ""],
  ] as const)("historyTime in %s", (language, date, text) => {
    expect(historyTime(date, language, new Date(2024, 2, 9, 20, 0)).replace(/\u202f/g, " ")).toBe(text);
  });
});
