import { beforeEach, describe, expect, it, vi } from "vitest";
import { FakeBridge } from "./__tests__/fakeBridge";
import { STATE_WAIT } from "../../testTimers";

let bridge = new FakeBridge();
vi.mock("../../appShell/ipc", async () => (await import("./__tests__/fakeBridge")).ipcFollowing(() => bridge));

const { applyAutoSortMoves, undoAutoSortRun, MOVE_SLICE } = await import("./mover");
const { rule, template } = await import("./__tests__/testFixtures");
const { loadLibrary } = await import("../library/store");
const { changeLanguage } = await import("../../appShell");
const { liveRuns, loadTidyHistory } = await import("../tidy/history");
const { settleInterruptedRuns } = await import("../tidy/interrupted");

const ZONE = "/home/u/dl";
const entry = { categoryId: "dl", mode: "auto" as const, path: ZONE, label: "Téléchargements", preset: template({ name: { fr: "Tri", en: "Sort" }, rules: [rule("Docs", ["pdf"])] }) };
const move = (name: string, targetDir = `${ZONE}/Docs`, extra = {}) => ({ source: `${ZONE}/${name}`, fileName: name, targetDir, folderLabel: "Docs", ...extra });
const move_ = (name: string) => move(name, `${ZONE}/Docs/2024`);
const { historyAsAKillLeavesIt: history } = await import("../tidy/__tests__/storedHistory");

beforeEach(() => {
  bridge = new FakeBridge();
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

function refuseStorageWrites() {
  return vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new DOMException("quota", "QuotaExceededError");
  });
}

describe("applyAutoSortMoves", () => {
  it.each([
    ["fr", "Tri · automatique"],
    ["en", "Sort · automatic"],
  ] as const)("in %s: gives colliding names (n), records only what moved, and announces the history", async (language, presetName) => {
    changeLanguage(language);
    bridge.write(`${ZONE}/report.pdf`, "A");
    bridge.write(`${ZONE}/sub/report.pdf`, "B");
    const heard = vi.fn();
    window.addEventListener("vantry:ranger-history-changed", heard);
    const run = await applyAutoSortMoves(
      [move("report.pdf"), { ...move("sub/report.pdf"), fileName: "report.pdf" }, move("gone.pdf")],
      entry,
    );
    window.removeEventListener("vantry:ranger-history-changed", heard);
    expect(run?.files.map((f) => f.destination)).toEqual([`${ZONE}/Docs/report.pdf`, `${ZONE}/Docs/report (1).pdf`]);
    expect(run?.createdDirs).toEqual([`${ZONE}/Docs`]);
    expect(history()[0]).toMatchObject({ id: run?.id, categoryName: "Téléchargements", presetName, filesCount: 2, canUndo: true });
    expect(history()[0].inProgress).toBeUndefined();
    expect(heard).toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith("[Rangement auto] Déplacement impossible :", `${ZONE}/gone.pdf`, "not_found");
  });

  // Each case: files in the zone, the planned moves (source under the zone, target folder),
  // the move that lands slowly, and where every file ends. Nothing stays unsorted.
  it.each([
    {
      name: "a planned name meets the numbering of a taken one",
      files: ["Docs/report.pdf", "report.pdf", "report (1).pdf"],
      moves: [["report.pdf", "report.pdf"], ["report (1).pdf", "report (1).pdf"]],
      slow: "report (1).pdf",
      ends: ["Docs/report (1) (1).pdf", "Docs/report (1).pdf", "Docs/report.pdf"],
    },
    {
      name: "three files of one name, the first slow",
      files: ["a.pdf", "x/a.pdf", "y/a.pdf"],
      moves: [["a.pdf", "a.pdf"], ["x/a.pdf", "a.pdf"], ["y/a.pdf", "a.pdf"]],
      slow: "a.pdf",
      ends: ["Docs/a (1).pdf", "Docs/a (2).pdf", "Docs/a.pdf"],
    },
    {
      name: "a file without extension beside its numbered twin",
      files: ["Docs/notes", "notes", "notes (1)"],
      moves: [["notes (1)", "notes (1)"], ["notes", "notes"]],
      slow: "notes (1)",
      ends: ["Docs/notes", "Docs/notes (1)", "Docs/notes (2)"],
    },
  ])("takes the free name in move order: $name", async ({ files, moves, slow, ends }) => {
    for (const f of files) bridge.write(`${ZONE}/${f}`, f);
    bridge.slowMoves.set(`${ZONE}/${slow}`, 200);
    const run = await applyAutoSortMoves(moves.map(([source, name]) => ({ ...move(source), fileName: name })), entry);
    expect(run?.filesCount).toBe(moves.length);
    expect(Object.keys(bridge.snapshot()).map((p) => p.slice(ZONE.length + 1))).toEqual(ends);
    expect(console.error).not.toHaveBeenCalled();
  });

  it("asks the disk again when another program took a name in the target folder during the run", async () => {
    bridge.write(`${ZONE}/a.pdf`, "A");
    bridge.write(`${ZONE}/b.pdf`, "B");
    const move_ = bridge.handlers.get("move_file_safe")!;
    bridge.on("move_file_safe", async (args) => {
      const moved = await move_(args);
      if (args.from === `${ZONE}/a.pdf`) bridge.write(`${ZONE}/Docs/b.pdf`, "someone else's");
      return moved;
    });
    const run = await applyAutoSortMoves([move("a.pdf"), move("b.pdf")], entry);
    expect(run?.files.map((f) => f.destination)).toEqual([`${ZONE}/Docs/a.pdf`, `${ZONE}/Docs/b (1).pdf`]);
    expect(bridge.snapshot()).toEqual({ [`${ZONE}/Docs/a.pdf`]: "A", [`${ZONE}/Docs/b (1).pdf`]: "B", [`${ZONE}/Docs/b.pdf`]: "someone else's" });
  });

  it("records nothing and removes the folders it made when no move succeeded", async () => {
    bridge.write(`${ZONE}/Docs/keep.txt`);
    const run = await applyAutoSortMoves([move("gone.pdf", `${ZONE}/Docs/2024/03`), move("also-gone.pdf", `${ZONE}/New`)], entry);
    expect(run).toBeNull();
    expect(history()).toEqual([]);
    expect([...bridge.files.keys()].sort()).toEqual(["/home", "/home/u", ZONE, `${ZONE}/Docs`, `${ZONE}/Docs/keep.txt`]);
  });

  it("writes library records only for moves with facts", async () => {
    bridge.write(`${ZONE}/a.pdf`);
    bridge.write(`${ZONE}/b.pdf`);
    await applyAutoSortMoves([move("a.pdf", undefined, { facts: { typeId: "invoice" } }), move("b.pdf")], entry);
    expect(loadLibrary().docs).toMatchObject([{ path: `${ZONE}/Docs/a.pdf`, source: ZONE, facts: { typeId: "invoice" } }]);
  });
});

