import { afterEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Settings } from "lucide-react";
import { Modal } from "./Modal";
import { SettingsFrame } from "../root/SettingsFrame";
import { tx } from "../../appShell/__tests__/testText";

afterEach(cleanup);

/** A page with an opener button; the dialog holds a field and two buttons, and may open a second dialog. */
function Page({ withControls = true }: { withControls?: boolean }) {
  const [open, setOpen] = useState(false);
  const [inner, setInner] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open ? (
        <Modal title="Outer" onClose={() => setOpen(false)}>
          {withControls ? (
            <>
              <input aria-label="Name" />
              <button type="button" onClick={() => setInner(true)}>
                Nested
              </button>
            </>
          ) : (
            <p>Nothing to press</p>
          )}
        </Modal>
      ) : null}
      {inner ? (
        <Modal title="Inner" onClose={() => setInner(false)}>
          <button type="button">Inner OK</button>
        </Modal>
      ) : null}
    </>
  );
}

function openDialog() {
  const opener = screen.getByRole("button", { name: "Open" });
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

const tab = (shiftKey = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Tab", shiftKey });

describe("Modal keyboard", () => {
  it("moves focus to the first control of its content, not the close cross", () => {
    render(<Page />);
    openDialog();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Name" }));
  });

  it("focuses the dialog itself when its content has no control", () => {
    render(<Page withControls={false} />);
    openDialog();
    expect(document.activeElement).toBe(screen.getByRole("dialog"));
  });

  it.each([
    ["Tab on the last control", () => screen.getByRole("button", { name: "Nested" }), false, () => screen.getByRole("button", { name: tx("close") })],
    ["Shift+Tab on the first control", () => screen.getByRole("button", { name: tx("close") }), true, () => screen.getByRole("button", { name: "Nested" })],
    ["Tab from outside the dialog", () => screen.getByRole("button", { name: "Open" }), false, () => screen.getByRole("button", { name: tx("close") })],
  ])("keeps focus inside: %s", (_case, from, shiftKey, to) => {
    render(<Page />);
    openDialog();
    from().focus();
    tab(shiftKey);
    expect(document.activeElement).toBe(to());
  });

  it("gives focus back to the opener when it closes", () => {
    render(<Page />);
    const opener = openDialog();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("lets only the topmost dialog answer Escape and Tab, then hands focus back to the one below", () => {
    render(<Page />);
    openDialog();
    const nested = screen.getByRole("button", { name: "Nested" });
    nested.focus();
    fireEvent.click(nested);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Inner OK" }));
    tab();
    expect(screen.getByRole("dialog", { name: "Inner" }).contains(document.activeElement)).toBe(true);

    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Inner" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Outer" })).toBeTruthy();
    expect(document.activeElement).toBe(nested);
  });

  it("answers Escape in a dialog opened over the settings, not in the settings", () => {
    const closeSettings = vi.fn();
    function Settings_() {
      const [confirm, setConfirm] = useState(false);
      return (
        <SettingsFrame
          title="Settings"
          items={[{ id: "general", label: "General", icon: Settings }]}
          active="general"
          onChange={() => {}}
          onClose={closeSettings}
        >
          <button type="button" onClick={() => setConfirm(true)}>
            Reset
          </button>
          {confirm ? <Modal title="Sure?" onClose={() => setConfirm(false)} /> : null}
        </SettingsFrame>
      );
    }
    render(<Settings_ />);
    const reset = screen.getByRole("button", { name: "Reset" });
    reset.focus();
    fireEvent.click(reset);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Sure?" })).toBeNull();
    expect(closeSettings).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(reset);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closeSettings).toHaveBeenCalledTimes(1);
  });
});
