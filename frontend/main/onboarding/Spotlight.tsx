// Dims everything but one run button and says, in a bubble, that one click runs it. The button
// stays usable: pressing it ends the spotlight and still starts what it starts.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useLocale } from "../../appShell";
import { DimPanes, holeStyle } from "./DimPanes";
import { BUBBLE_WIDTH, boxOf, DEFAULT_BUBBLE_HEIGHT, sameBox, spotlightLayout, type Box, type Size } from "./geometry";

export const SPOTLIGHT_GIVE_UP_MS = 6000;

export interface SpotlightProps {
  /** A `data-spotlight` id. */
  target: string;
  message: string;
  onDone: () => void;
}

/** The element carrying this `data-spotlight` id; compared as text, never read as a selector. */
function findTarget(id: string): Element | null {
  for (const element of document.querySelectorAll("[data-spotlight]")) if (element.getAttribute("data-spotlight") === id) return element;
  return null;
}

export function Spotlight({ target, message, onDone }: SpotlightProps) {
  const { t } = useLocale();
  const [found, setFound] = useState<{ rect: Box; win: Size } | null>(null);
  const [bubbleHeight, setBubbleHeight] = useState(DEFAULT_BUBBLE_HEIGHT);
  const bubble = useRef<HTMLDivElement>(null);
  const done = useRef(onDone);
  done.current = onDone;
  const ended = useRef(false);
  const end = () => {
    if (ended.current) return;
    ended.current = true;
    done.current();
  };

  // Follows the element every frame; gives up when it never shows.
  useEffect(() => {
    ended.current = false;
    const started = performance.now();
    let frame = 0;
    let last: { rect: Box; win: Size } | null = null;
    const look = () => {
      const element = findTarget(target);
      if (element) {
        const rect = boxOf(element.getBoundingClientRect());
        const win = { width: window.innerWidth, height: window.innerHeight };
        if (!last || !sameBox(last.rect, rect) || last.win.width !== win.width || last.win.height !== win.height) {
          last = { rect, win };
          setFound(last);
        }
      } else if (!last && performance.now() - started > SPOTLIGHT_GIVE_UP_MS) {
        end();
        return;
      }
      frame = requestAnimationFrame(look);
    };
    frame = requestAnimationFrame(look);
    return () => cancelAnimationFrame(frame);
  }, [target]);

  // A press on the target ends the spotlight and still reaches the target.
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const element = findTarget(target);
      if (element && event.target instanceof Node && element.contains(event.target)) end();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") end();
    };
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [target]);

  useLayoutEffect(() => {
    const h = bubble.current?.getBoundingClientRect().height;
    if (h && Math.abs(h - bubbleHeight) >= 1) setBubbleHeight(h);
  });

  if (!found) return null;
  const layout = spotlightLayout(found.rect, found.win, bubbleHeight);
  const { hole } = layout;
  const pane = "fixed z-[70] bg-background/50 backdrop-blur-[3px] animate-fade-in";
  const above = layout.side === "above";
  const view = (
    <>
      <DimPanes hole={hole} className={pane} onPress={end} />
      <div
        aria-hidden="true"
        className="pointer-events-none fixed z-[71] rounded-[14px] border-2 border-primary motion-safe:animate-pulse"
        style={holeStyle(hole)}
      />
      <div
        ref={bubble}
        role="status"
        data-testid="spotlight-bubble"
        className="animate-spotlight-bob fixed z-[72] rounded-xl bg-cta p-3 text-cta-foreground shadow-popover"
        style={{
          left: layout.bubbleLeft,
          width: BUBBLE_WIDTH,
          ...(above ? { bottom: found.win.height - layout.bubbleEdge } : { top: layout.bubbleEdge }),
        }}
      >
        <p className="text-[13px] font-medium">{message}</p>
        <div className="mt-2 flex items-center gap-2 border-t border-cta-foreground/20 pt-2">
          <span className="min-w-0 flex-1 text-xs opacity-80">{t("onbSpotLaterHint")}</span>
          <button type="button" onClick={end} className="shrink-0 rounded-md px-2 py-1 text-xs font-medium hover:bg-cta-foreground/10">
            {t("onbSpotLater")}
          </button>
        </div>
        <span
          aria-hidden="true"
          className="absolute h-3 w-3 rotate-45 bg-cta"
          style={{ left: layout.arrowLeft, ...(above ? { bottom: -6 } : { top: -6 }) }}
        />
      </div>
    </>
  );
  return createPortal(view, document.body);
}
