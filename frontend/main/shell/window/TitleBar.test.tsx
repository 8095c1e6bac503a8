import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";

const win = vi.hoisted(() => ({
  calls: [] as string[],
  fail: false,
}));
vi.mock("../../../appShell/services/window", () => {
  const op = (name: string) => async () => {
    win.calls.push(name);
    if (win.fail) throw "desktop shell unavailable";
  };
  const current = { minimize: op("minimize"), toggleMaximize: op("toggleMaximize"), close: op("close") };
  return { getCurrentWindow: () => current };
});
vi.mock("../../../appShell/services/dragRegion", () => ({
  DRAG_REGION_ATTRIBUTE: "data-drag-region",
  installDragRegions: () => () => {},
}));

const { TitleBar } = await import("./TitleBar");

afterEach(() => {
  cleanup();
  win.calls = [];
  win.fail = false;
});

const t = (key: string) => key;

describe("TitleBar", () => {
  it("sends each window button to the window service", () => {
    render(<TitleBar appMode="ranger" onModeChange={() => {}} t={t} />);
    for (const name of ["winMinimize", "winMaximize", "close"]) fireEvent.click(screen.getByRole("button", { name }));
    expect(win.calls).toEqual(["minimize", "toggleMaximize", "close"]);
  });

  it("only logs when the window service is missing", async () => {
    win.fail = true;
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<TitleBar appMode="ranger" onModeChange={() => {}} t={t} />);
    fireEvent.click(screen.getByRole("button", { name: "close" }));
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledTimes(1);
  });

  it("reports the clicked mode, also the active one, and marks the active one", () => {
    const onModeChange = vi.fn();
    render(<TitleBar appMode="structurer" onModeChange={onModeChange} t={t} />);
    const create = screen.getByRole("button", { name: "modeStructurer" });
    expect(create.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(create);
    fireEvent.click(screen.getByRole("button", { name: "modeRanger" }));
    expect(onModeChange.mock.calls).toEqual([["structurer"], ["ranger"]]);
  });

  it("hides the mode switch but keeps the drag strip and window buttons", () => {
    const { container } = render(<TitleBar appMode="ranger" onModeChange={() => {}} t={t} hideModes />);
    expect(screen.queryByRole("button", { name: "modeRanger" })).toBeNull();
    expect(container.querySelector(".header-drag-shield[data-drag-region='true']")).not.toBeNull();
    expect(screen.getAllByRole("button")).toHaveLength(3);
  });
});
