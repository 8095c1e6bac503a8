import { describe, expect, it } from "vitest";
import { isGenericDocumentName, runWithLimit } from "../facts";

describe("isGenericDocumentName", () => {
  it.each([
    ["scan_0012.pdf", true],
    ["IMG_20240101.jpg", true],
    ["Document (3).docx", true],
    ["document.pdf", true],
    ["Sans titre 2.odt", true],
    ["sans_titre.odt", true],
    ["booking-details.pdf", true],
    ["3f2a9c0d7e.pdf", true],
    ["20240312.pdf", true],
    ["DSC 04512.JPG", true],
    ["  scan  .pdf", true],
    ["Facture EDF mars.pdf", false],
    ["IMG vacances.jpg", false],
    ["AB12", true],
    ["ABCD12.pdf", false],
    ["1234.pdf", true],
    ["scan.tar.gz", false],
    ["", false],
  ])("%j → %s", (name, expected) => {
    expect(isGenericDocumentName(name)).toBe(expected);
  });
});

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("runWithLimit", () => {
  it("starts no more workers than items", async () => {
    const started: number[] = [];
    const gates = [deferred(), deferred(), deferred()];
    const run = runWithLimit([0, 1, 2], 4, (i) => {
      started.push(i);
      return gates[i].promise;
    });
    await tick();
    expect(started).toEqual([0, 1, 2]);
    gates.forEach((g) => g.resolve());
    await run;
  });

  it("never has more than the limit in flight and runs every item once", async () => {
    let inFlight = 0;
    let peak = 0;
    const seen: number[] = [];
    await runWithLimit(Array.from({ length: 25 }, (_, i) => i), 4, async (i) => {
      inFlight++;
      peak = Math.max(peak, inFlight);
      await new Promise((r) => setTimeout(r, i % 3));
      seen.push(i);
      inFlight--;
    });
    expect(peak).toBe(4);
    expect(seen.sort((a, b) => a - b)).toEqual(Array.from({ length: 25 }, (_, i) => i));
  });

  it("after a throw starts nothing new, lets running work finish, then throws the first error", async () => {
    const gates = Array.from({ length: 6 }, deferred);
    const started: number[] = [];
    const finished: number[] = [];
    const run = runWithLimit([0, 1, 2, 3, 4, 5], 3, async (i) => {
      started.push(i);
      await gates[i].promise;
      finished.push(i);
    });
    const outcome = run.then(
      () => "resolved",
      (e) => e,
    );
    await tick();
    gates[1].reject(new Error("first"));
    await tick();
    gates[2].reject(new Error("second"));
    await tick();
    expect(started).toEqual([0, 1, 2]);
    let settled = false;
    void outcome.then(() => (settled = true));
    await tick();
    expect(settled).toBe(false);
    gates[0].resolve();
    const error = await outcome;
    expect((error as Error).message).toBe("first");
    expect(finished).toEqual([0]);
    expect(started).toEqual([0, 1, 2]);
  });

  it("checks shouldStop between items", async () => {
    const done: number[] = [];
    await runWithLimit([0, 1, 2, 3, 4], 1, async (i) => {
      done.push(i);
    }, () => done.length >= 2);
    expect(done).toEqual([0, 1]);
  });

  it.each([[0], [-3], [Number.NaN]])("a limit of %s still runs one worker", async (limit) => {
    const done: number[] = [];
    await runWithLimit([1, 2], limit, async (i) => void done.push(i));
    expect(done).toEqual([1, 2]);
  });

  it("resolves at once for no items", async () => {
    await expect(runWithLimit([], 4, async () => {})).resolves.toBeUndefined();
  });
});