describe("a run ended by a kill", () => {
  // The move of `stuck` never answers: the process dies there, in the middle of its slice's call,
  // after the moves before it in that call were made. The next start (a fresh window) finds the
  // entry interrupted with every made move, its unanswered ones decided by the disk, and its undo
  // puts back exactly what the run moved (`mine`: a file already at a planned target).
  const slice = Array.from({ length: MOVE_SLICE + 3 }, (_, i) => `f${i}.pdf`);
  const to = (n: string) => `${ZONE}/Docs/2024/${n}`;
  it.each([
    { name: "after a move of the first slice", names: ["a.pdf", "b.pdf"], stuck: "b.pdf", before: 0, made: [["a.pdf", to("a.pdf")]] },
    { name: "after moves of the second slice", names: slice, stuck: slice[MOVE_SLICE + 2], before: MOVE_SLICE, made: slice.slice(0, MOVE_SLICE + 2).map((n) => [n, to(n)]) },
    { name: "after a move to a numbered name", names: ["a.pdf", "b.pdf"], stuck: "b.pdf", before: 0, made: [["a.pdf", to("a (1).pdf")]], mine: "a.pdf" },
  ] as { name: string; names: string[]; stuck: string; before: number; made: string[][]; mine?: string }[])("$name", async ({ names, stuck, before, made, mine }) => {
    for (const n of names) bridge.write(`${ZONE}/${n}`, n);
    if (mine) bridge.write(to(mine), "mine");
    const move = bridge.handlers.get("move_file_safe")!;
    bridge.on("move_file_safe", (args) => (args.from === `${ZONE}/${stuck}` ? new Promise(() => undefined) : move(args)));
    void applyAutoSortMoves(names.map(move_), entry);
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.cmd === "move_file_safe" && c.args.from === `${ZONE}/${stuck}`)).toBe(true), STATE_WAIT);
    const created = mine ? [] : [`${ZONE}/Docs/2024`, `${ZONE}/Docs`];
    expect(history()[0]).toMatchObject({ inProgress: true, canUndo: true, createdDirs: created });
    expect(history()[0].files.map((f: { destination: string }) => f.destination)).toEqual(names.slice(0, before).map(to));

    liveRuns.clear(); // the next start
    await settleInterruptedRuns();
    const [interrupted] = loadTidyHistory(false)!;
    expect(interrupted).toMatchObject({ interrupted: true, filesCount: made.length, canUndo: true });
    expect(interrupted.files.map((f) => [f.fileName, f.destination])).toEqual(made);
    expect(interrupted).not.toHaveProperty("inProgress");
    expect(interrupted).not.toHaveProperty("unconfirmed");
    bridge.on("move_file_safe", move);
    expect(await undoAutoSortRun(interrupted.id)).toBe(made.length > 0);
    expect(bridge.snapshot()).toEqual({ ...Object.fromEntries(names.map((n) => [`${ZONE}/${n}`, n])), ...(mine ? { [to(mine)]: "mine" } : {}) });
    expect(bridge.files.has(`${ZONE}/Docs`)).toBe(mine !== undefined);
  });

  // Cut off before its first move: the entry had only its folders. At the next start they go when
  // empty, and the entry with them; one the user put a file in stays, and so does the entry, not
  // undoable (nothing of it is left to undo).
  it.each([
    { name: "its folders still empty", userFile: null, left: [] as string[] },
    { name: "a file of the user's in one of them", userFile: `${ZONE}/Docs/mine.txt`, left: [`${ZONE}/Docs`] },
  ])("before the first move, $name", async ({ userFile, left }) => {
    for (const n of ["a.pdf", "b.pdf"]) bridge.write(`${ZONE}/${n}`, n);
    const move = bridge.handlers.get("move_file_safe")!;
    bridge.on("move_file_safe", (args) => (args.from === `${ZONE}/a.pdf` ? new Promise(() => undefined) : move(args)));
    void applyAutoSortMoves(["a.pdf", "b.pdf"].map(move_), entry);
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.args.from === `${ZONE}/a.pdf`)).toBe(true));
    expect(history()[0]).toMatchObject({ inProgress: true, files: [], createdDirs: [`${ZONE}/Docs/2024`, `${ZONE}/Docs`] });
    if (userFile) bridge.write(userFile, "mine");

    liveRuns.clear(); // the next start
    await settleInterruptedRuns();
    expect(bridge.files.has(`${ZONE}/Docs/2024`)).toBe(false);
    expect(bridge.files.has(`${ZONE}/Docs`)).toBe(left.length > 0);
    const entries = loadTidyHistory(false)!;
    if (left.length === 0) expect(entries).toEqual([]);
    else expect(entries).toMatchObject([{ interrupted: true, files: [], canUndo: false, createdDirs: left }]);
  });

  it("a look that fails at the next start leaves the unanswered moves for a later one", async () => {
    for (const n of ["a.pdf", "b.pdf"]) bridge.write(`${ZONE}/${n}`, n);
    const move = bridge.handlers.get("move_file_safe")!;
    bridge.on("move_file_safe", (args) => (args.from === `${ZONE}/b.pdf` ? new Promise(() => undefined) : move(args)));
    void applyAutoSortMoves([move_("a.pdf"), move_("b.pdf")], entry);
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.args.from === `${ZONE}/b.pdf`)).toBe(true), STATE_WAIT);

    liveRuns.clear();
    bridge.failures.set("plugin:fs|stat_many", ["channel closed"]);
    await expect(settleInterruptedRuns()).rejects.toBeDefined();
    expect(history()[0]).toMatchObject({ interrupted: true, files: [], unconfirmed: [{ source: `${ZONE}/a.pdf` }, { source: `${ZONE}/b.pdf` }] });
    await settleInterruptedRuns();
    expect(history()[0].files.map((f: { source: string }) => f.source)).toEqual([`${ZONE}/a.pdf`]);
  });

  it("writes each slice's moves to the history before it sends the next slice", async () => {
    const names = Array.from({ length: 2 * MOVE_SLICE + 1 }, (_, i) => `f${i}.pdf`);
    for (const n of names) bridge.write(`${ZONE}/${n}`, n);
    const moveList = bridge.handlers.get("move_files_safe")!;
    const recordedAtCall: number[] = [];
    bridge.on("move_files_safe", (args) => {
      recordedAtCall.push(history()[0]?.files.length ?? 0);
      return moveList(args);
    });
    const run = await applyAutoSortMoves(names.map(move_), entry);
    expect(run?.filesCount).toBe(names.length);
    expect(recordedAtCall).toEqual([0, MOVE_SLICE, 2 * MOVE_SLICE]);
  });

  it("a load while the run goes on leaves it in progress", async () => {
    bridge.write(`${ZONE}/a.pdf`);
    bridge.write(`${ZONE}/b.pdf`);
    const move = bridge.handlers.get("move_file_safe")!;
    let release!: () => void;
    bridge.on("move_file_safe", async (args) => {
      if (args.from === `${ZONE}/b.pdf`) await new Promise<void>((r) => (release = r));
      return move(args);
    });
    const run = applyAutoSortMoves([move_("a.pdf"), move_("b.pdf")], entry);
    await vi.waitFor(() => expect(release).toBeDefined(), STATE_WAIT);
    expect(loadTidyHistory(true)![0]).toMatchObject({ inProgress: true });
    release();
    expect((await run)?.filesCount).toBe(2);
    expect(history()[0]).not.toHaveProperty("interrupted");
  });
});

