// The four panes that dim the window around a hole, shared by the spotlight and the tour.
import type { Box } from "./geometry";

/** The hole itself as a fixed box's position and size. */
export function holeStyle(hole: Box) {
  return { left: hole.left, top: hole.top, width: hole.right - hole.left, height: hole.bottom - hole.top };
}

export function DimPanes({ hole, className, onPress }: { hole: Box; className: string; onPress?: () => void }) {
  const middle = hole.bottom - hole.top;
  const panes = [
    { left: 0, top: 0, width: "100%", height: hole.top },
    { left: 0, top: hole.bottom, width: "100%", bottom: 0 },
    { left: 0, top: hole.top, width: hole.left, height: middle },
    { left: hole.right, top: hole.top, right: 0, height: middle },
  ];
  return (
    <>
      {panes.map((style, i) => (
        <div key={i} className={className} style={style} onPointerDown={onPress} />
      ))}
    </>
  );
}
