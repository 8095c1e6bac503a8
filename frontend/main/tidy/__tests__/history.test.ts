// The tidy history: trimming, saving when storage fills up, loading and after an undo.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { liveRuns, loadTidyHistory, markInterruptedEntries, readHistoryEntry, saveTidyHistory, trimTidyHistory, withoutRestoredFiles } from "../history";
import { JOURNAL_PREFIX, journalKey } from "../runJournal";
import { TIDY_KEYS } from "../stores";
import type { TidyHistoryEntry } from "../types";

const entry = (id: string, files: number, extra: Partial<TidyHistoryEntry> = {}): TidyHistoryEntry => ({
  id,
  timestamp: new Date(2024, 0, 1),
  categoryName: "Downloads",
  presetName: "Classic",
  filesCount: files,
  files: Array.from({ length: files }, (_, i) => ({ source: `/s/${id}-${i}`, destination: `/d/${id}-${i}`, fileName: `${id}-${i}` })),
  createdDirs: ["/d"],
  canUndo: files > 0,
  ...extra,
});
const shape = (list: TidyHistoryEntry[]) => list.map((e) => [e.id, e.files.length, e.canUndo, e.filesCount]);

describe("trimTidyHistory", () => {
  it("keeps 50 of 60 entries", () => {
    expect(trimTidyHistory(Array.from({ length: 60 }, (_, i) => entry(`e${i}`, 0, { canUndo: false })))).toHaveLength(50);
  });

  it("entries 21 to 25 of 25 × 10 files lose their files but keep their count", () => {
    const out = trimTidyHistory(Array.from({ length: 25 }, (_, i) => entry(`e${i}`, 10)));
    expect(out.slice(0, 20).every((e) => e.files.length === 10 && e.canUndo)).toBe(true);
    expect(out.slice(20).map((e) => [e.files.length, e.canUndo, e.filesCount, e.createdDirs])).toEqual(Array(5).fill([0, false, 10, undefined]));
  });

  it("a first entry of 8000 files keeps them and every later entry with files loses its own", () => {
    const out = trimTidyHistory([entry("big", 8000), entry("b", 1), entry("none", 0, { canUndo: false }), entry("c", 2)]);
    expect(shape(out)).toEqual([["big", 8000, true, 8000], ["b", 0, false, 1], ["none", 0, false, 0], ["c", 0, false, 2]]);
  });

  it("entries without files that cannot be undone are not counted", () => {
    const list = [...Array.from({ length: 19 }, (_, i) => entry(`e${i}`, 1)), entry("none", 0, { canUndo: false }), entry("last", 1)];
    expect(trimTidyHistory(list).at(-1)!.canUndo).toBe(true);
  });
});

describe("saveTidyHistory", () => {
  let limit = Infinity;
  const realSet = Storage.prototype.setItem;
  beforeEach(() => {
    localStorage.clear();
    limit = Infinity;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      if (value.length > limit) throw new DOMException("full", "QuotaExceededError");
      realSet.call(this, key, value);
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const list = () => [entry("new", 300), entry("b", 300), entry("c", 300), ...Array.from({ length: 25 }, (_, i) => entry(`o${i}`, 5))];

  it("writes the trimmed list when it fits", () => {
    const kept = saveTidyHistory(list());
    expect(kept).toHaveLength(28);
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)).toHaveLength(28);
  });

  it("falls back to 20 entries, two with files, and the page keeps that", () => {
    limit = JSON.stringify(trimTidyHistory(list())).length - 1;
    const kept = saveTidyHistory(list());
    expect(shape(kept).slice(0, 3)).toEqual([["new", 300, true, 300], ["b", 300, true, 300], ["c", 0, false, 300]]);
    expect(kept).toHaveLength(20);
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)).toHaveLength(20);
  });

  it("then to the newest alone, reported; the page keeps the whole trimmed list in memory", () => {
    const events: string[] = [];
    window.addEventListener("vantry:storage-error", () => events.push("full"), { once: true });
    limit = JSON.stringify([entry("new", 300)]).length + 50;
    const kept = saveTidyHistory(list());
    expect(kept).toHaveLength(28);
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!).map((e: { id: string }) => e.id)).toEqual(["new"]);
    limit = 10;
    saveTidyHistory(list());
    expect(events).toEqual(["full"]);
  });
});

describe("loadTidyHistory", () => {
  beforeEach(() => localStorage.clear());
  const store = (value: unknown) => localStorage.setItem(TIDY_KEYS.history, JSON.stringify(value));

  it("the first load marks in-progress entries interrupted and saves; a later load leaves them", () => {
    store([entry("run", 2, { inProgress: true }), entry("old", 1)]);
    const later = loadTidyHistory(false)!;
    expect(later[0].inProgress).toBe(true);
    const first = loadTidyHistory(true)!;
    expect(first[0]).toMatchObject({ interrupted: true, canUndo: true });
    expect(first[0].inProgress).toBeUndefined();
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)[0].interrupted).toBe(true);
    expect(first[0].timestamp).toBeInstanceOf(Date);
  });

  it.each([["absent", null], ["not a list", '{"a":1}'], ["not JSON", "[oops"]])("%s changes nothing", (_label, text) => {
    if (text !== null) localStorage.setItem(TIDY_KEYS.history, text);
    expect(loadTidyHistory(true)).toBeNull();
  });

  it("reads damaged entries safely", () => {
    store([1, "x", { id: "a", files: "nope", canUndo: true, timestamp: "garbage" }, { id: "b", files: [{ source: "/s", destination: "/d", fileName: "f" }, 3], canUndo: true }]);
    const list = loadTidyHistory(false)!;
    expect(list.map((e) => [e.id, e.files.length, e.canUndo])).toEqual([["a", 0, false], ["b", 1, true]]);
    expect(Number.isNaN(list[0].timestamp.getTime())).toBe(true);
  });

  it("markInterruptedEntries only touches entries in progress", () => {
    const [a, b] = markInterruptedEntries([entry("a", 1, { inProgress: true }), entry("b", 1)]);
    expect([a.interrupted, "inProgress" in a, b.interrupted]).toEqual([true, false, undefined]);
  });

  it("an 8000-file entry survives a round trip", () => {
    store([entry("big", 8000)]);
    expect(readHistoryEntry(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)[0])!.files).toHaveLength(8000);
  });
});

