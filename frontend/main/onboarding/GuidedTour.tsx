// Walks through the parts of a page, one highlighted element and one explaining bubble at a
// time. Nothing on the page can be clicked meanwhile.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { Button, useLocale } from "../../appShell";
import { DimPanes, holeStyle } from "./DimPanes";
import { BUBBLE_WIDTH, boxOf, DEFAULT_BUBBLE_HEIGHT, sameBox, tourLayout, type Box, type Size } from "./geometry";
import type { TourStep } from "./tourSteps";

const SCROLL_SPARE = 8;

/** Scrolls every scrolling ancestor so the element shows with 8 px to spare; first positions are saved. */
export function scrollIntoScrollParents(element: Element, saved: Map<Element, number>): void {
  for (let parent = element.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if ((overflow !== "auto" && overflow !== "scroll") || parent.scrollHeight <= parent.clientHeight) continue;
    const el = element.getBoundingClientRect();
    const box = parent.getBoundingClientRect();
    let by = 0;
    if (el.top < box.top) by = el.top - box.top - SCROLL_SPARE;
    else if (el.bottom > box.bottom) by = Math.min(el.bottom - box.bottom + SCROLL_SPARE, el.top - box.top - SCROLL_SPARE);
    if (by === 0) continue;
    if (!saved.has(parent)) saved.set(parent, parent.scrollTop);
    parent.scrollTop += by;
  }
}

export interface GuidedTourProps {
  steps: readonly TourStep[];
  onClose: () => void;
}

export function GuidedTour({ steps, onClose }: GuidedTourProps) {
  const { t } = useLocale();
  // The steps present when the tour starts, once and for all.
  const [kept] = useState(() => steps.filter((s) => document.querySelector(s.selector) !== null));
  const [index, setIndex] = useState(0);
  const [seen, setSeen] = useState<{ rect: Box; win: Size } | null>(null);
  const [bubbleHeight, setBubbleHeight] = useState(DEFAULT_BUBBLE_HEIGHT);
  const bubble = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const saved = useRef(new Map<Element, number>());
  const current = kept[index];

  useEffect(() => {
    if (kept.length === 0) close.current();
  }, [kept]);

  // Scroll positions changed for the tour come back when it ends.
  useEffect(
    () => () => {
      for (const [element, top] of saved.current) element.scrollTop = top;
    },
    [],
  );

  useEffect(() => {
    if (!current) return;
    const element = document.querySelector(current.selector);
    if (element) scrollIntoScrollParents(element, saved.current);
    let frame = 0;
    let last: { rect: Box; win: Size } | null = null;
    const look = () => {
      const found = document.querySelector(current.selector);
      // An element gone meanwhile keeps its last rectangle.
      if (found) {
        const rect = boxOf(found.getBoundingClientRect());
        const win = { width: window.innerWidth, height: window.innerHeight };
        if (!last || !sameBox(last.rect, rect) || last.win.width !== win.width || last.win.height !== win.height) {
          last = { rect, win };
          setSeen(last);
        }
      }
      frame = requestAnimationFrame(look);
    };
    look();
    return () => cancelAnimationFrame(frame);
  }, [current]);

  useLayoutEffect(() => {
    const h = bubble.current?.getBoundingClientRect().height;
    if (h && Math.abs(h - bubbleHeight) >= 1) setBubbleHeight(h);
  }, [index, seen, bubbleHeight]);

  const total = kept.length;
  const next = () => (index >= total - 1 ? close.current() : setIndex(index + 1));
  const previous = () => setIndex((i) => Math.max(0, i - 1));
  const keys = useRef({ next, previous });
  keys.current = { next, previous };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action =
        event.key === "ArrowRight" || event.key === "Enter"
          ? keys.current.next
          : event.key === "ArrowLeft"
            ? keys.current.previous
            : event.key === "Escape"
              ? close.current
              : null;
      if (!action) return;
      event.preventDefault();
      event.stopPropagation();
      action();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  if (!current || !seen) return null;
  const { hole, bubble: at } = tourLayout(seen.rect, seen.win, bubbleHeight);
  const pane = "fixed z-[70] bg-background/60 backdrop-blur-[2px]";
  const last = index === total - 1;
  const view = (
    <>
      <DimPanes hole={hole} className={pane} />
      <div className="fixed z-[70]" data-testid="tour-hole" style={holeStyle(hole)} />
      <div
        aria-hidden="true"
        className="pointer-events-none fixed z-[71] rounded-[14px] border-2 border-primary"
        style={holeStyle(hole)}
      />
      <div
        ref={bubble}
        role="dialog"
        aria-label={t(current.title)}
        data-testid="tour-bubble"
        className="fixed z-[72] flex flex-col gap-2 rounded-xl border border-border bg-card p-4 shadow-modal"
        style={{ left: at.left, top: at.top, width: BUBBLE_WIDTH }}
      >
        <div className="flex items-center justify-between">
          <span className="text-xs text-muted-foreground">{t("tourStep", { n: index + 1, total })}</span>
          <button type="button" title={t("tourSkip")} aria-label={t("tourSkip")} onClick={() => close.current()} className="rounded p-0.5 text-muted-foreground hover:bg-secondary hover:text-foreground">
            <X size={14} aria-hidden="true" />
          </button>
        </div>
        <h3 className="text-[13px] font-semibold text-foreground">{t(current.title)}</h3>
        <p className="text-[13px] text-muted-foreground">{t(current.text)}</p>
        <div className="mt-1 flex items-center gap-2">
          <button type="button" onClick={() => close.current()} className="mr-auto text-xs text-muted-foreground hover:text-foreground">
            {t("tourSkip")}
          </button>
          {index > 0 ? (
            <Button variant="outline" size="xs" onClick={previous}>
              {t("tourPrev")}
            </Button>
          ) : null}
          <Button size="xs" onClick={next}>
            {t(last ? "tourDone" : "tourNext")}
          </Button>
        </div>
      </div>
    </>
  );
  return createPortal(view, document.body);
}
