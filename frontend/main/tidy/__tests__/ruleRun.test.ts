// The rule run over an in-memory folder: where each entry goes, how it ends, the recorder's
// writes, and undo.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DESKTOP_TEMPLATES, DOWNLOADS_TEMPLATES } from "../builtins";
import { createHistoryHolder } from "../historyHolder";
import { readHistoryEntry } from "../history";
import { createHistoryRecorder, RECORD_WRITE_INTERVAL_MS } from "../recorder";
import { JOURNAL_PREFIX } from "../runJournal";
import { MOVE_SLICE } from "../moveList";
import { executeRuleRun, foldsCase, planRuleRun, type RunOutcome } from "../ruleRun";
import { TIDY_KEYS } from "../stores";
import type { TidyTemplate } from "../types";
import { undoEntry } from "../undo";
import { undoShortfallText } from "../useRuleRun";
import { translate } from "../../../appShell";
import { liveListTracker } from "../useRuleRun";
import { MemoryIo } from "./memoryIo";
import { rule, template } from "./fixtures";
import { historyAsAKillLeavesIt } from "./storedHistory";

const downloads = DOWNLOADS_TEMPLATES[0];

async function run(io: MemoryIo, tpl: TidyTemplate, opts: { stopAfter?: number; folder?: string } = {}) {
  const history = createHistoryHolder();
  const created = new Set<string>();
  const recorder = createHistoryRecorder("Downloads", "Classic", created, history);
  let moved = 0;
  const plan = await planRuleRun(io, opts.folder ?? "/dl", tpl, "en");
  const outcome: RunOutcome = await executeRuleRun(plan, tpl, {
    io,
    language: "en",
    recorder,
    created,
    shouldStop: () => opts.stopAfter !== undefined && moved >= opts.stopAfter,
    onPlanned: () => undefined,
    onMoved: () => void moved++,
  });
  const entry = recorder.finish();
  return { outcome, entry, history, created };
}

beforeEach(() => localStorage.clear());