describe("loading after a kill during a run", () => {
  beforeEach(() => {
    localStorage.clear();
    liveRuns.clear();
  });
  const store = (value: unknown) => localStorage.setItem(TIDY_KEYS.history, JSON.stringify(value));
  const rec = (n: number) => ({ source: `/s/${n}`, destination: `/d/${n}`, fileName: `${n}` });
  const slice = (id: string, index: number, value: object) => localStorage.setItem(journalKey(id, index), JSON.stringify(value));
  const head = (id: string, at: number) => ({ id, timestamp: new Date(at).toISOString(), categoryName: "Downloads", presetName: "Classic" });
  const journalLeft = () => Object.keys(localStorage).filter((k) => k.startsWith(JOURNAL_PREFIX));
  const run = (id: string, at: number, extra: Partial<TidyHistoryEntry> = {}) =>
    ({ ...entry(id, 0, { timestamp: new Date(at), createdDirs: [], canUndo: true, inProgress: true }), ...extra });

  it("joins the slices in order, each move once, marks the entry interrupted and clears the slices", () => {
    // Another writer stored the list while the run went on, with the run's first moves in it.
    store([run("r", 5, { files: [rec(0), rec(1)], filesCount: 2 }), entry("old", 1)]);
    slice("r", 1, { files: [rec(2)], unconfirmed: [rec(3), rec(4)], createdDirs: ["/d/2024"] });
    slice("r", 0, { head: head("r", 5), files: [rec(0), rec(1)], createdDirs: ["/d"] });
    const [first, old] = loadTidyHistory(true)!;
    expect(first).toMatchObject({ id: "r", interrupted: true, canUndo: true, filesCount: 3, createdDirs: ["/d", "/d/2024"] });
    expect(first.files.map((f) => f.destination)).toEqual(["/d/0", "/d/1", "/d/2"]);
    expect(first.unconfirmed!.map((f) => f.destination)).toEqual(["/d/3", "/d/4"]);
    expect(first.inProgress).toBeUndefined();
    expect(old.id).toBe("old");
    expect(journalLeft()).toEqual([]);
    expect(loadTidyHistory(false)![0]).toMatchObject({ id: "r", filesCount: 3, interrupted: true });
  });

  it("a load while the run goes on in this window leaves its entry and slices alone", () => {
    store([run("r", 5)]);
    slice("r", 0, { head: head("r", 5), files: [rec(0)] });
    liveRuns.add("r");
    expect(loadTidyHistory(true)![0]).toMatchObject({ inProgress: true, filesCount: 0 });
    expect(journalLeft()).toHaveLength(1);
  });

  it.each([
    ["lost by another writer", [entry("new", 1, { timestamp: new Date(9) }), entry("old", 1, { timestamp: new Date(1) })], ["new", "r", "old"]],
    ["never written (no list at all)", null, ["r"]],
  ])("a run whose head the list %s comes back from its first slice, in its place by time", (_label, list, ids) => {
    if (list) store(list);
    slice("r", 0, { head: head("r", 5), files: [rec(0), rec(1)] });
    const loaded = loadTidyHistory(true)!;
    expect(loaded.map((e) => e.id)).toEqual(ids);
    expect(loaded.find((e) => e.id === "r")).toMatchObject({ interrupted: true, canUndo: true, filesCount: 2, categoryName: "Downloads" });
    expect(journalLeft()).toEqual([]);
  });

  it("slices left beside a finished entry (a kill before they went) go without adding to it", () => {
    store([entry("r", 2)]);
    slice("r", 0, { head: head("r", 5), files: [rec(7)] });
    expect(loadTidyHistory(true)![0]).toMatchObject({ id: "r", filesCount: 2 });
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)[0].filesCount).toBe(2);
    expect(journalLeft()).toEqual([]);
  });

  it("an unreadable list is left as it is, with the slices", () => {
    localStorage.setItem(TIDY_KEYS.history, "[oops");
    slice("r", 0, { head: head("r", 5), files: [rec(0)] });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(loadTidyHistory(true)).toBeNull();
    expect(localStorage.getItem(TIDY_KEYS.history)).toBe("[oops");
    expect(journalLeft()).toHaveLength(1);
    vi.restoreAllMocks();
  });
});

describe("withoutRestoredFiles", () => {
  it.each([
    ["some restored", ["/d/e-0"], [2, true, 2]],
    ["all restored", ["/d/e-0", "/d/e-1", "/d/e-2"], [3, false, 3]],
    ["none restored", [], [3, true, 3]],
  ])("%s", (_label, restored, [files, canUndo, count]) => {
    const out = withoutRestoredFiles(entry("e", 3), new Set(restored as string[]));
    expect([out.files.length, out.canUndo, out.filesCount]).toEqual([files, canUndo, count]);
  });
});
