import { createHash } from "node:crypto";
import { describe, expect, it, vi } from "vitest";
import { pathCollator } from "../collator";
import { HASH_BATCH, HASH_CALLS_AT_ONCE, MAX_PAGE_HASH_BYTES, sha256Hex } from "../duplicates";
import { TidyEngine } from "../engine";
import { findOlderVersions, versionKey } from "../versions";
import type { TidyItem } from "../../shared/tidyItems";
import { BASE, file } from "./fixtures";

// A small in-memory folder: path -> content. The fake command hashes what it holds.
function world(contents: Record<string, string>) {
  const digest = (p: string) => (p in contents ? createHash("sha256").update(contents[p]).digest("hex") : null);
  const hashFilesCommand = vi.fn(async (paths: string[]) => paths.map(digest));
  const readFile = vi.fn(async (p: string) => {
    if (!(p in contents)) throw new Error("not found");
    return new TextEncoder().encode(contents[p]);
  });
  return { hashFilesCommand, readFile };
}

const item = (path: string, content: string, extra: Partial<TidyItem> = {}): TidyItem => {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { ...file(name, { dir: path.slice(0, path.lastIndexOf("/")) }), size: content.length, ...extra };
};

interface Fakes {
  hashFilesCommand?: (paths: string[]) => Promise<unknown>;
}

async function duplicates(items: TidyItem[], contents: Record<string, string>, services: Fakes = {}) {
  const w = world(contents);
  const engine = new TidyEngine({ ...w, ...services });
  await engine.classifyAllFiles([], BASE);
  const classes = new Map(items.map((i) => [i.path, engine.classifyFile(i, BASE)]));
  const progress: [number, number][] = [];
  const found = await engine.detectStrictDuplicatePaths(items, (f) => classes.get(f.path)!.shouldNotMove, (d, t) => progress.push([d, t]));
  return { found: [...found].sort(), progress, ...w };
}

