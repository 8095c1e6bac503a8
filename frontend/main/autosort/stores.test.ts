import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  AUTO_SORT_CONFIG_EVENT,
  AUTO_SORT_KEY,
  AUTO_SORT_OFFERED_KEY,
  activeAutoSortEntries,
  findActiveEntryByPath,
  getAutoSortEntry,
  markAutoSortOffered,
  readAutoSortConfig,
  saveAutoSortEntry,
  setAutoSortMode,
  shouldOfferAutoSort,
  type AutoSortEntry,
} from "./config";
import {
  REVIEW_CHANGED_EVENT,
  REVIEW_QUEUE_KEY,
  addReviewItems,
  displayedReason,
  readReviewQueue,
  removeReviewItem,
  reviewCount,
  writeReviewQueue,
  type ReviewItem,
} from "./reviewQueue";
import { template } from "./__tests__/testFixtures";

const preset = template();
const entry = (over: Partial<AutoSortEntry> = {}): AutoSortEntry => ({
  categoryId: "dl",
  mode: "ask",
  path: "/home/u/Téléchargements",
  label: "Téléchargements",
  preset,
  ...over,
});
const item = (id: string, path: string, over: Partial<ReviewItem> = {}): ReviewItem => ({
  id,
  categoryId: "dl",
  path,
  fileName: path.split("/").pop()!,
  reasons: [],
  createdAt: 1,
  ...over,
});

beforeEach(() => localStorage.clear());

describe("reading the configuration", () => {
  it.each([
    ["missing", null],
    ["not JSON", "{oops"],
    ["an array", JSON.stringify([entry()])],
    ["a number", "42"],
    ["entry without path", JSON.stringify({ dl: { ...entry(), path: undefined } })],
    ["entry without preset", JSON.stringify({ dl: { ...entry(), preset: undefined } })],
    ["rules not a list", JSON.stringify({ dl: entry({ preset: { ...preset, rules: "x" as never } }) })],
    ["extensions not a list", JSON.stringify({ dl: entry({ preset: { ...preset, rules: [{ folderName: "A", extensions: "pdf" }] } as never }) })],
    ["__proto__ as id", `{"__proto__": ${JSON.stringify(entry())}}`],
    ["constructor as id", JSON.stringify({ constructor: entry() })],
  ])("%s reads as an empty object", (_, stored) => {
    if (stored !== null) localStorage.setItem(AUTO_SORT_KEY, stored);
    const config = readAutoSortConfig();
    expect(config).toEqual({});
    expect(Object.getPrototypeOf(config)).toBe(Object.prototype);
    expect(getAutoSortEntry("constructor")).toBeUndefined();
  });

  it("keeps the usable entries beside a broken one", () => {
    localStorage.setItem(AUTO_SORT_KEY, JSON.stringify({ a: entry({ categoryId: "a" }), b: { path: 3 } }));
    expect(Object.keys(readAutoSortConfig())).toEqual(["a"]);
  });
});

describe("active entries and zone lookup", () => {
  beforeEach(() => {
    localStorage.setItem(
      AUTO_SORT_KEY,
      JSON.stringify({
        off: entry({ categoryId: "off", mode: "off", path: "/z/off" }),
        nopath: entry({ categoryId: "nopath", path: "" }),
        odd: entry({ categoryId: "odd", mode: "sometimes" as never, path: "/z/odd" }),
        ask: entry({ categoryId: "ask", path: "/z/Downloads" }),
        auto: entry({ categoryId: "auto", mode: "auto", path: "/z/Bureau/" }),
      }),
    );
  });

  it("lists the entries that ask or move, in stored order", () => {
    expect(activeAutoSortEntries().map((e) => e.categoryId)).toEqual(["ask", "auto"]);
  });

  it.each([
    ["/z/Downloads", "ask"],
    ["/z/downloads//", "ask"],
    ["/Z/DOWNLOADS", "ask"],
    ["/z/bureau", "auto"],
    ["/z/Bureau///", "auto"],
    ["/z/off", undefined],
    ["/z/odd", undefined],
    ["/z/Downloads/x", undefined],
    ["", undefined],
  ])("%s finds %s", (path, id) => {
    expect(findActiveEntryByPath(path)?.categoryId).toBe(id);
  });
});

