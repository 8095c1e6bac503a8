import { describe, expect, it, vi } from "vitest";
import { TidyEngine } from "../engine";
import type { ContentInfo, DocumentReader, ReadingRequest } from "../readerTypes";
import { tryExtractTextContent } from "../samples";
import { BASE, file, folder } from "./fixtures";

const text = (s: string) => new TextEncoder().encode(s);

function reader(answer: (req: ReadingRequest) => unknown): DocumentReader & { calls: ReadingRequest[] } {
  const calls: ReadingRequest[] = [];
  return {
    calls,
    READABLE_EXTENSIONS: ["pdf", "docx", "txt"],
    readDocumentContents: async (req) => {
      calls.push(req);
      return answer(req) as Map<string, ContentInfo>;
    },
  };
}

function localAIError(): Error {
  const e = new Error("Local AI: not_installed");
  e.name = "LocalAIError";
  return e;
}

const info = (extra: Partial<ContentInfo>): ContentInfo => ({ docType: "facture", folder: "", facts: {}, ...extra });

describe("text samples", () => {
  it("stores exactly 50 samples out of 60 small text files", async () => {
    const items = Array.from({ length: 60 }, (_, i) => file(`n${i}.txt`));
    const readFile = vi.fn(async () => text("bonjour"));
    const engine = new TidyEngine({ readFile });
    await engine.classifyAllFiles(items, BASE);
    expect(items.filter((i) => i.content === "bonjour")).toHaveLength(50);
    expect(readFile).toHaveBeenCalledTimes(50);
  });

  it("takes the first files that give a sample, in order, and reads no further once it has 50", async () => {
    const items = Array.from({ length: 80 }, (_, i) => file(`n${i}.txt`));
    // Every third file cannot be read; an unreadable and a readable file are listed twice.
    items.splice(5, 0, items[3], items[4]);
    const failing = (path: string) => Number(/n(\d+)\.txt$/.exec(path)![1]) % 3 === 0;
    const readFile = vi.fn(async (path: string) => {
      if (failing(path)) throw new Error("unreadable");
      return text(`sample of ${path.slice(path.lastIndexOf("/") + 1)}`);
    });
    await new TidyEngine({ readFile }).classifyAllFiles(items, BASE);
    const once = items.filter((i, at) => items.indexOf(i) === at);
    const sampled = once.filter((i) => i.content);
    const expected = once.filter((i) => !failing(i.path)).slice(0, 50);
    expect(sampled.map((i) => i.name)).toEqual(expected.map((i) => i.name));
    expect(sampled.every((i) => i.content === `sample of ${i.name}`)).toBe(true);
    const last = items.indexOf(expected[49]);
    // A file listed again is read again only when its first read failed.
    const reads = items.slice(0, last + 1).filter((i, at) => items.indexOf(i) === at || failing(i.path));
    expect(readFile.mock.calls.map(([path]) => path)).toEqual(reads.map((i) => i.path));
  });

  it.each([
    ["a file above 500,000 bytes is not read", file("big.txt", { size: 500_001 }), "", 0],
    ["a file of exactly 500,000 bytes is", file("ok.txt", { size: 500_000 }), "x", 1],
    ["a missing size counts as 0", file("nosize.txt", { size: undefined }), "x", 1],
    ["other extensions are not read", file("a.pdf"), "", 0],
  ])("%s", async (_label, item, expected, reads) => {
    const readFile = vi.fn(async () => text("x"));
    expect(await tryExtractTextContent(item, readFile)).toBe(expected);
    expect(readFile).toHaveBeenCalledTimes(reads);
  });

  it("decodes invalid UTF-8 with U+FFFD, cuts at 2,000 characters and gives '' on a failed read", async () => {
    const bad = new Uint8Array([0x61, 0xff, 0x62]);
    expect(await tryExtractTextContent(file("a.txt"), async () => bad)).toBe("a\ufffdb");
    const long = await tryExtractTextContent(file("b.txt"), async () => text("é".repeat(3000)));
    expect(long).toBe("é".repeat(2000));
    expect(await tryExtractTextContent(file("c.txt"), async () => Promise.reject(new Error("gone")))).toBe("");
  });
});