describe("exact duplicates", () => {
  const S = "0123456789";
  it.each([
    ["the copy-marked name is the duplicate", { [`${BASE}/a.txt`]: S, [`${BASE}/a (1).txt`]: S }, [`${BASE}/a (1).txt`]],
    ["the file in a subfolder is kept whatever the names", { [`${BASE}/sub/a (1).txt`]: S, [`${BASE}/a.txt`]: S }, [`${BASE}/a.txt`]],
    ["two protected copies: none moves", { [`${BASE}/s/a.txt`]: S, [`${BASE}/t/a.txt`]: S }, []],
    ["empty files take no part", { [`${BASE}/a.txt`]: "", [`${BASE}/b.txt`]: "" }, []],
    ["same size, different bytes", { [`${BASE}/a.txt`]: S, [`${BASE}/b.txt`]: "9876543210" }, []],
    ["same bytes, different extensions", { [`${BASE}/a.txt`]: S, [`${BASE}/a.md`]: S }, []],
    ["without copy marks, the first path in order is kept", { [`${BASE}/b.txt`]: S, [`${BASE}/a.txt`]: S, [`${BASE}/c.txt`]: S }, [`${BASE}/b.txt`, `${BASE}/c.txt`]],
    ["copie and copy marks in any case", { [`${BASE}/x - Copie.txt`]: S, [`${BASE}/x_COPY.txt`]: S, [`${BASE}/z.txt`]: S }, [`${BASE}/x - Copie.txt`, `${BASE}/x_COPY.txt`]],
  ])("%s", async (_label, contents, expected) => {
    const items = Object.entries(contents).map(([p, c]) => item(p, c));
    expect((await duplicates(items, contents)).found).toEqual(expected);
  });

  it("files without extension are not tested", async () => {
    const contents = { [`${BASE}/notes`]: "abc", [`${BASE}/notes2`]: "abc" };
    const items = Object.entries(contents).map(([p, c]) => item(p, c, { extension: null }));
    const r = await duplicates(items, contents);
    expect([r.found, r.hashFilesCommand.mock.calls.length]).toEqual([[], 0]);
  });

  it("hashes the groups together in one call and reports progress counted in files", async () => {
    const contents: Record<string, string> = {};
    for (const n of ["a", "b", "c"]) contents[`${BASE}/${n}.txt`] = "xx";
    for (const n of ["d", "e"]) contents[`${BASE}/${n}.pdf`] = "yyy";
    contents[`${BASE}/lonely.pdf`] = "zzzz";
    const items = Object.entries(contents).map(([p, c]) => item(p, c));
    const r = await duplicates(items, contents);
    expect(r.hashFilesCommand.mock.calls.map((c) => c[0].length)).toEqual([5]);
    expect(r.progress).toEqual([[0, 5], [5, 5]]);
    expect(r.found).toEqual([`${BASE}/b.txt`, `${BASE}/c.txt`, `${BASE}/e.pdf`]);
  });

  it("keeps the calls few for many small groups, never splitting a group between calls", async () => {
    // 1,500 pairs of distinct sizes: 1,500 groups, 3,000 paths.
    const contents: Record<string, string> = {};
    for (let i = 0; i < 1500; i++) {
      const body = "x".repeat(i + 1);
      contents[`${BASE}/f${i}.txt`] = body;
      contents[`${BASE}/f${i} (1).txt`] = body;
    }
    const items = Object.entries(contents).map(([p, c]) => item(p, c));
    const r = await duplicates(items, contents);
    const calls = r.hashFilesCommand.mock.calls.map((c) => c[0] as string[]);
    expect(calls.length).toBe(Math.ceil(3000 / HASH_BATCH));
    for (const paths of calls) {
      const set = new Set(paths);
      for (const p of paths) if (!p.includes(" (1)")) expect(set.has(p.replace(/\.txt$/, " (1).txt"))).toBe(true);
    }
    expect(r.found.length).toBe(1500);
  });

  it("keeps several hashing calls in flight, with every digest in its place and progress rising", async () => {
    // 10 batches of pairs; a call answers only once the most calls allowed are in flight (or no
    // other can come), so calls made one after another never end.
    const contents: Record<string, string> = {};
    const pairs = 5 * HASH_BATCH;
    for (let i = 0; i < pairs; i++) {
      const body = "x".repeat(i + 1);
      contents[`${BASE}/f${i}.txt`] = body;
      contents[`${BASE}/f${i} (1).txt`] = i % 2 ? body : `${body.slice(1)}y`;
    }
    const items = Object.entries(contents).map(([p, c]) => item(p, c));
    const { hashFilesCommand: digests } = world(contents);
    let inFlight = 0;
    let most = 0;
    const waiting: (() => void)[] = [];
    const hashFilesCommand = vi.fn(async (paths: string[]) => {
      most = Math.max(most, ++inFlight);
      waiting.forEach((go) => go());
      waiting.length = 0;
      if (inFlight < HASH_CALLS_AT_ONCE && hashFilesCommand.mock.calls.length < Math.ceil((2 * pairs) / HASH_BATCH))
        await new Promise<void>((go) => waiting.push(go));
      await new Promise((r) => setTimeout(r, 0));
      inFlight--;
      waiting.forEach((go) => go());
      waiting.length = 0;
      return digests(paths);
    });
    const r = await duplicates(items, contents, { hashFilesCommand });
    expect(most).toBe(HASH_CALLS_AT_ONCE);
    expect(r.found.length).toBe(pairs / 2);
    expect(r.found.every((p) => p.includes(" (1)") && Number(p.match(/f(\d+)/)![1]) % 2 === 1)).toBe(true);
    expect(r.progress.at(-1)).toEqual([2 * pairs, 2 * pairs]);
    expect(r.progress.map(([d]) => d)).toEqual([...r.progress.map(([d]) => d)].sort((a, b) => a - b));
  });

  it.each([
    ["rejects", async () => Promise.reject(new Error("unknown command"))],
    ["answers too few entries", async (paths: string[]) => paths.slice(1).map(() => "0".repeat(64))],
    ["answers something else", async () => ({ digests: [] })],
  ])("falls back to hashing in the page when the command %s", async (_label, command) => {
    const contents = { [`${BASE}/a.txt`]: "same", [`${BASE}/a (1).txt`]: "same", [`${BASE}/b.txt`]: "diff" };
    const items = Object.entries(contents).map(([p, c]) => item(p, c));
    const r = await duplicates(items, contents, { hashFilesCommand: vi.fn(command) });
    expect(r.found).toEqual([`${BASE}/a (1).txt`]);
    expect(r.readFile).toHaveBeenCalledTimes(3);
  });

  it("counts a malformed digest as no digest", async () => {
    const contents = { [`${BASE}/a.txt`]: "same", [`${BASE}/b.txt`]: "same" };
    const items = Object.entries(contents).map(([p, c]) => item(p, c));
    const r = await duplicates(items, contents, { hashFilesCommand: vi.fn(async () => ["x".repeat(64), "x".repeat(64)]) });
    expect(r.found).toEqual([]);
  });

  it("leaves files above the page's limit out of the page's hashing", async () => {
    const readFile = vi.fn(async () => new Uint8Array(4));
    const engine = new TidyEngine({ hashFilesCommand: async () => Promise.reject(new Error("x")), readFile });
    const big = MAX_PAGE_HASH_BYTES + 1;
    const items = [item(`${BASE}/a.mkv`, "", { size: big }), item(`${BASE}/b.mkv`, "", { size: big })];
    expect([...(await engine.detectStrictDuplicatePaths(items, () => false))]).toEqual([]);
    expect(readFile).not.toHaveBeenCalled();
  });

  it("hashes in the page like the native side", async () => {
    expect(await sha256Hex(new TextEncoder().encode("abc"))).toBe(createHash("sha256").update("abc").digest("hex"));
  });
});