describe("the offer", () => {
  it.each([
    ["no entry, never offered", null, null, true],
    ["entry off", entry({ mode: "off" }), null, true],
    ["entry without mode", { ...entry(), mode: undefined }, null, true],
    ["entry asking", entry(), null, false],
    ["entry automatic", entry({ mode: "auto" }), null, false],
    ["already offered", null, "true", false],
  ])("%s → %s", (_, stored, offered, expected) => {
    if (stored) localStorage.setItem(AUTO_SORT_KEY, JSON.stringify({ dl: stored }));
    if (offered) localStorage.setItem(AUTO_SORT_OFFERED_KEY, offered);
    expect(shouldOfferAutoSort("dl")).toBe(expected);
  });

  it("is made once whatever the answer", () => {
    markAutoSortOffered();
    expect(shouldOfferAutoSort("anything")).toBe(false);
  });
});

describe("writing", () => {
  it("setAutoSortMode changes an existing entry only", () => {
    setAutoSortMode("dl", "auto");
    expect(localStorage.getItem(AUTO_SORT_KEY)).toBeNull();
    saveAutoSortEntry(entry());
    setAutoSortMode("dl", "auto");
    expect(getAutoSortEntry("dl")).toEqual(entry({ mode: "auto" }));
  });

  it.each([
    ["configuration", AUTO_SORT_CONFIG_EVENT, () => saveAutoSortEntry(entry())],
    ["review queue", REVIEW_CHANGED_EVENT, () => writeReviewQueue([item("1", "/a")])],
  ])("each %s write raises its event, also when storage refuses it", (_, event, write) => {
    const heard = vi.fn();
    window.addEventListener(event, heard);
    write();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    write();
    window.removeEventListener(event, heard);
    expect(heard).toHaveBeenCalledTimes(2);
  });
});

describe("review queue", () => {
  it.each([
    [["no_client", "destination_unavailable"], "destination_unavailable"],
    [["unknown_type", "uncertain_client", "ai_disagrees"], "ai_disagrees"],
    [["something_new", "unknown_type"], "unknown_type"],
    [["something_new"], "something_new"],
    [[], undefined],
  ])("%j shows %s", (reasons, shown) => {
    expect(displayedReason(reasons)).toBe(shown);
  });

  // Names differing in letter case alone are two files, each to review, in one batch or in two.
  it.each([
    ["in one batch", [], [item("n1", "/z/Facture.pdf"), item("n2", "/z/facture.pdf"), item("n3", "/z/facture.pdf")], ["n1", "n2"]],
    ["across two batches", [item("old1", "/z/Facture.pdf"), item("old2", "/z/other.pdf")], [item("n1", "/z/facture.pdf"), item("n2", "/z/Facture.pdf")], ["n1", "n2", "old2"]],
    ["a folder differing in case", [item("old1", "/Z/new.pdf")], [item("n1", "/z/new.pdf")], ["n1", "old1"]],
  ])("puts new items first and keeps one per exact path, %s", (_name, stored, added, ids) => {
    writeReviewQueue(stored);
    addReviewItems(added);
    expect(readReviewQueue().map((i) => i.id)).toEqual(ids);
  });

  it("drops the oldest beyond 200 and ignores an empty addition", () => {
    writeReviewQueue(Array.from({ length: 200 }, (_, i) => item(`o${i}`, `/z/${i}.pdf`)));
    const before = localStorage.getItem(REVIEW_QUEUE_KEY);
    addReviewItems([]);
    expect(localStorage.getItem(REVIEW_QUEUE_KEY)).toBe(before);
    addReviewItems([item("new", "/z/new.pdf")]);
    const ids = readReviewQueue().map((i) => i.id);
    expect(ids).toHaveLength(200);
    expect(ids[0]).toBe("new");
    expect(ids).not.toContain("o199");
  });

  it.each([
    ["not JSON", "[", []],
    ["an object", "{}", []],
    ["invalid elements", JSON.stringify([null, 3, { id: 1, path: "/a" }, { id: "x" }, { path: "/b" }, item("ok", "/c")]), ["ok"]],
  ])("reading %s", (_, stored, ids) => {
    localStorage.setItem(REVIEW_QUEUE_KEY, stored);
    expect(readReviewQueue().map((i) => i.id)).toEqual(ids);
  });

  it("counts per folder and removes by id", () => {
    writeReviewQueue([item("1", "/a"), item("2", "/b", { categoryId: "other" }), item("3", "/c")]);
    expect([reviewCount(), reviewCount("dl"), reviewCount("other"), reviewCount("none")]).toEqual([3, 2, 1, 0]);
    removeReviewItem("1");
    expect(readReviewQueue().map((i) => i.id)).toEqual(["2", "3"]);
  });
});
