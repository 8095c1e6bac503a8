import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import { translate } from "../../appShell";
import { assembleBundle, BUNDLES, bundleFileName, filterDocsByPerson, listBundlePeople, personKey } from "./bundles";
import { listDeadlines, localIsoDate, markRemindersSeen, readReminderMarks, remindersToShow, REMINDERS_KEY, useReminderBadgeCount } from "./deadlines";
import { formatDocDate, keepUntilYear, listArchivable, retentionLabel } from "./retention";
import {
  compactJson,
  forgetLibraryPaths,
  LIBRARY_KEY,
  loadLibrary,
  recordLibraryMoves,
  renameLibraryPaths,
  saveLibrary,
  type LibraryDocument,
} from "./store";
import { doc } from "./__tests__/testDocs";

const NOW = new Date(2025, 2, 14, 12); // 14 March 2025, local time
const fr = (key: string, p?: Record<string, string | number>) => translate("fr", key, p);

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("store", () => {
  it.each([
    ["not JSON", "{"],
    ["version 2", JSON.stringify({ v: 2, docs: [{ path: "/a" }] })],
    ["docs not a list", JSON.stringify({ v: 1, docs: {} })],
    ["an array", "[]"],
  ])("%s reads as empty", (_, stored) => {
    localStorage.setItem(LIBRARY_KEY, stored);
    expect(loadLibrary()).toEqual({ v: 1, docs: [] });
  });

  it("keeps good entries, names a nameless one after its path and reads facts as text or null", () => {
    localStorage.setItem(
      LIBRARY_KEY,
      JSON.stringify({ v: 1, docs: [{ name: "x" }, { path: "" }, 3, { path: "/d/a\\b.pdf/", addedAt: "old", facts: { issuer: 12, amount: "3", typeId: "rib", extra: 1 } }] }),
    );
    const [d] = loadLibrary().docs;
    expect(loadLibrary().docs).toHaveLength(1);
    expect(d).toMatchObject({ path: "/d/a\\b.pdf/", name: "a\\b.pdf", addedAt: 0, facts: { issuer: null, amount: null, typeId: "rib" } });
    expect(d.facts).not.toHaveProperty("extra");
  });

  it("records moves: an unknown source is dated now, a known one keeps its date and source", () => {
    recordLibraryMoves([{ from: "/z/a.pdf", to: "/d/a.pdf", facts: { typeId: "invoice" }, source: "/z" }], 1000);
    recordLibraryMoves([{ from: "/d/a.pdf/", to: "/e/a.pdf", facts: { typeId: "quote" } }], 2000);
    expect(loadLibrary().docs).toEqual([expect.objectContaining({ path: "/e/a.pdf", addedAt: 1000, source: "/z", facts: expect.objectContaining({ typeId: "quote" }) })]);
  });

  it("drops the oldest beyond 6,000 documents", () => {
    saveLibrary({ v: 1, docs: Array.from({ length: 6000 }, (_, i) => doc(`${i}.pdf`, {}, { path: `/d/${i}.pdf`, addedAt: i + 1 })) });
    recordLibraryMoves([{ from: "/z/new.pdf", to: "/d/new.pdf", facts: {} }], 99_999);
    const paths = new Set(loadLibrary().docs.map((d) => d.path));
    expect(paths.size).toBe(6000);
    expect(paths.has("/d/0.pdf")).toBe(false);
    expect(paths.has("/d/new.pdf")).toBe(true);
  });

  it("keys paths with their letter case: A.pdf and a.pdf are two documents", () => {
    recordLibraryMoves(
      [
        { from: "/z/1", to: "/docs/A.pdf", facts: {} },
        { from: "/z/2", to: "/docs/a.pdf", facts: {} },
      ],
      1,
    );
    renameLibraryPaths([{ from: "/docs/A.pdf/", to: "/docs/B.pdf" }]);
    expect(loadLibrary().docs.map((d) => [d.path, d.name]).sort()).toEqual([
      ["/docs/B.pdf", "B.pdf"],
      ["/docs/a.pdf", "a.pdf"],
    ]);
    forgetLibraryPaths(["/docs/a.pdf"]);
    expect(loadLibrary().docs.map((d) => d.path)).toEqual(["/docs/B.pdf"]);
  });

  it("stores no character above U+00FF and reads back equal", () => {
    const library = { v: 1 as const, docs: [doc("Relevé – “Crédit” 日本.pdf", { issuer: "Société Générale’s", person: "Zoë Łukasz" }, { addedAt: 5 })] };
    saveLibrary(library);
    const stored = localStorage.getItem(LIBRARY_KEY)!;
    expect([...stored].every((c) => c.charCodeAt(0) <= 0xff)).toBe(true);
    expect(stored).toBe(compactJson(library));
    expect(loadLibrary()).toEqual(library);
  });

  it("announces every write, also a failed one", () => {
    const heard = vi.fn();
    window.addEventListener("vantry:library-changed", heard);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    recordLibraryMoves([{ from: "/a", to: "/b", facts: {} }]);
    window.removeEventListener("vantry:library-changed", heard);
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe("deadlines and reminders", () => {
  const exp = (name: string, typeId: string, expiry: string, person: string | null = null) => doc(name, { typeId, expiry, person });
  it.each([
    ["30 days ago is listed", exp("a", "insurance_policy", "2025-02-12"), [-30]],
    ["31 days ago is not", exp("a", "insurance_policy", "2025-02-11"), []],
    ["400 days ahead is listed", exp("a", "insurance_policy", "2026-04-18"), [400]],
    ["401 days ahead is not", exp("a", "insurance_policy", "2026-04-19"), []],
    ["an impossible date", exp("a", "passport", "2024-13-40"), []],
    ["a year and month only", exp("a", "passport", "2024-02"), []],
  ])("%s", (_, d, days) => {
    expect(listDeadlines([d], NOW).map((i) => i.daysLeft)).toEqual(days);
  });

  it("lists only the latest expiry of one person's renewed passport", () => {
    const items = listDeadlines([exp("old", "passport", "2025-06-01", "Julie MARTIN"), exp("new", "passport", "2026-03-01", "julie martin")], NOW);
    expect(items.map((i) => i.doc.name)).toEqual(["new"]);
  });

  it("reminds an identity document at 90 then 30 days, others at 30 then 7; never a past one or an invoice", () => {
    const passport = exp("p", "passport", "2025-06-07"); // 85 days
    const invoice = doc("f", { typeId: "invoice", due: "2025-03-20" });
    const past = doc("t", { typeId: "tax_notice", due: "2025-03-10" });
    let marks = new Set<string>();
    const round = (now: Date) => {
      const r = remindersToShow(listDeadlines([passport, invoice, past], now), marks);
      marks = new Set([...marks, ...r.markSeen]);
      return r.show.map((i) => i.doc.name);
    };
    expect(round(NOW)).toEqual(["p"]);
    expect(round(NOW)).toEqual([]);
    expect(round(new Date(2025, 4, 13))).toEqual(["p"]); // 25 days left
    expect(round(new Date(2025, 4, 14))).toEqual([]);
  });

  it("keeps the last 500 marks and reads marks that are not a list as none", () => {
    localStorage.setItem(REMINDERS_KEY, '{"a":1}');
    expect(readReminderMarks().size).toBe(0);
    markRemindersSeen(Array.from({ length: 520 }, (_, i) => `m${i}`));
    const marks = [...readReminderMarks()];
    expect(marks).toHaveLength(500);
    expect(marks[0]).toBe("m20");
  });

  it("counts the badge on mount, on library changes and every hour", () => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
    const { result } = renderHook(() => useReminderBadgeCount());
    expect(result.current).toBe(0);
    act(() => recordLibraryMoves([{ from: "/x", to: "/d/p.pdf", facts: { typeId: "passport", expiry: "2025-06-07" } }]));
    expect(result.current).toBe(1);
    localStorage.setItem(REMINDERS_KEY, JSON.stringify(["/d/p.pdf|expiry|2025-06-07|90"]));
    act(() => void vi.advanceTimersByTime(3_599_999));
    expect(result.current).toBe(1);
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current).toBe(0);
  });
});

describe("bundles and people", () => {
  const rental = BUNDLES[0];
  const pay = (n: number, date: string) => doc(`paie-${n}.pdf`, { typeId: "payslip", date }, { path: `/d/paie-${n}.pdf` });
  it("takes the three newest payslips and marks an old choice stale; with two, one is missing", () => {
    const four = [pay(1, "2024-07-31"), pay(2, "2024-10-31"), pay(3, "2024-09-30"), pay(4, "2024-08-31")];
    const line = assembleBundle(rental, four, NOW).find((l) => l.req.id === "payslips")!;
    expect(line.docs.map((d) => d.name)).toEqual(["paie-2.pdf", "paie-3.pdf", "paie-4.pdf"]);
    expect(line.stale).toBe(true);
    const two = assembleBundle(rental, four.slice(0, 2), NOW).find((l) => l.req.id === "payslips")!;
    expect([two.missing, two.docs.length]).toEqual([1, 2]);
  });

  it("prefers a valid identity card to an expired passport, and uses a document once", () => {
    const docs = [
      doc("passeport.pdf", { typeId: "passport", date: "2015-01-01", expiry: "2025-01-01" }, { path: "/d/p" }),
      doc("cni.pdf", { typeId: "identity_card", date: "2014-01-01", expiry: "2029-01-01" }, { path: "/d/c" }),
      doc("avis.pdf", { typeId: "tax_notice", date: "2024-08-01" }, { path: "/d/t" }),
    ];
    const mortgage = assembleBundle(BUNDLES[1], docs, NOW);
    expect(mortgage.find((l) => l.req.id === "identity")!.docs.map((d) => d.name)).toEqual(["cni.pdf"]);
    const tax = mortgage.find((l) => l.req.id === "tax")!;
    expect([tax.docs.length, tax.missing]).toEqual([1, 1]);
  });

  it("sees one person in spellings that differ by accents, case and order; a second person offers a choice", () => {
    const docs = [
      doc("p1", { typeId: "passport", person: "Hélène Dupont" }),
      doc("p2", { typeId: "passport", person: "DUPONT helene" }),
      doc("c1", { typeId: "identity_card", person: "dupont Hélène" }),
      doc("r", { typeId: "rib" }),
    ];
    expect(listBundlePeople(docs)).toEqual(["Hélène Dupont"]);
    const withMarc = [...docs, doc("p3", { typeId: "passport", person: "Marc Dupont" })];
    expect(listBundlePeople(withMarc)).toEqual(["Hélène Dupont", "Marc Dupont"]);
    expect(filterDocsByPerson(withMarc, "Marc Dupont").map((d) => d.name)).toEqual(["r", "p3"]);
    expect(personKey("Jean-Pierre d'Ormesson")).toBe("jean ormesson pierre");
  });

  it("numbers copies from 01", () => {
    expect([bundleFileName(0, doc("a.pdf")), bundleFileName(11, doc("b.pdf"))]).toEqual(["01 – a.pdf", "12 – b.pdf"]);
  });

  it.each([["../../.bashrc"], ["sub/a.pdf"], ["..\\a.pdf"], [".."], ["."], [""], ["a\0.pdf"]])("refuses the stored name %j", (name) => {
    expect(bundleFileName(0, doc(name))).toBeNull();
  });

  it.each([["..a.pdf"], ["Téléchargement.pdf"], [".note"]])("keeps the plain name %j", (name) => {
    expect(bundleFileName(0, doc(name))).toBe(`01 – ${name}`);
  });
});

describe("retention and dates", () => {
  it.each([
    [doc("t", { typeId: "tax_notice", date: "2020-06-01" }), fr("docKeepUntil", { year: 2023 }), 2023],
    [doc("t", { typeId: "tax_notice" }), fr("docKeepYears", { n: 3 }), undefined],
    [doc("p", { typeId: "passport" }), fr("docKeepValidity"), undefined],
    [doc("l", { typeId: "lease" }), fr("docKeepContract", { n: 3 }), undefined],
    [doc("x", { typeId: "unknown" }), undefined, undefined],
  ])("%#: %s", (d, label, year) => {
    expect(retentionLabel(d, fr)).toBe(label);
    expect(keepUntilYear(d)).toBe(year);
  });

  it("lists as archivable what is past its keeping year, oldest first", () => {
    const docs: LibraryDocument[] = [
      doc("b", { typeId: "tax_notice", date: "2021-06-01" }),
      doc("a", { typeId: "tax_notice", date: "2020-06-01" }),
      doc("c", { typeId: "tax_notice", date: "2022-06-01" }),
      doc("d", { typeId: "tax_notice" }),
    ];
    expect(listArchivable(docs, new Date(2024, 0, 1)).map((d) => d.name)).toEqual(["a"]);
    expect(listArchivable(docs, new Date(2025, 0, 1)).map((d) => d.name)).toEqual(["a", "b"]);
  });

  it.each([
    ["2025-03-14", "fr", "14 mars 2025"],
    ["2025-03-14", "en", "14 Mar 2025"],
    ["2024-02", "fr", "février 2024"],
    ["2024-02", "en", "February 2024"],
    ["", "fr", ""],
  ] as const)("%s in %s reads %s", (date, language, text) => {
    expect(formatDocDate(date, language)).toBe(text);
  });

  it("takes today from the local calendar: 23:30 UTC is already the next day in Paris", () => {
    const zone = process.env.TZ;
    process.env.TZ = "Europe/Paris";
    try {
      expect(localIsoDate(new Date("2025-03-14T23:30:00Z"))).toBe("2025-03-15");
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });
});