describe("where each entry goes", () => {
  it("files by rule, leftovers to Others, subfolders whole by their content; ignored names stay", async () => {
    const io = new MemoryIo({
      "/dl/a.jpg": "A",
      "/dl/b.PDF": "B",
      "/dl/c.zip": "C",
      "/dl/README": "R",
      "/dl/trail.": "T",
      "/dl/desktop.ini": "D",
      "/dl/x.crdownload": "X",
      "/dl/~$lock.docx": "L",
      "/dl/.env": "E",
      "/dl/secret.txt": "S",
      "/dl/Link.lnk": "K",
      "/dl/photos/1.jpg": "P1",
      "/dl/photos/2.jpg": "P2",
    });
    io.hidden.set("/dl", ["secret.txt"]);
    io.counts = [{ jpg: 2 }];
    const { outcome, entry } = await run(io, downloads);
    expect(outcome).toEqual({ kind: "finished", moved: 7, failed: 0 });
    expect(io.files()).toEqual({
      "/dl/Images/a.jpg": "A",
      "/dl/Documents/b.PDF": "B",
      "/dl/Archives/c.zip": "C",
      "/dl/Others/README": "R",
      "/dl/Others/trail.": "T",
      "/dl/Others/Link.lnk": "K",
      "/dl/desktop.ini": "D",
      "/dl/x.crdownload": "X",
      "/dl/~$lock.docx": "L",
      "/dl/.env": "E",
      "/dl/secret.txt": "S",
      "/dl/Images/photos/1.jpg": "P1",
      "/dl/Images/photos/2.jpg": "P2",
    });
    expect(entry!.files.find((f) => f.isDir)).toEqual({ source: "/dl/photos", destination: "/dl/Images/photos", fileName: "photos", isDir: true });
    expect(entry!.createdDirs!.sort()).toEqual(["/dl/Archives", "/dl/Documents", "/dl/Images", "/dl/Others"]);
  });

  it.each([
    ["the deeper rule wins", [rule("a", "Images", ["png"]), rule("b", "Images/Shots", ["png"])], "/dl/Images/Shots/x.png"],
    ["at equal depth, the first rule", [rule("a", "One", ["png"]), rule("b", "Two", ["png"])], "/dl/One/x.png"],
  ])("%s", async (_label, rules, target) => {
    const io = new MemoryIo({ "/dl/x.png": "X" });
    await run(io, template(rules));
    expect(Object.keys(io.files())).toEqual([target]);
  });

  it("a dated rule files by date, and into the rule's folder when no date is found", async () => {
    const io = new MemoryIo({ "/dl/IMG_20230417.jpg": "A", "/dl/nodate.jpg": "B" });
    await run(io, template([rule("a", "Photos", ["jpg"], { dateMode: "year-month" })]));
    expect(Object.keys(io.files()).sort()).toEqual(["/dl/Photos/2023/04 - April/IMG_20230417.jpg", "/dl/Photos/nodate.jpg"]);
  });

  it.each([
    ["without master folder, rule-named folders stay and lower-case ones move", downloads, ["Images", "images", "Others", "Stuff"], ["/dl/Images", "/dl/Others"]],
    ["with a master folder only it stays", { ...downloads, masterFolder: "Rangement" }, ["Rangement", "Images"], ["/dl/Rangement"]],
    ["with a destination root nothing is kept by name, but the folder holding it stays", { ...downloads, destinationRoot: "/dl/Out/Sorted" }, ["Out", "Images"], ["/dl/Out"]],
  ])("%s", async (_label, tpl, folders, staying) => {
    const io = new MemoryIo(Object.fromEntries(folders.map((f) => [`/dl/${f}/x.bin`, f])));
    io.counts = folders.map(() => ({ bin: 1 }));
    const plan = await planRuleRun(io, "/dl", tpl, "en");
    const moving = plan.subfolders.map((s) => s.path);
    expect(folders.map((f) => `/dl/${f}`).filter((p) => !moving.includes(p))).toEqual(staying);
  });

  it("shortcuts stay on the Desktop and are sorted elsewhere", async () => {
    const names = { "/desk/a.lnk": "1", "/desk/app.desktop": "2", "/desk/b.pdf": "3" };
    const io = new MemoryIo(names);
    io.desktop = "/desk";
    const plan = await planRuleRun(io, "/desk", DESKTOP_TEMPLATES[0], "en");
    expect(plan.files.map((f) => f.name)).toEqual(["b.pdf"]);
    io.desktop = "/elsewhere";
    expect((await planRuleRun(io, "/desk", DESKTOP_TEMPLATES[0], "en")).files.map((f) => f.name)).toEqual(["a.lnk", "app.desktop", "b.pdf"]);
  });

  it("links are judged by what they point to; a dangling link and a pipe stay", async () => {
    const io = new MemoryIo({ "/data/real.pdf": "R", "/data/dir/x.jpg": "X" });
    io.nodes.set("/dl", { kind: "dir" });
    io.nodes.set("/dl/to-file.pdf", { kind: "link", target: "/data/real.pdf" });
    io.nodes.set("/dl/to-dir", { kind: "link", target: "/data/dir" });
    io.nodes.set("/dl/dangling.pdf", { kind: "link", target: "/nowhere" });
    io.nodes.set("/dl/pipe", { kind: "fifo" });
    const plan = await planRuleRun(io, "/dl", downloads, "en");
    expect([plan.files.map((f) => f.name), plan.subfolders.map((f) => f.name)]).toEqual([["to-file.pdf"], ["to-dir"]]);
  });

  it("a volume that folds case leaves a rule's folder whatever its case", async () => {
    const io = new MemoryIo({ "/dl/images/old.jpg": "O", "/dl/new.jpg": "N" });
    expect(await foldsCase(io, "/dl", ["images", "new.jpg"])).toBe(false);
    expect((await planRuleRun(io, "/dl", downloads, "en")).subfolders.map((s) => s.name)).toEqual(["images"]);
    io.foldCase = true;
    expect(await foldsCase(io, "/dl", ["images", "new.jpg"])).toBe(true);
    expect((await planRuleRun(io, "/dl", downloads, "en")).subfolders).toEqual([]);
  });
});

