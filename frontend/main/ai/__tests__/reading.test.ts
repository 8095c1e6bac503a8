import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { okAnswer, shell } from "./fakeShell";
import { changeLanguage } from "../../../appShell/i18n";
import type { ReadingFile } from "../../analysis/facts";
import { readDocumentContents, readDocumentsPass, redactForAI } from "../reading";
import { CACHE_KEY, contentCacheKey, loadReadingStats, STATS_KEY } from "../readingStore";
import { STATE_WAIT } from "../../../testTimers";

const INVOICE =
  "FACTURE N° FA-2024-0312\nDate : 15/03/2024\nEDF Électricité de France\nClient : Jean Martin\nMontant TTC : 84,20 €\n" +
  "Consommation électricité période du 01/02/2024 au 29/02/2024\nTVA 20 %\nTotal à payer 84,20 €";
const NOTE = (n: number) => `Compte rendu de la réunion du club de lecture numéro ${n}, écrire à jean.dupont@example.org pour la suite.`;
const file = (name: string, size = 100): ReadingFile => ({ path: `/d/${name}`, name, extension: name.split(".").pop()!, size, modifiedAt: 1_700_000_000_000 });
const textsFor = (map: Record<string, string>, marks: Record<string, { photo?: true; docLike?: true }> = {}) =>
  async ({ paths }: { paths: string[] }) =>
    paths.filter((p) => map[p] !== undefined || marks[p]).map((p) => ({ path: p, text: map[p] ?? "", ...marks[p] }));

beforeEach(() => {
  shell.reset();
  localStorage.clear();
  changeLanguage("fr");
});
afterEach(() => vi.useRealTimers());

describe("redactForAI", () => {
  it.each([
    ["écrire à jean.dupont@example.org svp", "écrire à [email] svp"],
    ["IBAN FR76 3000 6000 0112 3456 7890 189 merci", "IBAN [iban] merci"],
    ["tél 06 12 34 56 78.", "tél [numéro]."],
    ["n° 123 456 789 reste", "n° 123 456 789 reste"],
    ["NIR 1 84 12 75 123 456 78", "NIR [numéro]"],
  ])("%s", (text, out) => expect(redactForAI(text)).toBe(out));

  it("masks an e-mail that straddles character 300 before cutting", async () => {
    const text = `${"x ".repeat(145)}mail jean.dupont@example.org fin`;
    shell.extract = textsFor({ "/d/scan_1.pdf": text });
    shell.answers = [okAnswer("rien")];
    await readDocumentsPass({ files: [file("scan_1.pdf")] });
    const sent = JSON.stringify(shell.sent.map((s) => s.body));
    expect(sent).not.toContain("jean.dupont");
    expect(sent).not.toContain("@exa");
  });
});

