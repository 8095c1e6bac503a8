import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeLanguage, translate } from "../../appShell/i18n";
import { GuidedTour } from "./GuidedTour";
import { Spotlight } from "./Spotlight";
import { Modal } from "../kit/Modal";
import { OPEN_MODAL_SELECTOR, TOUR_STEPS, type TourStep } from "./tourSteps";
import { WelcomeDialog } from "./WelcomeDialog";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);

beforeEach(() => {
  localStorage.clear();
  changeLanguage("en");
});
afterEach(() => {
  cleanup();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

/** Puts an element for each selector into the page, each with a rectangle of its own. */
function anchors(steps: readonly TourStep[], skip: number[] = []): HTMLElement[] {
  return steps.flatMap((s, i) => {
    if (skip.includes(i)) return [];
    const el = document.createElement("div");
    const [, attr, value] = /^\[(data-[a-z]+)="([^"]+)"\]$/.exec(s.selector)!;
    el.setAttribute(attr, value);
    el.getBoundingClientRect = () => ({ top: 100 + i * 40, left: 300, right: 500, bottom: 130 + i * 40, width: 200, height: 30 }) as DOMRect;
    document.body.appendChild(el);
    return [el];
  });
}

// Two animation frames, however slow the machine: every frame the screen asked for has run.
const frames = () => act(async () => void (await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
const counter = () => screen.getByTestId("tour-bubble").querySelector("span")?.textContent;
const key = (k: string) => act(() => void fireEvent.keyDown(window, { key: k }));

describe("guided tour", () => {
  it("leaves out a missing anchor and counts the steps kept", async () => {
    anchors(TOUR_STEPS.ranger, [6]);
    const onClose = vi.fn();
    render(<GuidedTour steps={TOUR_STEPS.ranger} onClose={onClose} />);
    await frames();
    const seen: string[] = [];
    for (let i = 0; i < 7; i++) {
      seen.push(counter()!);
      await key(i % 2 ? "Enter" : "ArrowRight");
      await frames();
    }
    expect(seen).toEqual(Array.from({ length: 7 }, (_, i) => t("tourStep", { n: i + 1, total: 7 })));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes at once when no anchor is there", async () => {
    const onClose = vi.fn();
    render(<GuidedTour steps={TOUR_STEPS.create} onClose={onClose} />);
    await frames();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("tour-bubble")).toBeNull();
  });

  it("goes back with ←, never before the first step, and Escape closes", async () => {
    anchors(TOUR_STEPS.create);
    const onClose = vi.fn();
    render(<GuidedTour steps={TOUR_STEPS.create} onClose={onClose} />);
    await frames();
    await key("ArrowLeft");
    expect(counter()).toBe(t("tourStep", { n: 1, total: 8 }));
    expect(screen.queryByRole("button", { name: t("tourPrev") })).toBeNull();
    await key("ArrowRight");
    await frames();
    expect(screen.getByRole("dialog").getAttribute("aria-label")).toBe(t("tourCategoriesTitle"));
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("tourPrev") })));
    expect(counter()).toBe(t("tourStep", { n: 1, total: 8 }));
    await key("Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("the Done button on the last step closes", async () => {
    const [only] = anchors([TOUR_STEPS.ranger[4]]);
    expect(only).toBeTruthy();
    const onClose = vi.fn();
    render(<GuidedTour steps={TOUR_STEPS.ranger} onClose={onClose} />);
    await frames();
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("tourDone") })));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("scrolls a list so the step shows 8 px clear, and puts the list back at the end", async () => {
    const list = document.createElement("div");
    list.style.overflowY = "auto";
    Object.defineProperty(list, "scrollHeight", { value: 2000 });
    Object.defineProperty(list, "clientHeight", { value: 300 });
    list.getBoundingClientRect = () => ({ top: 100, bottom: 400, left: 0, right: 240 }) as DOMRect;
    list.scrollTop = 20;
    const [item] = anchors([TOUR_STEPS.ranger[1]]);
    list.appendChild(item);
    document.body.appendChild(list);
    item.getBoundingClientRect = () => ({ top: 500 - (list.scrollTop - 20), bottom: 540 - (list.scrollTop - 20), left: 0, right: 240 }) as DOMRect;
    const view = render(<GuidedTour steps={[TOUR_STEPS.ranger[1]]} onClose={() => undefined} />);
    await frames();
    // bottom 540 is 140 below the list: min(140 + 8, 400 - 100 - 8) = 148.
    expect(list.scrollTop).toBe(20 + 148);
    view.unmount();
    expect(list.scrollTop).toBe(20);
  });
});

// The welcome dialog with every callback noted, in order.
function renderWelcome(): string[] {
  const calls: string[] = [];
  render(
    <WelcomeDialog
      onSelectRanger={() => calls.push("ranger")}
      onSelectStructurer={() => calls.push("structurer")}
      onDontShowAgain={(flag) => calls.push(`dont:${flag}`)}
      onClose={() => calls.push("close")}
    />,
  );
  return calls;
}

describe("welcome dialog", () => {
  it.each([
    [true, "switch on"],
    [false, "switch off"],
  ])("Escape reports the switch (%s) before closing", async (on) => {
    const calls = renderWelcome();
    if (on) fireEvent.click(screen.getByRole("switch", { name: t("welcomeDontShow") }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(calls).toEqual([`dont:${on}`, "close"]);
  });

  it("a card click reports the switch first, then chooses the mode", () => {
    const calls = renderWelcome();
    fireEvent.click(screen.getByRole("switch", { name: t("welcomeDontShow") }));
    fireEvent.click(document.querySelector('[data-welcome="ranger"]')!);
    expect(calls).toEqual(["dont:true", "ranger"]);
  });
});

describe("spotlight", () => {
  it("a press on the target ends it and still reaches the target", async () => {
    const button = document.createElement("button");
    button.setAttribute("data-spotlight", "ranger-run");
    button.getBoundingClientRect = () => ({ top: 700, bottom: 736, left: 0, right: 40 }) as DOMRect;
    const clicked = vi.fn();
    button.addEventListener("click", clicked);
    document.body.appendChild(button);
    const onDone = vi.fn();
    render(<Spotlight target="ranger-run" message="Go" onDone={onDone} />);
    await frames();
    expect(screen.getByRole("status").textContent).toContain("Go");
    fireEvent.pointerDown(button);
    fireEvent.click(button);
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(clicked).toHaveBeenCalledTimes(1);
  });

  it("gives up after 6 s when the target never shows", async () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    const onDone = vi.fn();
    render(<Spotlight target="create-run" message="Go" onDone={onDone} />);
    await frames();
    expect(onDone).not.toHaveBeenCalled();
    now = 6001;
    await frames();
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("open dialogs", () => {
  it("the kit's modal carries the classes the tour watch looks for", () => {
    expect(document.querySelector(OPEN_MODAL_SELECTOR)).toBeNull();
    render(<Modal title="x" onClose={() => undefined} />);
    expect(document.querySelectorAll(OPEN_MODAL_SELECTOR)).toHaveLength(1);
  });
});