describe("versionKey", () => {
  it.each([
    ["Rapport_v2.docx", { key: "rapport.docx", marked: true, rank: 2 }],
    ["Rapport final.docx", { key: "rapport.docx", marked: true, rank: 1000 }],
    ["Rapport.docx", { key: "rapport.docx", marked: false, rank: 0 }],
    ["Rapport (2).docx", { key: "rapport.docx", marked: true, rank: 0 }],
    ["Copie de Rapport - copie (3).docx", { key: "rapport.docx", marked: true, rank: 0 }],
    ["Rapport_v1.2.3_final2.docx", { key: "rapport.docx", marked: true, rank: 1002 }],
    ["Rapport définitif.DOCX", { key: "rapport.docx", marked: true, rank: 1000 }],
    ["Rapport-rev12.pdf", { key: "rapport.pdf", marked: true, rank: 12 }],
    ["Été 2024_ok.odt", { key: "ete 2024.odt", marked: true, rank: 1000 }],
    ["README", { key: "readme.", marked: false, rank: 0 }],
    ["v2.pdf", null],
    ["2024 01.pdf", null],
    ["ab.pdf", null],
  ])("%s", (name, expected) => {
    expect(versionKey(name)).toEqual(expected);
  });
});

describe("findOlderVersions", () => {
  const c = pathCollator("fr");
  const d = (day: number) => new Date(2024, 0, day);
  it.each([
    ["a copy mark older than the plain name", [["1", "Rapport.docx", d(5)], ["2", "Rapport (2).docx", d(1)]], ["2"]],
    ["different extensions are different documents", [["1", "Rapport.docx", d(5)], ["2", "Rapport.pdf", d(1)]], []],
    ["same date: the higher rank is current", [["1", "Rapport_v2.docx", d(1)], ["2", "Rapport_v3.docx", d(1)]], ["1"]],
    ["the newest wins over the rank", [["1", "Rapport_v2.docx", d(9)], ["2", "Rapport_final.docx", d(1)]], ["2"]],
    ["same date and rank: the first name in order is current", [["1", "Rapport (3).docx", d(1)], ["2", "Rapport (2).docx", d(1)]], ["1"]],
    ["a missing date counts as the oldest", [["1", "Rapport_v9.docx", undefined], ["2", "Rapport.docx", d(1)]], ["1"]],
    ["no mark at all: not versions", [["1", "Rapport.docx", d(1)], ["2", "rapport.docx", d(2)]], []],
  ] as [string, [string, string, Date | undefined][], string[]][])("%s", (_label, rows, older) => {
    const records = rows.map(([id, name, modifiedAt]) => ({ id, name, dir: "/r/Documents", modifiedAt }));
    expect([...findOlderVersions(records, c)].sort()).toEqual(older);
  });

  it("compares only within one folder and one fingerprint", () => {
    const records = [
      { id: "1", name: "Rapport.docx", dir: "/r/A", modifiedAt: d(5) },
      { id: "2", name: "Rapport (2).docx", dir: "/r/B", modifiedAt: d(1) },
      { id: "3", name: "Facture.pdf", dir: "/r/a", modifiedAt: d(5), fingerprint: "invoice|2024-01|EDF" },
      { id: "4", name: "Facture (2).pdf", dir: "/r/A", modifiedAt: d(1), fingerprint: "invoice|2024-02|EDF" },
      { id: "5", name: "Facture (3).pdf", dir: "/r/A", modifiedAt: d(1), fingerprint: "invoice|2024-01|EDF" },
    ];
    expect([...findOlderVersions(records, c)]).toEqual(["5"]);
  });
});
