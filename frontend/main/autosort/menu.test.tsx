import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { AutoSortModeMenu } from "./AutoSortModeMenu";
import { AutoSortOfferDialog } from "./AutoSortOfferDialog";
import { AUTO_SORT_CONFIG_EVENT, getAutoSortEntry, saveAutoSortEntry, type AutoSortEntry } from "./config";
import { REVIEW_OPEN_EVENT, writeReviewQueue } from "./reviewQueue";
import { template } from "./__tests__/testFixtures";
import { tx } from "../../appShell/__tests__/testText";

const preset = template({ name: "Téléchargements" });
const props = { categoryId: "dl", label: "Téléchargements", path: "/home/u/dl", preset };
const stored = (over: Partial<AutoSortEntry> = {}): AutoSortEntry => ({ ...props, mode: "ask", ...over });

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const button = () => screen.getByRole("button", { name: new RegExp(tx("asLabel")) });
const openMenu = () => fireEvent.click(button());
const menu = () => screen.queryByRole("menu");

describe("mode menu", () => {
  it.each([
    // start mode, entry clicked, resulting stored mode
    [undefined, "asModeOn", "ask"],
    ["off", "asModeOn", "ask"],
    ["ask", "asModeOff", "off"],
    ["auto", "asModeOn", "auto"],
    ["auto", "asBackToAsk", "ask"],
    ["auto", "asModeOff", "off"],
  ] as const)("from %s, %s leaves %s and closes", (start, entry, expected) => {
    if (start) saveAutoSortEntry(stored({ mode: start }));
    render(<AutoSortModeMenu {...props} />);
    openMenu();
    fireEvent.click(screen.getByText(tx(entry)));
    expect(getAutoSortEntry("dl")?.mode).toBe(expected);
    expect(menu()).toBeNull();
  });

  it("describes the automatic mode and shows it on the button", () => {
    saveAutoSortEntry(stored({ mode: "auto" }));
    render(<AutoSortModeMenu {...props} />);
    expect(button().textContent).toContain(tx("asModeAuto"));
    openMenu();
    expect(screen.getByText(tx("asModeAutoDesc"))).toBeTruthy();
    expect(screen.getByRole("menuitemradio", { name: new RegExp(tx("asModeOn")) }).getAttribute("aria-checked")).toBe("true");
  });

  it.each([
    ["a new template", { preset: { ...preset, rules: [] } }],
    ["another folder", { path: "/home/u/Bureau", label: "Bureau" }],
  ])("re-saves the entry for %s without touching its mode", (_, change) => {
    saveAutoSortEntry(stored({ mode: "auto" }));
    const { rerender } = render(<AutoSortModeMenu {...props} />);
    const writes = vi.fn();
    window.addEventListener(AUTO_SORT_CONFIG_EVENT, writes);
    rerender(<AutoSortModeMenu {...props} />);
    expect(writes).not.toHaveBeenCalled(); // nothing changed, nothing written
    rerender(<AutoSortModeMenu {...props} {...change} />);
    window.removeEventListener(AUTO_SORT_CONFIG_EVENT, writes);
    expect(writes).toHaveBeenCalledTimes(1);
    expect(getAutoSortEntry("dl")).toEqual({ ...stored({ mode: "auto" }), ...change });
  });

  it("does not create an entry for a folder that never had one", () => {
    render(<AutoSortModeMenu {...props} label="Autre nom" />);
    expect(getAutoSortEntry("dl")).toBeUndefined();
  });

  it.each([
    ["no path", { path: "" }],
    ["no template", { preset: null }],
  ])("with %s the button is disabled and explains why", (_, change) => {
    render(<AutoSortModeMenu {...props} {...change} />);
    expect((button() as HTMLButtonElement).disabled).toBe(true);
    expect(button().title).toBe(tx("asNoPath"));
  });

  it("offers the review only with files to check, and raises the open request", () => {
    render(<AutoSortModeMenu {...props} />);
    expect(button().title).toBe(tx("asHint"));
    openMenu();
    expect(screen.queryByText(tx("reviewMenuOne"))).toBeNull();
    act(() => writeReviewQueue([{ id: "1", categoryId: "dl", path: "/a", fileName: "a", reasons: [], createdAt: 0 }]));
    expect(screen.getByTestId("auto-sort-review-badge").textContent).toBe("1");
    const opened = vi.fn();
    window.addEventListener(REVIEW_OPEN_EVENT, opened);
    fireEvent.click(screen.getByText(tx("reviewMenuOne")));
    window.removeEventListener(REVIEW_OPEN_EVENT, opened);
    expect(opened).toHaveBeenCalledTimes(1);
    expect(menu()).toBeNull();
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["a press outside", () => fireEvent.mouseDown(document.body)],
  ])("%s closes the menu", (_, close) => {
    render(<AutoSortModeMenu {...props} />);
    openMenu();
    fireEvent.mouseDown(menu()!);
    expect(menu()).not.toBeNull();
    close();
    expect(menu()).toBeNull();
  });
});

describe("offer dialog", () => {
  it.each([
    ["its refusal", () => fireEvent.click(screen.getByText(tx("asOfferNo"))), "decline"],
    ["its close button", () => fireEvent.click(screen.getByRole("button", { name: tx("close") })), "decline"],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" }), "decline"],
    ["its accept button", () => fireEvent.click(screen.getByText(tx("asOfferYes"))), "accept"],
  ])("answers through %s", (_, act, expected) => {
    const onAccept = vi.fn();
    const onDecline = vi.fn();
    render(<AutoSortOfferDialog folder="Téléchargements" onAccept={onAccept} onDecline={onDecline} />);
    expect(screen.getByText(tx("asOfferTitle").replace("{folder}", "Téléchargements"))).toBeTruthy();
    act();
    expect([onAccept.mock.calls.length, onDecline.mock.calls.length]).toEqual(expected === "accept" ? [1, 0] : [0, 1]);
  });
});