describe("undoAutoSortRun", () => {
  it("puts items back last first, with (1) into a taken name, and removes only empty created folders", async () => {
    bridge.write(`${ZONE}/a.pdf`, "A");
    bridge.write(`${ZONE}/b.pdf`, "B");
    const run = (await applyAutoSortMoves([move("a.pdf", `${ZONE}/Docs/2024`), move("b.pdf", `${ZONE}/Docs/2024`)], entry))!;
    bridge.write(`${ZONE}/a.pdf`, "new A");
    bridge.write(`${ZONE}/Docs/mine.txt`, "dropped by the user");
    expect(await undoAutoSortRun(run.id)).toBe(true);
    expect(bridge.snapshot()).toEqual({
      [`${ZONE}/Docs/mine.txt`]: "dropped by the user",
      [`${ZONE}/a (1).pdf`]: "A",
      [`${ZONE}/a.pdf`]: "new A",
      [`${ZONE}/b.pdf`]: "B",
    });
    expect(bridge.files.has(`${ZONE}/Docs/2024`)).toBe(false);
    const ignored = bridge.calls.filter((c) => c.cmd === "auto_watch_ignore").map((c) => c.args.paths);
    expect(ignored).toEqual([[`${ZONE}/b.pdf`], [`${ZONE}/a (1).pdf`]]);
    expect(history()[0]).toMatchObject({ id: run.id, canUndo: false });
    expect(await undoAutoSortRun(run.id)).toBe(false);
  });

  it("keeps an item that could not go back, and the entry stays undoable", async () => {
    bridge.write(`${ZONE}/a.pdf`);
    bridge.write(`${ZONE}/b.pdf`);
    const run = (await applyAutoSortMoves([move("a.pdf"), move("b.pdf")], entry))!;
    bridge.failures.set("move_file_safe", ["copy_failed: disk"]);
    expect(await undoAutoSortRun(run.id)).toBe(true);
    expect(history()[0]).toMatchObject({ canUndo: true, filesCount: 1, files: [{ destination: `${ZONE}/Docs/b.pdf` }] });
    expect(await undoAutoSortRun(run.id)).toBe(true);
    expect(Object.keys(bridge.snapshot())).toEqual([`${ZONE}/a.pdf`, `${ZONE}/b.pdf`]);
  });

  it("undoes a run whose history could not be stored (storage full)", async () => {
    bridge.write(`${ZONE}/a.pdf`, "A");
    const refused = refuseStorageWrites();
    const storageErrors = vi.fn();
    window.addEventListener("vantry:storage-error", storageErrors);
    const run = (await applyAutoSortMoves([move("a.pdf")], entry))!;
    expect(localStorage.getItem("vantry_ranger_actions")).toBeNull();
    expect(await undoAutoSortRun(run.id)).toBe(true);
    window.removeEventListener("vantry:storage-error", storageErrors);
    refused.mockRestore();
    expect(bridge.snapshot()).toEqual({ [`${ZONE}/a.pdf`]: "A" });
    expect(storageErrors).toHaveBeenCalled();
    expect(await undoAutoSortRun(run.id)).toBe(false);
  });

  it("sends an item whose name holds a backslash back to its own folder", async () => {
    bridge.write(`${ZONE}/a\\b.pdf`, "AB");
    const run = (await applyAutoSortMoves([move("a\\b.pdf")], entry))!;
    expect(await undoAutoSortRun(run.id)).toBe(true);
    expect(bridge.snapshot()).toEqual({ [`${ZONE}/a\\b.pdf`]: "AB" });
  });

  it("answers false for an unknown id", async () => {
    expect(await undoAutoSortRun("nope")).toBe(false);
  });
});
