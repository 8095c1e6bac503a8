import { beforeEach, describe, expect, it, vi } from "vitest";
import type { NotifierPayload } from "../../appShell/notifierProtocol";
import type { AutoSortEntry } from "./config";
import { NotificationCenter, type NotificationWorld } from "./notifications";
import type { PlannedMove } from "./planner";
import { template } from "./__tests__/testFixtures";

const entry = (id: string, mode: AutoSortEntry["mode"] = "ask"): AutoSortEntry => ({ categoryId: id, mode, path: `/z/${id}`, label: id.toUpperCase(), preset: template() });
const moves = (...names: string[]): PlannedMove[] => names.map((n) => ({ source: `/z/${n}`, fileName: n, targetDir: "/z/Docs", folderLabel: "Docs" }));
const names = (n: number, prefix = "f") => Array.from({ length: n }, (_, i) => `${prefix}${i}.pdf`);

let shown: NotifierPayload[];
let hidden: number;
let world: NotificationWorld & { [K in "apply" | "undo" | "setMode" | "showMainWindow" | "openReviewDialog"]: ReturnType<typeof vi.fn> };
let center: NotificationCenter;

beforeEach(() => {
  shown = [];
  hidden = 0;
  world = {
    show: async (p) => void shown.push(structuredClone(p)),
    hide: async () => void hidden++,
    apply: vi.fn(async (m: PlannedMove[]) => ({ id: "run1", filesCount: m.length, files: m.map((x) => ({ source: x.source })) })) as never,
    undo: vi.fn(async () => true),
    setMode: vi.fn((_id: string, _mode: string) => undefined),
    showMainWindow: vi.fn(async () => undefined),
    openReviewDialog: vi.fn(() => undefined),
  };
  center = new NotificationCenter(world);
});
const last = () => shown.at(-1)!;
const answer = (action: string, remember = false, id = last().id) => center.handleNotifierAnswer({ id, action: action as never, remember });

describe("notification queue", () => {
  it("grows one ask notification, same id, for three batches of its folder", async () => {
    await center.deliverMoves(entry("a"), moves("1.pdf"));
    await center.deliverMoves(entry("a"), moves("2.pdf", "3.pdf"));
    await center.deliverMoves(entry("a"), moves("4.pdf"));
    expect(new Set(shown.map((p) => p.id)).size).toBe(1);
    expect(last()).toMatchObject({ kind: "ask", zoneLabel: "A", total: 4, items: [{ fileName: "1.pdf" }, { fileName: "2.pdf" }, { fileName: "3.pdf" }] });
  });

  it("lets another folder's notification wait until the first is answered", async () => {
    await center.deliverMoves(entry("a"), moves("1.pdf"));
    await center.deliverMoves(entry("b"), moves("2.pdf"));
    expect(shown.map((p) => p.zoneLabel)).toEqual(["A"]);
    await answer("ignore");
    expect(shown.map((p) => p.zoneLabel)).toEqual(["A", "B"]);
    await answer("dismiss");
    expect(hidden).toBe(1);
    expect(center.current).toBeNull();
  });

  it.each([
    ["ask", 12, 3],
    ["done", 12, 8],
  ] as const)("a %s notification of %i files lists %i", async (kind, n, rows) => {
    await center.deliverMoves(entry("a", kind === "done" ? "auto" : "ask"), moves(...names(n)));
    expect(last()).toMatchObject({ kind, total: n });
    expect(last().items).toHaveLength(rows);
  });

  it("queues review notifications with file names only", () => {
    center.queueReview(entry("a"), [1, 2, 3, 4].map((i) => ({ id: `${i}`, categoryId: "a", path: `/z/${i}`, fileName: `${i}.pdf`, reasons: [], createdAt: 0 })));
    expect(last()).toMatchObject({ kind: "review", total: 4, items: [{ fileName: "1.pdf", folderLabel: "" }, {}, {}] });
  });
});

describe("answers", () => {
  it.each([
    ["sort with remember", "sort", true, [["a", "auto"]]],
    ["sort", "sort", false, []],
    ["ignore with remember", "ignore", true, [["a", "off"]]],
    ["ignore", "ignore", false, []],
  ] as const)("%s sets the mode %j", async (_, action, remember, modes) => {
    await center.deliverMoves(entry("a"), moves("1.pdf"));
    await answer(action, remember);
    expect(world.setMode.mock.calls).toEqual(modes);
    expect(world.apply).toHaveBeenCalledTimes(action === "sort" ? 1 : 0);
  });

  it("sort shows the done notification in place of the ask, ahead of the queue", async () => {
    await center.deliverMoves(entry("a"), moves("1.pdf", "2.pdf"));
    await center.deliverMoves(entry("b"), moves("3.pdf"));
    await answer("sort");
    expect(last()).toMatchObject({ kind: "done", zoneLabel: "A", total: 2 });
    expect(center.queue.map((n) => n.payload.zoneLabel)).toEqual(["B"]);
  });

  it("lists in the done notification only the files that moved", async () => {
    world.apply.mockResolvedValueOnce({ id: "r", filesCount: 1, files: [{ source: "/z/2.pdf" }] });
    await center.deliverMoves(entry("a", "auto"), moves("1.pdf", "2.pdf"));
    expect(last()).toMatchObject({ kind: "done", total: 1, items: [{ fileName: "2.pdf" }] });
  });

  it("starts a new ask for files arriving while the previous ones are being sorted", async () => {
    let finish!: (v: unknown) => void;
    world.apply.mockImplementationOnce(() => new Promise((r) => (finish = r)));
    await center.deliverMoves(entry("a"), moves("1.pdf"));
    const sorting = answer("sort");
    await center.deliverMoves(entry("a"), moves("2.pdf"));
    finish({ id: "r", filesCount: 1, files: [{ source: "/z/1.pdf" }] });
    await sorting;
    expect(world.apply.mock.calls.map(([m]) => m.map((x: PlannedMove) => x.fileName))).toEqual([["1.pdf"]]);
    expect(center.queue.map((n) => n.payload.items.map((i) => i.fileName))).toEqual([["2.pdf"]]);
  });

  it("undo waits for the run to be put back, then goes on", async () => {
    await center.deliverMoves(entry("a", "auto"), moves("1.pdf"));
    await answer("undo");
    expect(world.undo).toHaveBeenCalledWith("run1", expect.any(Function));
    expect(center.current).toBeNull();
  });

  it("review shows the main window and opens the dialog", async () => {
    center.queueReview(entry("a"), [{ id: "1", categoryId: "a", path: "/z/1", fileName: "1", reasons: [], createdAt: 0 }]);
    await answer("review");
    expect(world.showMainWindow).toHaveBeenCalled();
    expect(world.openReviewDialog).toHaveBeenCalled();
  });

  it("ignores an answer for another notification", async () => {
    await center.deliverMoves(entry("a"), moves("1.pdf"));
    await answer("sort", true, "stale-id");
    expect(world.apply).not.toHaveBeenCalled();
    expect(world.setMode).not.toHaveBeenCalled();
    expect(center.current?.payload.kind).toBe("ask");
  });
});
