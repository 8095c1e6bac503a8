import { describe, expect, it } from "vitest";
import { toastLift, type Box } from "./toastPlace";

// A window 800 high; the toast 100 high, 400..780 wide, resting with its bottom at 776.
const H = 800;
const toast: Box = { top: 0, bottom: 100, left: 400, right: 780 };
const box = (top: number, bottom: number, left = 500, right = 600): Box => ({ top, bottom, left, right });

describe("toast placement", () => {
  it.each([
    ["nothing in the way: rests", [], 0],
    ["a control beside it: rests", [box(700, 740, 100, 300)], 0],
    ["an undo under it: rises above with a gap", [box(740, 770)], 800 - 24 - (740 - 12)],
    ["a run button, then an undo above it once risen: clears both", [box(740, 770), box(620, 650)], 800 - 24 - (620 - 12)],
    ["a hidden control (no size) is no obstacle", [box(740, 740)], 0],
    ["clearing would push it off the top: rests", [box(60, 790)], 0],
  ] as const)("%s", (_name, obstacles, lift) => {
    expect(toastLift(toast, obstacles, H)).toBe(lift);
  });
});

it("reads a measured box whose sides are getters, as the page's rectangles are", () => {
  class Measured {
    constructor(private readonly b: Box) {}
    get top() { return this.b.top; }
    get bottom() { return this.b.bottom; }
    get left() { return this.b.left; }
    get right() { return this.b.right; }
  }
  expect(toastLift(new Measured(toast), [new Measured(box(740, 770))], H)).toBe(800 - 24 - (740 - 12));
});
