import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";

const win = vi.hoisted(() => ({
  calls: [] as string[],
  fail: false,
  maximized: false,
}));
vi.mock("../../appShell/services/window", () => {
  const op = (name: string) => async () => {
    win.calls.push(name);
    if (win.fail) throw "desktop shell unavailable";
  };
  const current = {
    minimize: op("minimize"),
    toggleMaximize: async () => {
      await op("toggleMaximize")();
      win.maximized = !win.maximized;
    },
    close: op("close"),
    isMaximized: async () => win.maximized,
  };
  return { getCurrentWindow: () => current };
});
vi.mock("../../appShell/services/dragRegion", () => ({
  DRAG_REGION_ATTRIBUTE: "data-drag-region",
  installDragRegions: () => () => {},
}));

const { TitleBar } = await import("./TitleBar");
const { Modal } = await import("../kit/Modal");

afterEach(() => {
  cleanup();
  win.calls = [];
  win.fail = false;
  win.maximized = false;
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

  it("shows the restore state after its own click, and back after the next", async () => {
    render(<TitleBar appMode="ranger" onModeChange={() => {}} t={t} />);
    fireEvent.click(screen.getByRole("button", { name: "winMaximize" }));
    fireEvent.click(await screen.findByRole("button", { name: "winRestore" }));
    expect(await screen.findByRole("button", { name: "winMaximize" })).toBeTruthy();
    expect(win.calls).toEqual(["toggleMaximize", "toggleMaximize"]);
  });

  it("shows the restore state while the window is maximised, and follows it on resize", async () => {
    win.maximized = true;
    render(<TitleBar appMode="ranger" onModeChange={() => {}} t={t} />);
    expect(await screen.findByRole("button", { name: "winRestore" })).toBeTruthy();
    win.maximized = false;
    await act(async () => {
      window.dispatchEvent(new Event("resize"));
    });
    expect(screen.getByRole("button", { name: "winMaximize" })).toBeTruthy();
  });

  it("puts the mode switch out of reach while a dialog is open, and back when it closes", () => {
    const page = (dialog: boolean) => (
      <>
        <TitleBar appMode="ranger" onModeChange={() => {}} t={t} />
        {dialog ? <Modal title="Dialog" onClose={() => {}} /> : null}
      </>
    );
    const { container, rerender } = render(page(false));
    const modeSwitch = () => container.querySelector("[data-tour='mode-switch']")!;
    expect(modeSwitch().closest("[inert]")).toBeNull();
    rerender(page(true));
    expect(modeSwitch().closest("[inert]")).not.toBeNull();
    expect(container.querySelector(".header-drag-shield[data-drag-region='true']")).not.toBeNull();
    rerender(page(false));
    expect(modeSwitch().closest("[inert]")).toBeNull();
  });
});