describe("how a run ends", () => {
  it("nothing to move: no entry", async () => {
    const { outcome, entry, history } = await run(new MemoryIo({ "/dl/.hidden": "x" }), downloads);
    expect([outcome.kind, entry, history.get()]).toEqual(["nothing", null, []]);
  });

  it("every move failing: no entry, all counted", async () => {
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.zip": "B" });
    io.failMoves = new Set(["/dl/a.jpg", "/dl/b.zip"]);
    const { outcome, entry } = await run(io, downloads);
    expect([outcome, entry]).toEqual([{ kind: "finished", moved: 0, failed: 2 }, null]);
    expect(io.files()).toEqual({ "/dl/a.jpg": "A", "/dl/b.zip": "B" });
  });

  it("a file appearing at a planned target is never replaced: the next free name", async () => {
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.jpg": "B" });
    io.beforeMove = (_from, to, i) => void (i === 1 && io.add(to, "INTRUDER"));
    const { outcome } = await run(io, downloads);
    expect(outcome).toEqual({ kind: "finished", moved: 2, failed: 0 });
    expect(io.files()).toEqual({ "/dl/Images/a.jpg": "A", "/dl/Images/b.jpg": "INTRUDER", "/dl/Images/b (1).jpg": "B" });
  });

  it("a rule folder that cannot be made ends the run; earlier moves stay recorded", async () => {
    const io = new MemoryIo({ "/dl/a.png": "A", "/dl/b.pdf": "B", "/dl/Documents": "a file in the way" });
    const { outcome, entry } = await run(io, downloads);
    expect(outcome.kind).toBe("error");
    expect(entry!.files.map((f) => f.destination)).toEqual(["/dl/Images/a.png"]);
  });

  it("a listing that fails is an error", async () => {
    const io = new MemoryIo();
    await expect(planRuleRun(io, "/missing", downloads, "en")).rejects.toMatch(/n'existe pas/);
  });

  it("sends a rule's moves a slice at a time, each slice in the history before its call", async () => {
    const images = Array.from({ length: MOVE_SLICE + 1 }, (_, i) => [`/dl/p${i}.jpg`, `P${i}`]);
    const io = new MemoryIo(Object.fromEntries([...images, ["/dl/a.pdf", "A"]]));
    const history = createHistoryHolder();
    const recorder = createHistoryRecorder("Downloads", "Classic", new Set(), history);
    const seen: number[] = [];
    io.beforeMove = () => {
      const entry = historyAsAKillLeavesIt()[0];
      seen.push((entry?.files.length ?? 0) + (entry?.unconfirmed?.length ?? 0));
    };
    const plan = await planRuleRun(io, "/dl", downloads, "en");
    const outcome = await executeRuleRun(plan, downloads, { io, language: "en", recorder, created: new Set(), shouldStop: () => false, onPlanned: () => undefined, onMoved: () => undefined });
    expect(outcome).toEqual({ kind: "finished", moved: MOVE_SLICE + 2, failed: 0 });
    // A full slice of images, the image left over, then the document's own pass.
    expect(io.listCalls).toBe(3);
    expect([seen[0], seen[MOVE_SLICE], seen[MOVE_SLICE + 1]]).toEqual([MOVE_SLICE, MOVE_SLICE + 1, MOVE_SLICE + 2]);
    expect(recorder.finish()!.files).toHaveLength(MOVE_SLICE + 2);
  });

  it("a stop ends the loops and skips the others pass", async () => {
    // The stop is heard between slices: both images go in the one call it came during.
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.jpg": "B", "/dl/c.txt2": "C" });
    const { outcome, entry } = await run(io, downloads, { stopAfter: 1 });
    expect(outcome).toEqual({ kind: "stopped", moved: 2 });
    expect(entry!.files).toHaveLength(2);
    expect(io.files()["/dl/c.txt2"]).toBe("C");
  });
});

describe("recorder", () => {
  const rec = (n: number) => ({ source: `/s/${n}`, destination: `/d/${n}`, fileName: `${n}` });
  const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => rec(from + i));
  const journalKeys = () => Object.keys(localStorage).filter((k) => k.startsWith(JOURNAL_PREFIX));

  it("single records: written at the first, then at most once a second, and a second after one left unwritten", () => {
    vi.useFakeTimers();
    try {
      let clock = 10_000;
      const r = createHistoryRecorder("F", "T", new Set(["/d"]), createHistoryHolder(), () => clock);
      const left = () => historyAsAKillLeavesIt()[0]?.files.length ?? 0;
      r.add(rec(1));
      expect(left()).toBe(1);
      clock += 500;
      r.add(rec(2));
      expect(left()).toBe(1);
      clock += 600;
      r.add(rec(3));
      expect(left()).toBe(3);
      clock += 100;
      r.add(rec(4));
      vi.advanceTimersByTime(RECORD_WRITE_INTERVAL_MS);
      expect(left()).toBe(4);
      expect(historyAsAKillLeavesIt()[0]).toMatchObject({ inProgress: true, createdDirs: ["/d"], canUndo: true });
      r.finish();
    } finally {
      vi.useRealTimers();
    }
  });

  it("a kill at each step of a slice leaves every move made, the call's own ones as unanswered", () => {
    const created = new Set<string>();
    const r = createHistoryRecorder("F", "T", created, createHistoryHolder());
    const left = () => {
      const e = historyAsAKillLeavesIt()[0];
      return { files: e.files.length, unconfirmed: e.unconfirmed?.length ?? 0, dirs: e.createdDirs };
    };
    created.add("/d");
    r.save();
    expect(left()).toEqual({ files: 0, unconfirmed: 0, dirs: ["/d"] });
    r.plan(range(0, 50));
    expect(left()).toEqual({ files: 0, unconfirmed: 50, dirs: ["/d"] });
    r.confirm(range(0, 48));
    created.add("/d/2024");
    r.plan(range(50, 100));
    expect(left()).toEqual({ files: 48, unconfirmed: 50, dirs: ["/d", "/d/2024"] });
    // A taken name tried again under its next free one: the plan is written anew.
    r.plan([...range(50, 99), { ...rec(99), destination: "/d/99 (1)" }]);
    expect(left()).toEqual({ files: 48, unconfirmed: 50, dirs: ["/d", "/d/2024"] });
    r.confirm([...range(50, 99), { ...rec(99), destination: "/d/99 (1)" }]);
    expect(left()).toEqual({ files: 98, unconfirmed: 0, dirs: ["/d", "/d/2024"] });
    expect(historyAsAKillLeavesIt()[0].files.at(-1)!.destination).toBe("/d/99 (1)");
    r.finish();
  });

  it("a slice's writes cost the slice, not the run so far", () => {
    const written: number[] = [];
    const realSet = Storage.prototype.setItem;
    const spy = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      written.push(value.length);
      realSet.call(this, key, value);
    });
    let during: number[] = [];
    try {
      const r = createHistoryRecorder("F", "T", new Set(), createHistoryHolder());
      for (let at = 0; at < 200 * MOVE_SLICE; at += MOVE_SLICE) {
        // The first slice also writes the run's head into the list.
        if (at === MOVE_SLICE) written.length = 0;
        r.plan(range(at, at + MOVE_SLICE));
        r.confirm(range(at, at + MOVE_SLICE));
      }
      during = [...written];
      expect(r.finish()!.files).toHaveLength(200 * MOVE_SLICE);
    } finally {
      spy.mockRestore();
    }
    expect(during).toHaveLength(2 * 199);
    // Names grow by a digit or two on the way.
    expect(Math.max(...during)).toBeLessThan(1.2 * during[0]);
  });

  it("the finished entry replaces the head whole, and its slices go", () => {
    const history = createHistoryHolder();
    const r = createHistoryRecorder("F", "T", new Set(["/d"]), history);
    r.plan(range(0, 3));
    r.confirm(range(0, 3));
    r.plan(range(3, 5));
    r.confirm(range(3, 5));
    const entry = r.finish();
    expect(r.finish()).toBe(entry);
    expect(journalKeys()).toEqual([]);
    expect(history.get()).toHaveLength(1);
    expect(history.get()[0].inProgress).toBeUndefined();
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)[0]).toMatchObject({ filesCount: 5, createdDirs: ["/d"], canUndo: true });
  });

  it("records nothing when nothing moved, and a head written for folders alone goes", () => {
    const history = createHistoryHolder();
    expect(createHistoryRecorder("F", "T", new Set(), history).finish()).toBeNull();
    expect(localStorage.getItem(TIDY_KEYS.history)).toBeNull();
    const r = createHistoryRecorder("F", "T", new Set(["/d"]), history);
    r.save();
    expect(historyAsAKillLeavesIt()).toHaveLength(1);
    expect(r.finish()).toBeNull();
    expect(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)).toEqual([]);
    expect(journalKeys()).toEqual([]);
  });

  it("when the slices take the room the whole entry needs, they go and the entry is stored", () => {
    const realSet = Storage.prototype.setItem;
    const used = () => Object.keys(localStorage).reduce((n, k) => n + k.length + (localStorage.getItem(k)?.length ?? 0), 0);
    let limit = Infinity;
    const spy = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key: string, value: string) {
      const before = localStorage.getItem(key)?.length ?? 0;
      if (used() - before + key.length + value.length > limit) throw new DOMException("full", "QuotaExceededError");
      realSet.call(this, key, value);
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      const r = createHistoryRecorder("F", "T", new Set(), createHistoryHolder());
      for (let at = 0; at < 400; at += MOVE_SLICE) {
        r.plan(range(at, at + MOVE_SLICE));
        r.confirm(range(at, at + MOVE_SLICE));
      }
      limit = used() * 1.5;
      expect(r.finish()!.files).toHaveLength(400);
      expect(readHistoryEntry(JSON.parse(localStorage.getItem(TIDY_KEYS.history)!)[0])!.files).toHaveLength(400);
      expect(journalKeys()).toEqual([]);
    } finally {
      spy.mockRestore();
      vi.restoreAllMocks();
    }
  });
});