describe("readDocumentsPass", () => {
  it("reads the first 900 of 1000 PDFs", async () => {
    const files = Array.from({ length: 1000 }, (_, i) => file(`f${i}.pdf`));
    await readDocumentsPass({ files });
    expect(shell.extractCalls.flatMap((c) => c.paths)).toHaveLength(900);
    expect(shell.extractCalls[0].paths).toHaveLength(12);
  });

  it("decides a clear invoice by rules with a title and no request, then reads nothing the second time", async () => {
    shell.extract = textsFor({ "/d/scan_0012.pdf": INVOICE });
    const progress = vi.fn();
    const first = await readDocumentsPass({ files: [file("scan_0012.pdf")], onProgress: progress });
    expect(first.get("/d/scan_0012.pdf")).toMatchObject({ docType: "facture", sure: true });
    expect(first.get("/d/scan_0012.pdf")!.title).toMatch(/^Facture_/);
    expect(shell.sent).toHaveLength(0);
    shell.extractCalls = [];
    const write = vi.spyOn(Storage.prototype, "setItem");
    const again = vi.fn();
    const second = await readDocumentsPass({ files: [file("scan_0012.pdf")], onProgress: again });
    expect(second.get("/d/scan_0012.pdf")?.docType).toBe("facture");
    expect([shell.extractCalls.length, again.mock.calls.length, write.mock.calls.length]).toEqual([0, 0, 0]);
  });

  it.each([
    ["a size change", { size: 101 }, 1],
    ["a language change", { language: "en" }, 1],
    ["nothing changed", {}, 0],
  ])("reads again after %s", async (_n, change, reads) => {
    shell.extract = textsFor({});
    // An image attempted without text is cached as nothing usable.
    await readDocumentsPass({ files: [file("photo.png")] });
    expect(shell.extractCalls).toHaveLength(1);
    shell.extractCalls = [];
    if ("language" in change) changeLanguage("en");
    await readDocumentsPass({ files: [file("photo.png", "size" in change ? change.size : 100)] });
    expect(shell.extractCalls).toHaveLength(reads);
  });

  it.each([
    ["not JSON", "{oops"],
    ["version 6", JSON.stringify({ v: 6, e: { k: { d: "facture", f: "", ts: 1 } } })],
    ["entries of the wrong types", JSON.stringify({ v: 7, e: { [contentCacheKey(file("a.pdf"), "fr")]: { d: 5, f: [], ts: "x" } } })],
  ])("a cache value %s reads as empty", async (_n, value) => {
    localStorage.setItem(CACHE_KEY, value);
    await readDocumentsPass({ files: [file("a.pdf")] });
    expect(shell.extractCalls).toHaveLength(1);
  });

  it("keeps the 2000 newest cache entries", async () => {
    const e: Record<string, unknown> = {};
    for (let i = 0; i < 2000; i++) e[`k${i}`] = { d: "facture", f: "", ts: i };
    localStorage.setItem(CACHE_KEY, JSON.stringify({ v: 7, e }));
    shell.extract = textsFor({ "/d/scan_0012.pdf": INVOICE });
    await readDocumentsPass({ files: [file("scan_0012.pdf")] });
    const kept = JSON.parse(localStorage.getItem(CACHE_KEY)!).e;
    expect(Object.keys(kept)).toHaveLength(2000);
    expect(kept.k0).toBeUndefined();
    expect(kept.k1).toBeDefined();
  });

  it.each([
    [14, 0],
    [15, 1],
  ])("an excerpt of %i masked characters gives %i requests", async (length, requests) => {
    shell.extract = textsFor({ "/d/n.pdf": "a".repeat(length) });
    shell.answers = [okAnswer("rien")];
    await readDocumentsPass({ files: [file("n.pdf")] });
    expect(shell.sent).toHaveLength(requests);
  });

  it("stops after 8 unusable answers in a row; a usable one resets the count", async () => {
    const files = Array.from({ length: 20 }, (_, i) => file(`n${i}.pdf`));
    shell.extract = textsFor(Object.fromEntries(files.map((f, i) => [f.path, NOTE(i)])));
    shell.answers = Array.from({ length: 20 }, (_, i) => okAnswer(i === 5 ? "autre|autre|-|-|réunion du club|-|1" : "bof"));
    await readDocumentsPass({ files });
    expect(shell.sent.length).toBeGreaterThanOrEqual(14);
    expect(shell.sent.length).toBeLessThan(20);
  });

  it("never has more than 4 requests in flight and reports an estimate only from the 8th of 9", async () => {
    const files = Array.from({ length: 9 }, (_, i) => file(`n${i}.pdf`));
    shell.extract = textsFor(Object.fromEntries(files.map((f, i) => [f.path, NOTE(i)])));
    let inFlight = 0;
    let most = 0;
    const slow = () => {
      inFlight++;
      most = Math.max(most, inFlight);
      return okAnswer("autre|autre|-|-|réunion du club|-|1");
    };
    shell.answers = files.map(() => slow);
    const progress: (number | null)[] = [];
    const realFetchDone = shell.answers.length;
    await readDocumentsPass({
      files,
      onProgress: (done, _total, eta) => {
        if (done > 0) {
          inFlight--;
          progress.push(eta);
        }
      },
    });
    expect(realFetchDone).toBe(9);
    expect(most).toBeLessThanOrEqual(4);
    expect(progress.slice(0, 7).every((e) => e === null)).toBe(true);
    expect(progress[7]).not.toBeNull();
    expect(progress[8]).toBeNull();
    expect(JSON.stringify(shell.sent)).not.toMatch(/@example|jean\.dupont/);
  });

  it("images: a screenshot the rules decide is nothing usable; a photographed invoice is kept; a document-like photo without text is a scan", async () => {
    shell.extract = textsFor(
      { "/d/Capture d'écran 2024.png": INVOICE, "/d/IMG_1.jpg": "Garage du Centre, réparation du véhicule le 15/03/2024, total 120,00 €", "/d/IMG_3.jpg": "merci pour tout et à bientôt chez nous" },
      { "/d/IMG_1.jpg": { photo: true, docLike: true }, "/d/IMG_2.jpg": { photo: true, docLike: true }, "/d/IMG_3.jpg": { photo: true, docLike: true } },
    );
    shell.answers = [okAnswer("facture|vehicule|-|-|réparation|-|1"), okAnswer("facture|vehicule|-|-|réparation|-|1")];
    const results = await readDocumentsPass({ files: [file("Capture d'écran 2024.png"), file("IMG_1.jpg"), file("IMG_2.jpg"), file("IMG_3.jpg")] });
    expect(results.has("/d/Capture d'écran 2024.png")).toBe(false);
    expect(results.get("/d/IMG_2.jpg")).toMatchObject({ docType: "scan", fromImage: true });
    expect(results.get("/d/IMG_1.jpg")).toMatchObject({ fromImage: true });
    expect(results.get("/d/IMG_1.jpg")?.docType).not.toBe("scan");
    // No date, amount or reference: the photo stays a scan, and scans are never cached.
    expect(results.get("/d/IMG_3.jpg")?.docType).toBe("scan");
    const cache = JSON.parse(localStorage.getItem(CACHE_KEY)!).e as Record<string, { d: string }>;
    expect(Object.values(cache).map((e) => e.d)).toEqual(["", results.get("/d/IMG_1.jpg")!.docType]);
  });

  it("a LocalAIError ends the run with no cache write", async () => {
    shell.extract = textsFor({ "/d/n.pdf": NOTE(1) });
    shell.startError = "start_failed:no engine";
    const write = vi.spyOn(Storage.prototype, "setItem");
    await expect(readDocumentContents({ files: [file("n.pdf")] })).rejects.toMatchObject({ code: "start_failed" });
    expect(write.mock.calls.filter(([k]) => k === CACHE_KEY)).toHaveLength(0);
  });

  it("a second look only from 270 characters and more than 40 longer", async () => {
    const long = `Compte rendu ${"du club de lecture ".repeat(60)}`;
    shell.extract = async ({ paths, maxChars }) => paths.map((p) => ({ path: p, text: long.slice(0, maxChars) }));
    shell.answers = [okAnswer("autre|autre|-|-|réunion|-|0"), okAnswer("courrier|autre|-|-|réunion du club|-|1")];
    const results = await readDocumentsPass({ files: [file("n.pdf")] });
    expect(shell.extractCalls.map((c) => c.maxChars)).toEqual([2000, 1200]);
    expect(shell.sent).toHaveLength(2);
    expect(results.get("/d/n.pdf")?.docType).toBe("courrier");
  });
});

describe("statistics", () => {
  it("reads text where numbers belong as 0", () => {
    localStorage.setItem(STATS_KEY, JSON.stringify({ at: 5, byAI: "12", aiSeconds: 30, gpu: "", cpu: null }));
    const stats = loadReadingStats();
    expect(stats).toMatchObject({ at: "", byAI: 0, aiSeconds: 30, gpu: null, cpu: "" });
  });
  it("are stored after a run that asked the model", async () => {
    shell.status = { engineReady: true, modelReady: true, gpu: "GPU X", cpuName: "CPU Y" };
    shell.extract = textsFor({ "/d/n.pdf": NOTE(1), "/d/scan_0012.pdf": INVOICE });
    shell.answers = [okAnswer("autre|autre|-|-|réunion du club|-|1")];
    await readDocumentsPass({ files: [file("n.pdf"), file("scan_0012.pdf")] });
    await vi.waitFor(() => expect(loadReadingStats()).toMatchObject({ documents: 2, byRules: 1, byAI: 1, cached: 0, gpu: "GPU X", cpu: "CPU Y" }), STATE_WAIT);
  });
});
