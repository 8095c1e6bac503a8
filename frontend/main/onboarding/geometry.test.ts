import { describe, expect, it } from "vitest";
import { DEFAULT_BUBBLE_HEIGHT, spotlightLayout, tourLayout, type Box } from "./geometry";

const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, right: left + width, bottom: top + height });
const BIG = { width: 1280, height: 800 };
const SMALL = { width: 960, height: 600 };

describe("spotlight", () => {
  it("a target at the left edge keeps the bubble 12 px in and its arrow at least 16 px inside it", () => {
    const l = spotlightLayout(box(0, 700, 40, 36), BIG, 120);
    expect(l.bubbleLeft).toBe(12);
    expect(l.arrowLeft).toBeGreaterThanOrEqual(16);
    expect(l.hole).toEqual({ left: 0, top: 694, right: 46, bottom: 742 });
    expect(l).toMatchObject({ side: "above", bubbleEdge: 686 });
  });

  it("a target at the right edge keeps the bubble 12 px from the right and the arrow 28 px from its end", () => {
    const l = spotlightLayout(box(1240, 700, 40, 36), BIG, 120);
    expect(l.bubbleLeft).toBe(1280 - 300 - 12);
    expect(l.arrowLeft).toBe(272);
    expect(l.hole.right).toBe(1280);
  });

  it("a centred target centres the bubble and points straight at it", () => {
    const l = spotlightLayout(box(600, 500, 80, 40), BIG, 120);
    expect(l.bubbleLeft).toBe(640 - 150);
    expect(l.arrowLeft).toBe(144);
  });

  it("a target at the top gets its bubble below, inside the window", () => {
    const l = spotlightLayout(box(500, 4, 120, 36), BIG, 120);
    expect(l.side).toBe("below");
    expect(l.hole.top).toBe(0);
    expect(l.bubbleEdge).toBe(46 + 8);
  });
});

describe("guided tour", () => {
  it("a 40 px target at the top gets its bubble below", () => {
    const l = tourLayout(box(500, 0, 200, 40), BIG, DEFAULT_BUBBLE_HEIGHT);
    expect(l.side).toBe("below");
    expect(l.hole).toEqual({ left: 494, top: 3, right: 706, bottom: 46 });
    expect(l.bubble).toEqual({ left: 494, top: 58 });
  });

  it("a tall sidebar gets its bubble on its right, centred on it", () => {
    const l = tourLayout(box(0, 60, 240, 700), BIG, 200);
    expect(l.side).toBe("right");
    expect(l.bubble.left).toBe(246 + 12);
    expect(l.bubble.top).toBe(Math.round((54 + 766) / 2 - 100));
  });

  it("a hole 480 px wide or more centres the bubble on it", () => {
    const l = tourLayout(box(300, 100, 600, 40), BIG, DEFAULT_BUBBLE_HEIGHT);
    expect(l.side).toBe("below");
    expect(l.bubble.left).toBe(600 - 150);
  });

  it("a narrow hole right of the centre aligns the bubble with its right edge", () => {
    const l = tourLayout(box(1000, 300, 100, 30), BIG, DEFAULT_BUBBLE_HEIGHT);
    expect(l.bubble.left).toBe(1106 - 300);
  });

  it.each([
    ["BIG", BIG],
    ["SMALL", SMALL],
  ] as const)("clamps keep the bubble inside a %s window at every edge", (_n, win) => {
    const targets: [string, Box][] = [
      ["top-left corner", box(0, 0, 60, 30)],
      ["top-right corner", box(win.width - 60, 0, 60, 30)],
      ["bottom-left corner", box(0, win.height - 30, 60, 30)],
      ["bottom-right corner", box(win.width - 60, win.height - 30, 60, 30)],
      ["whole width at the bottom", box(0, win.height - 40, win.width, 40)],
      ["whole page", box(0, 0, win.width, win.height)],
      ["a tall list on the right", box(win.width - 250, 50, 250, win.height - 100)],
    ];
    for (const [name, target] of targets) {
      const l = tourLayout(target, win, DEFAULT_BUBBLE_HEIGHT);
      expect(l.bubble.left, name).toBeGreaterThanOrEqual(0);
      expect(l.bubble.top, name).toBeGreaterThanOrEqual(12);
      expect(l.bubble.left + 300, name).toBeLessThanOrEqual(win.width);
      expect(l.bubble.top + DEFAULT_BUBBLE_HEIGHT, name).toBeLessThanOrEqual(win.height - 12);
      expect(l.hole.left, name).toBeGreaterThanOrEqual(3);
      expect(l.hole.bottom, name).toBeLessThanOrEqual(win.height - 3);
    }
  });
});