describe("undo", () => {
  const undo = (io: MemoryIo, history: ReturnType<typeof createHistoryHolder>, entry: NonNullable<Awaited<ReturnType<typeof run>>["entry"]>) => {
    const progress: number[] = [];
    return undoEntry(entry, { io, history, onLive: () => undefined, onProgress: (p) => progress.push(p) }).then((r) => ({ ...r, progress }));
  };

  it("puts everything back exactly, removes the emptied folders and tells auto-sort first", async () => {
    const before = { "/dl/a.jpg": "A", "/dl/b.pdf": "B", "/dl/photos/1.jpg": "P" };
    const io = new MemoryIo(before);
    io.counts = [{ jpg: 1 }];
    const { entry, history } = await run(io, downloads);
    const r = await undo(io, history, entry!);
    expect(r).toMatchObject({ total: 3, restored: 3 });
    expect(io.files()).toEqual(before);
    expect(io.dirs()).toEqual(["/", "/dl", "/dl/photos"]);
    expect(io.ignored.sort()).toEqual(["/dl/a.jpg", "/dl/b.pdf", "/dl/photos"]);
    expect(io.renamed).toHaveLength(3);
    expect(history.get()[0].canUndo).toBe(false);
  });

  it("after changes: a taken name gets (1), a vanished file is dropped, a folder with the user's file stays", async () => {
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.jpg": "B", "/dl/c.pdf": "C" });
    const { entry, history } = await run(io, downloads);
    io.add("/dl/a.jpg", "NEW A");
    io.nodes.delete("/dl/Images/b.jpg");
    io.add("/dl/Documents/mine.txt", "MINE");
    const r = await undo(io, history, entry!);
    expect(r).toMatchObject({ total: 3, restored: 2 });
    expect(io.files()).toEqual({ "/dl/a.jpg": "NEW A", "/dl/a (1).jpg": "A", "/dl/c.pdf": "C", "/dl/Documents/mine.txt": "MINE" });
    expect(history.get()[0].canUndo).toBe(false);
  });

  it("a move that fails while the file is still there stays pending and undoable", async () => {
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.jpg": "B" });
    const { entry, history } = await run(io, downloads);
    io.failMoves = new Set(["/dl/Images/b.jpg"]);
    const r = await undo(io, history, entry!);
    expect(r).toMatchObject({ total: 2, restored: 1 });
    expect(history.get()[0]).toMatchObject({ canUndo: true, filesCount: 1, files: [{ destination: "/dl/Images/b.jpg" }] });
  });

  it("asks each move back as a restore, its recorded name first", async () => {
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.pdf": "B" });
    const { entry, history } = await run(io, downloads);
    const asked: unknown[] = [];
    const move = io.moveFileSafe.bind(io);
    io.moveFileSafe = async (args) => {
      asked.push(args);
      return move(args);
    };
    io.add("/dl/b.pdf", "the user's own");
    await undo(io, history, entry!);
    expect(asked).toEqual([
      { from: "/dl/Documents/b.pdf", to: "/dl/b.pdf", root: null, restore: true },
      { from: "/dl/Documents/b.pdf", to: "/dl/b (1).pdf", root: null, restore: true },
      { from: "/dl/Images/a.jpg", to: "/dl/a.jpg", root: null, restore: true },
    ]);
    // Only the names that were free are announced to auto-sort, never the user's own file.
    expect(io.ignored).toEqual(["/dl/b (1).pdf", "/dl/a.jpg"]);
  });

  // What the user reads when not everything came back: the cause of what stayed, and "undo remains
  // available" only for what stayed in the entry.
  it.each([
    {
      name: "one gone since",
      arrange: (io: MemoryIo) => io.nodes.delete("/dl/Images/a.jpg"),
      result: { gone: 1, stuck: 0 },
      text: "Un fichier n'était plus là où le rangement l'avait mis (déplacé ou supprimé entre-temps)\u00a0: il est retiré de l'annulation.",
      undoable: false,
    },
    {
      name: "two that the disk of their folder cannot take",
      arrange: (io: MemoryIo) => {
        io.failMoves = new Set(["/dl/Images/a.jpg", "/dl/Documents/b.pdf"]);
        io.failWith = "copy_failed:No space left on device (os error 28)";
      },
      result: { gone: 0, stuck: 2 },
      text: "2 fichiers n'ont pas pu être remis à leur place (disque plein). Ils restent à leur emplacement actuel et l'annulation reste disponible pour eux.",
      undoable: true,
    },
    {
      name: "one gone and one stuck",
      arrange: (io: MemoryIo) => {
        io.nodes.delete("/dl/Images/a.jpg");
        io.failMoves = new Set(["/dl/Documents/b.pdf"]);
        io.failWith = "copy_failed:Read-only file system (os error 30)";
      },
      result: { gone: 1, stuck: 1 },
      text:
        "Un fichier n'était plus là où le rangement l'avait mis (déplacé ou supprimé entre-temps)\u00a0: il est retiré de l'annulation. " +
        "Un fichier n'a pas pu être remis à sa place (disque en lecture seule). Il reste à son emplacement actuel et l'annulation reste disponible pour lui.",
      undoable: true,
    },
  ])("says what happened: $name", async ({ arrange, result, text, undoable }) => {
    const io = new MemoryIo({ "/dl/a.jpg": "A", "/dl/b.pdf": "B" });
    const { entry, history } = await run(io, downloads);
    arrange(io);
    const r = await undo(io, history, entry!);
    expect(r).toMatchObject({ total: 2, restored: 2 - result.gone - result.stuck, ...result });
    expect(undoShortfallText((k, p) => translate("fr", k, p), r)).toBe(text);
    expect(history.get()[0].canUndo).toBe(undoable);
  });

  it("goes last moved first and reports progress once per ten records", async () => {
    const io = new MemoryIo(Object.fromEntries(Array.from({ length: 25 }, (_, i) => [`/dl/f${String(i).padStart(2, "0")}.jpg`, String(i)])));
    const { entry, history } = await run(io, downloads);
    const order: string[] = [];
    io.beforeMove = (from) => void order.push(from);
    const r = await undo(io, history, entry!);
    expect(order[0]).toBe(entry!.files.at(-1)!.destination);
    expect(r.progress).toEqual([40, 80, 100]);
  });
});

