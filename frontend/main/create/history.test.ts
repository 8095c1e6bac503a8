import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CREATE_HISTORY_KEY, CREATE_HISTORY_LIMIT, CreateHistoryStore } from "./history";

const stored = () => JSON.parse(localStorage.getItem(CREATE_HISTORY_KEY) ?? "null");

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("Create history store", () => {
  it("keeps the newest 100: the 101st project drops the oldest", () => {
    const history = new CreateHistoryStore();
    for (let i = 1; i <= CREATE_HISTORY_LIMIT + 1; i++) history.addAction("create", `P${i}`, `/d/P${i}`);
    expect(history.actions).toHaveLength(100);
    expect(history.actions[0].itemName).toBe("P101");
    expect(history.actions.at(-1)!.itemName).toBe("P2");
    expect(stored()).toHaveLength(100);
    expect(typeof stored()[0].timestamp).toBe("string");
  });

  it.each([
    ["not JSON", "{oops"],
    ["not a list", '{"a":1}'],
  ])("starts empty from a damaged list (%s), replaced at the next write", (_name, text) => {
    localStorage.setItem(CREATE_HISTORY_KEY, text);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const history = new CreateHistoryStore();
    expect(history.actions).toEqual([]);
    history.addAction("create", "P", "/d/P");
    expect(stored()).toHaveLength(1);
  });

  it("skips entries without a text id and writes an unreadable date back unchanged", () => {
    localStorage.setItem(
      CREATE_HISTORY_KEY,
      JSON.stringify([{ id: "a", type: "create", itemName: "A", itemPath: "/a", timestamp: "not a date" }, { type: "create" }, 5]),
    );
    const history = new CreateHistoryStore();
    expect(history.actions.map((a) => a.id)).toEqual(["a"]);
    history.addAction("create", "B", "/b");
    expect(stored().map((e: { timestamp: unknown }) => e.timestamp)[1]).toBe("not a date");
  });

  it("updates and deletes by id, reporting whether anything changed, and tells its listeners", () => {
    const history = new CreateHistoryStore();
    const heard = vi.fn();
    history.subscribe(heard);
    const entry = history.addAction("create", "P", "/d/P");
    expect(history.updateAction(entry.id, { itemName: "  Padded  " })).toBe(true);
    expect(stored()[0].itemName).toBe("  Padded  ");
    expect(history.updateAction("nope", { itemName: "x" })).toBe(false);
    expect(history.deleteAction("nope")).toBe(false);
    expect(history.deleteAction(entry.id)).toBe(true);
    expect(stored()).toEqual([]);
    expect(heard).toHaveBeenCalledTimes(3);
  });
});