describe("analyzeDirectory", () => {
  const items = () => [
    file("facture.pdf"),
    file("photo.jpg"),
    file("scan.jpg"),
    file("deep.pdf", { dir: `${BASE}/sub` }),
    file("data.bin"),
    folder("a"),
    folder("b"),
    folder("c", `${BASE}/a`),
  ];

  it("reads the movable files only and merges what was read", async () => {
    const r = reader(() =>
      new Map<string, ContentInfo>([
        [`${BASE}/facture.pdf`, info({ docType: "contrat", folder: "Maison", title: "Bail", facts: { typeLabel: "Bail", domain: "housing" } })],
        [`${BASE}/scan.jpg`, info({ docType: "administratif", fromImage: true, sure: false })],
        [`${BASE}/photo.jpg`, info({ docType: "facture" })], // an image not read as a paper stays an image
        [`${BASE}/sub/deep.pdf`, info({ docType: "facture" })], // protected: ignored
        [`${BASE}/elsewhere.pdf`, info({ docType: "facture" })], // never asked about
      ]),
    );
    const engine = new TidyEngine({ reader: r, readFile: async () => new Uint8Array() });
    const result = await engine.analyzeDirectory(items(), BASE, { readContent: true });
    expect(result).toEqual({ existingFolders: ["a", "b", "c"], structureDetected: true });
    expect(r.calls[0].files.map((f) => f.path)).toEqual([`${BASE}/facture.pdf`, `${BASE}/photo.jpg`, `${BASE}/scan.jpg`, `${BASE}/data.bin`]);
    const doc = engine.fileClassifications.get(`${BASE}/facture.pdf`)!;
    expect([doc.detectedDocType, doc.level2Category, doc.aiFolder, doc.aiTitle, doc.contentRead]).toEqual(["contrat", "Contrats", "Maison", "Bail", true]);
    // A title forces a suggestion even for a telling name.
    expect(doc.suggestedRename).toBe("Contrat_2024-01-01.pdf");
    expect(engine.reviewReason(doc)).toBeUndefined();
    const scan = engine.fileClassifications.get(`${BASE}/scan.jpg`)!;
    expect([scan.level1Category, scan.detectedDocType, scan.level2Category]).toEqual(["Documents", "document_administratif", "Administratif"]);
    expect(engine.reviewReason(scan)).toBe("unsure");
    expect(engine.fileClassifications.get(`${BASE}/photo.jpg`)!.level1Category).toBe("Images");
    expect(engine.fileClassifications.get(`${BASE}/sub/deep.pdf`)!.contentRead).toBeUndefined();
    expect(engine.getFacts(`${BASE}/facture.pdf`)).toEqual({ typeLabel: "Bail", domain: "housing" });
    expect(engine.getFacts(`${BASE}/photo.jpg`)).toBeUndefined();
    expect(engine.getFacts("/nowhere")).toBeUndefined();
  });

  it.each([
    ["a readable PDF that came back empty", "rien.pdf", undefined, "unread"],
    ["a file the reader cannot read", "plan.dwg", undefined, undefined],
    ["facts without type and with domain other", "f.pdf", info({ facts: { domain: "other" } }), "unknown_type"],
    ["no facts at all", "f.pdf", { docType: "facture", folder: "" }, "unknown_type"],
    ["a domain without a type label", "f.pdf", info({ facts: { domain: "bank" } }), undefined],
  ])("flags %s", async (_label, name, content, flag) => {
    const r = reader(() => (content ? { [`${BASE}/${name}`]: content } : {}));
    const engine = new TidyEngine({ reader: r, readFile: async () => new Uint8Array() });
    await engine.analyzeDirectory([file(name)], BASE, { readContent: true });
    expect(engine.reviewReason(engine.fileClassifications.get(`${BASE}/${name}`)!)).toBe(flag);
  });

  it("reads nothing and flags nothing with readContent off, or without a reader", async () => {
    const r = reader(() => ({}));
    const noReader = new TidyEngine({ reader: null });
    await noReader.analyzeDirectory([file("rien.pdf")], BASE, { readContent: true });
    expect(noReader.contentReadEnabled).toBe(false);
    const c = noReader.fileClassifications.get(`${BASE}/rien.pdf`)!;
    expect([noReader.reviewReason(c), c.aiFolder, c.aiTitle, c.facts]).toEqual([undefined, undefined, undefined, undefined]);
    const off = new TidyEngine({ reader: r });
    await off.analyzeDirectory([file("rien.pdf")], BASE, { readContent: false });
    expect(r.calls).toHaveLength(0);
    expect(off.reviewReason(off.fileClassifications.get(`${BASE}/rien.pdf`)!)).toBeUndefined();
  });

  it("rejects on a LocalAIError and goes on, logged, after any other error", async () => {
    const failing = new TidyEngine({ reader: reader(() => Promise.reject(localAIError())) });
    await expect(failing.analyzeDirectory([file("a.pdf")], BASE, { readContent: true })).rejects.toMatchObject({ name: "LocalAIError" });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const other = new TidyEngine({ reader: reader(() => Promise.reject(new Error("boom"))) });
    const result = await other.analyzeDirectory([file("a.pdf"), folder("x")], BASE, { readContent: true });
    expect(result).toEqual({ existingFolders: ["x"], structureDetected: false });
    expect(warn).toHaveBeenCalledWith("Lecture du contenu ignorée:", expect.any(Error));
  });

  it("ignores a hostile reading field by field and never throws", async () => {
    const hostile = {
      [`${BASE}/a.pdf`]: { docType: 42, folder: "x".repeat(10_000), title: 7, facts: "EDF", sure: "no" },
      [`${BASE}/b.pdf`]: { docType: "devis", folder: "", title: "", facts: ["x"] },
      [`${BASE}/c.pdf`]: null,
      [`${BASE}/d.pdf`]: "text",
      ["__proto__"]: { docType: "facture" },
    };
    const engine = new TidyEngine({ reader: reader(() => hostile) });
    await engine.analyzeDirectory([file("a.pdf"), file("b.pdf"), file("c.pdf"), file("d.pdf")], BASE, { readContent: true });
    const a = engine.fileClassifications.get(`${BASE}/a.pdf`)!;
    expect([a.detectedDocType, a.aiFolder, a.aiTitle, a.facts, a.contentRead, a.contentSure]).toEqual(["document", undefined, undefined, undefined, true, true]);
    const b = engine.fileClassifications.get(`${BASE}/b.pdf`)!;
    expect([b.detectedDocType, b.aiFolder, b.aiTitle, b.facts]).toEqual(["devis", undefined, undefined, undefined]);
    expect(engine.fileClassifications.get(`${BASE}/c.pdf`)!.contentRead).toBeUndefined();
  });

  it("hands the callbacks and the cancel test to the reader", async () => {
    const r = reader(() => ({}));
    const options = { readContent: true, isCancelled: () => false, onContentProgress: () => {}, onStartingAI: () => {} };
    await new TidyEngine({ reader: r }).analyzeDirectory([file("a.pdf")], BASE, options);
    expect(r.calls[0]).toMatchObject({ isCancelled: options.isCancelled, onProgress: options.onContentProgress, onStartingAI: options.onStartingAI });
    expect(r.calls[0].files[0]).toEqual({ path: `${BASE}/a.pdf`, name: "a.pdf", extension: "pdf", size: 100, modifiedAt: new Date(2024, 0, 1, 12) });
  });

  it("gives structureDetected false for two folders", async () => {
    const engine = new TidyEngine();
    expect((await engine.analyzeDirectory([folder("a"), folder("b", `${BASE}/a`)], BASE)).structureDetected).toBe(false);
  });
});