describe("live list", () => {
  const items = Array.from({ length: 600 }, (_, i) => ({ name: `f${i}`, path: `/dl/f${i}`, isDir: i >= 590 }));
  // What the page must show: the first items not moved yet, in order, and how many more remain.
  const expected = (moved: Set<string>, limit: number) => {
    const left = items.filter((i) => !moved.has(i.path));
    return { shown: left.slice(0, limit).map((i) => i.name), more: Math.max(0, left.length - limit) };
  };

  it.each([
    ["from the front", (i: number) => i],
    ["every third item first (one rule's files)", (i: number) => (i * 3) % 600 + Math.floor((i * 3) / 600)],
    ["from the back", (i: number) => 599 - i],
  ])("removals %s keep the first items left in order, with the count of the others", (_label, order) => {
    const tracker = liveListTracker(items, 240);
    const moved = new Set<string>();
    for (let step = 0; step < 600; step += 37) {
      const batch = Array.from({ length: Math.min(37, 600 - step) }, (_, k) => items[order(step + k)].path);
      for (const p of batch) moved.add(p);
      // A path heard twice counts once.
      const view = tracker.remove([...batch, batch[0]]);
      expect({ shown: view.items.map((i) => i.name), more: view.more }).toEqual(expected(moved, 240));
      expect(view.total).toBe(600);
    }
  });
});
