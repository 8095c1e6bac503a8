import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { ConfirmDialog, normalizeConfirmMessage } from "./ConfirmDialog";
import { CONFIRM_SKIP_KEY, readSkippedConfirmations, resetConfirmations, shouldConfirm, skipConfirmation } from "./confirmStore";

const t = (key: string) => key;

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("confirmation skip store", () => {
  it.each([
    ["missing", null, []],
    ["not JSON", "{oops", []],
    ["not a list", '{"a":1}', []],
    ["mixed entries", '[1, "x", null, {"y":2}]', ["x"]],
    ["ids", '["ranger-run","create-undo"]', ["ranger-run", "create-undo"]],
  ])("reads a %s value as %j", (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(CONFIRM_SKIP_KEY, stored);
    expect(readSkippedConfirmations()).toEqual(expected);
  });

  it.each([
    [false, '["x"]', "x", false],
    [false, "[]", "x", false],
    [true, '["x"]', "x", false],
    [true, '[1, "x"]', "x", false],
    [true, '[1, "x"]', "y", true],
    [true, "garbage", "x", true],
  ])("setting %s with stored %s asks for %s: %s", (setting, stored, id, expected) => {
    localStorage.setItem(CONFIRM_SKIP_KEY, stored);
    expect(shouldConfirm(id, setting)).toBe(expected);
  });

  it("stores a skipped id once and asks again after a reset", () => {
    skipConfirmation("ranger-run");
    skipConfirmation("ranger-run");
    skipConfirmation("create-run");
    expect(localStorage.getItem(CONFIRM_SKIP_KEY)).toBe('["ranger-run","create-run"]');
    resetConfirmations();
    expect(localStorage.getItem(CONFIRM_SKIP_KEY)).toBe("[]");
    expect(shouldConfirm("ranger-run", true)).toBe(true);
  });
});

describe("ConfirmDialog", () => {
  it.each([
    ["one\r\n\r\n\r\n\r\ntwo", "one\ntwo"],
    ["  one\n\ntwo\nthree  ", "one\ntwo\nthree"],
    ["\r\nsolo\r\n", "solo"],
  ])("normalises %j to %j", (message, expected) => {
    expect(normalizeConfirmMessage(message)).toBe(expected);
  });

  it("shows a Windows-line-end message with blank lines as exactly two lines", () => {
    render(<ConfirmDialog isOpen title="T" message={"one\r\n\r\n\r\n\r\ntwo"} t={t} onConfirm={() => {}} onCancel={() => {}} />);
    expect(screen.getByTestId("confirm-message").textContent!.split("\n")).toEqual(["one", "two"]);
  });

  it.each([
    ["danger", true, /bg-destructive/],
    ["neutral", false, /bg-cta/],
    ["default", false, /bg-cta/],
  ] as const)("tone %s: warning icon %s, confirm look %s", (tone, warning, look) => {
    render(<ConfirmDialog isOpen tone={tone} title="T" message="m" t={t} onConfirm={() => {}} onCancel={() => {}} />);
    expect(screen.queryByTestId("confirm-warning") !== null).toBe(warning);
    expect(screen.getByRole("button", { name: "confirm" }).className).toMatch(look);
  });

  it.each([
    ["neutral", "Go"],
    ["default", "Go"],
    // A dangerous answer is never one Enter away.
    ["danger", "cancel"],
  ] as const)("tone %s opens with the focus on %s, never on the box", (tone, focused) => {
    render(<ConfirmDialog isOpen tone={tone} title="T" message="m" t={t} confirmText="Go" onConfirm={() => {}} onCancel={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: focused }));
  });

  it("hands the box's state to onConfirm and unticks it when opened again", () => {
    const onConfirm = vi.fn();
    const view = (isOpen: boolean) => (
      <ConfirmDialog isOpen={isOpen} title="T" message="m" t={t} confirmText="Go" onConfirm={onConfirm} onCancel={() => {}} />
    );
    const { rerender } = render(view(true));
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Go" }));
    expect(onConfirm).toHaveBeenLastCalledWith(true);
    rerender(view(false));
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(view(true));
    expect((screen.getByRole("checkbox") as HTMLInputElement).checked).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Go" }));
    expect(onConfirm).toHaveBeenLastCalledWith(false);
  });

  it("cancels on Escape, the backdrop and the cancel button, and hides the box on request", () => {
    const onCancel = vi.fn();
    render(<ConfirmDialog isOpen showDontAskAgain={false} title="T" message="m" t={t} onConfirm={() => {}} onCancel={onCancel} />);
    expect(screen.queryByRole("checkbox")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("dialog").parentElement!);
    fireEvent.click(screen.getByRole("button", { name: "cancel" }));
    fireEvent.click(screen.getByRole("dialog"));
    expect(onCancel).toHaveBeenCalledTimes(3);
  });
});
