// Where the spotlight's and the tour's holes and bubbles go. Pure: the components only measure
// and draw.

export interface Box {
  top: number;
  left: number;
  right: number;
  bottom: number;
}
export interface Size {
  width: number;
  height: number;
}

export const BUBBLE_WIDTH = 300;
const EDGE = 12;

// ---- spotlight ----
const SPOT_MARGIN = 6;
const SPOT_GAP = 8;
const ARROW_MIN = 16;
const ARROW_MAX = BUBBLE_WIDTH - 28;

export interface SpotlightLayout {
  hole: Box;
  bubbleLeft: number;
  /** "above": the bubble's bottom edge sits at `bubbleEdge`; "below": its top edge does. */
  side: "above" | "below";
  bubbleEdge: number;
  arrowLeft: number;
}

/**
 * The hole is the target grown by 6 px inside the window; the bubble stands 8 px above it,
 * or below it when the window has no room above (a target at the top).
 */
export function spotlightLayout(target: Box, win: Size, bubbleHeight: number): SpotlightLayout {
  const hole = {
    top: Math.max(0, target.top - SPOT_MARGIN),
    left: Math.max(0, target.left - SPOT_MARGIN),
    right: Math.min(win.width, target.right + SPOT_MARGIN),
    bottom: Math.min(win.height, target.bottom + SPOT_MARGIN),
  };
  const centre = (target.left + target.right) / 2;
  const bubbleLeft = Math.min(Math.max(EDGE, centre - BUBBLE_WIDTH / 2), win.width - BUBBLE_WIDTH - EDGE);
  const arrowLeft = Math.min(Math.max(ARROW_MIN, centre - bubbleLeft - 6), ARROW_MAX);
  const roomAbove = hole.top - SPOT_GAP - bubbleHeight >= 0;
  const roomBelow = hole.bottom + SPOT_GAP + bubbleHeight <= win.height;
  const side = roomAbove || !roomBelow ? "above" : "below";
  return { hole, bubbleLeft, side, bubbleEdge: side === "above" ? hole.top - SPOT_GAP : hole.bottom + SPOT_GAP, arrowLeft };
}

// ---- guided tour ----
const TOUR_MARGIN = 6;
const TOUR_EDGE = 3;
const TOUR_GAP = 12;
const ROOM = 24;
const SHORT_TARGET = 80;
const WIDE_TARGET = 480;
/** Bubble height before the first measure. */
export const DEFAULT_BUBBLE_HEIGHT = 160;

export type TourSide = "right" | "left" | "below" | "above";

export interface TourLayout {
  hole: Box;
  side: TourSide;
  bubble: { left: number; top: number };
}

export function tourHole(rect: Box, win: Size): Box {
  return {
    top: Math.max(TOUR_EDGE, rect.top - TOUR_MARGIN),
    left: Math.max(TOUR_EDGE, rect.left - TOUR_MARGIN),
    right: Math.min(win.width - TOUR_EDGE, rect.right + TOUR_MARGIN),
    bottom: Math.min(win.height - TOUR_EDGE, rect.bottom + TOUR_MARGIN),
  };
}

export function tourSide(hole: Box, win: Size, bubbleHeight: number): TourSide {
  const fits: Record<TourSide, boolean> = {
    right: win.width - hole.right - ROOM >= BUBBLE_WIDTH,
    left: hole.left - ROOM >= BUBBLE_WIDTH,
    below: win.height - hole.bottom - ROOM >= bubbleHeight,
    above: hole.top - ROOM >= bubbleHeight,
  };
  const order: TourSide[] = hole.bottom - hole.top < SHORT_TARGET ? ["below", "above", "right", "left"] : ["right", "left", "below", "above"];
  return order.find((s) => fits[s]) ?? "below";
}

export function tourLayout(rect: Box, win: Size, bubbleHeight: number): TourLayout {
  const hole = tourHole(rect, win);
  const side = tourSide(hole, win, bubbleHeight);
  const holeWidth = hole.right - hole.left;
  const holeHeight = hole.bottom - hole.top;
  const anchorX =
    holeWidth >= WIDE_TARGET
      ? (hole.left + hole.right) / 2 - BUBBLE_WIDTH / 2
      : (hole.left + hole.right) / 2 > win.width / 2
        ? hole.right - BUBBLE_WIDTH
        : hole.left;
  const anchorY = holeHeight > bubbleHeight ? (hole.top + hole.bottom) / 2 - bubbleHeight / 2 : hole.top;
  const clampX = (x: number) => Math.min(Math.max(EDGE, x), win.width - BUBBLE_WIDTH - EDGE);
  const clampY = (y: number) => Math.min(Math.max(EDGE, y), win.height - bubbleHeight - EDGE);
  const bubble =
    side === "right"
      ? { left: hole.right + TOUR_GAP, top: clampY(anchorY) }
      : side === "left"
        ? { left: hole.left - BUBBLE_WIDTH - TOUR_GAP, top: clampY(anchorY) }
        : side === "below"
          ? { left: clampX(anchorX), top: clampY(hole.bottom + TOUR_GAP) }
          : { left: clampX(anchorX), top: clampY(hole.top - TOUR_GAP - bubbleHeight) };
  return { hole, side, bubble };
}

/** A rectangle as plain numbers, so two readings can be compared. */
export function boxOf(rect: { top: number; left: number; right: number; bottom: number }): Box {
  return { top: rect.top, left: rect.left, right: rect.right, bottom: rect.bottom };
}

export function sameBox(a: Box | null, b: Box | null): boolean {
  return !!a && !!b && a.top === b.top && a.left === b.left && a.right === b.right && a.bottom === b.bottom;
}
