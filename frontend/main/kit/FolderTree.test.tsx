import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { FolderTree, renameResult } from "./FolderTree";
import type { FolderNode } from "../shared/folderNode";
import { tx } from "../../appShell/__tests__/testText";

afterEach(cleanup);

const TREE: FolderNode[] = [
  { id: "a", name: "Budget", children: [{ id: "a1", name: "Revenus", children: [{ id: "a11", name: "Salaires" }] }] },
  { id: "b", name: "Maison" },
];

describe("rename result", () => {
  it.each([
    ["Budget", "Budget", null],
    ["Budget", "   ", null],
    ["Budget", "", null],
    ["Budget", "  Finances  ", "Finances"],
    ["Budget", "budget", "budget"],
  ])("%j renamed to %j gives %j", (current, typed, expected) => {
    expect(renameResult(current, typed)).toBe(expected);
  });
});

describe("FolderTree renaming", () => {
  const setup = () => {
    const onRename = vi.fn();
    const onSelect = vi.fn();
    render(<FolderTree folders={TREE} selectedId={null} onSelect={onSelect} onRename={onRename} />);
    return { onRename, onSelect };
  };
  const field = () => screen.getByDisplayValue(/.*/) as HTMLInputElement;

  it.each([
    ["its own name with Enter", "Maison", "Enter", null],
    ["spaces only with Enter", "   ", "Enter", null],
    ["a new name with Escape", "Garage", "Escape", null],
    ["a padded name with Enter", "  Garage  ", "Enter", "Garage"],
    ["a new name by leaving the field", "Garage", "blur", "Garage"],
  ])("renaming to %s", (_case, text, how, expected) => {
    const { onRename, onSelect } = setup();
    fireEvent.doubleClick(screen.getByText("Maison"));
    fireEvent.click(field());
    fireEvent.change(field(), { target: { value: text } });
    if (how === "blur") fireEvent.blur(field());
    else fireEvent.keyDown(field(), { key: how });
    // A late blur of the removed field must not commit a second time.
    expect(screen.queryByDisplayValue(/.*/)).toBeNull();
    if (expected === null) expect(onRename).not.toHaveBeenCalled();
    else expect(onRename.mock.calls).toEqual([["b", expected]]);
    expect(onSelect).not.toHaveBeenCalled();
  });

  it("starts from the pen button with the current name and offers no rename without a handler", () => {
    const { onRename } = setup();
    fireEvent.click(screen.getAllByRole("button", { name: tx("rename") })[0]);
    expect(field().value).toBe("Budget");
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(onRename).not.toHaveBeenCalled();
    cleanup();
    render(<FolderTree folders={TREE} onSelect={() => {}} />);
    expect(screen.queryAllByRole("button", { name: tx("rename") })).toHaveLength(0);
    fireEvent.doubleClick(screen.getByText("Maison"));
    expect(screen.queryByDisplayValue(/.*/)).toBeNull();
  });
});

describe("FolderTree expansion and actions", () => {
  it("opens every node with children and reopens them when a new list arrives", () => {
    const onSelect = vi.fn();
    const { rerender } = render(<FolderTree folders={TREE} onSelect={onSelect} />);
    expect(screen.getByText("Salaires")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Budget" }));
    expect(screen.queryByText("Revenus")).toBeNull();
    expect(onSelect).not.toHaveBeenCalled();
    rerender(<FolderTree folders={TREE} onSelect={onSelect} />);
    expect(screen.queryByText("Revenus")).toBeNull();
    rerender(<FolderTree folders={[...TREE]} onSelect={onSelect} />);
    expect(screen.getByText("Salaires")).toBeTruthy();
  });

  it("selects a row on click and deletes without selecting", () => {
    const onSelect = vi.fn();
    const onDelete = vi.fn();
    render(<FolderTree folders={TREE} selectedId="b" onSelect={onSelect} onDelete={onDelete} />);
    fireEvent.click(screen.getByText("Salaires"));
    expect(onSelect).toHaveBeenCalledWith("a11");
    const deletes = screen.getAllByRole("button", { name: tx("delete") });
    fireEvent.click(deletes[deletes.length - 1]);
    expect(onDelete).toHaveBeenCalledWith("b");
    expect(onSelect).toHaveBeenCalledTimes(1);
    expect(screen.getAllByRole("treeitem").find((n) => n.getAttribute("aria-selected") === "true")?.textContent).toContain("Maison");
  });
});

describe("FolderTree from the keyboard", () => {
  const row = (name: string) => screen.getByRole("treeitem", { name });
  const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });

  it("selects the focused row with Enter or Space, not a row around it", () => {
    const onSelect = vi.fn();
    render(<FolderTree folders={TREE} onSelect={onSelect} />);
    row("Revenus").focus();
    press("Enter");
    press(" ");
    expect(onSelect.mock.calls).toEqual([["a1"], ["a1"]]);
  });

  it.each([
    ["Budget", ["ArrowDown", "ArrowDown"], "Salaires"],
    ["Salaires", ["ArrowDown"], "Maison"],
    ["Maison", ["ArrowUp"], "Salaires"],
    ["Maison", ["Home"], "Budget"],
    ["Budget", ["End"], "Maison"],
    ["Salaires", ["ArrowLeft"], "Revenus"],
    ["Budget", ["ArrowRight"], "Revenus"],
    ["Budget", ["ArrowLeft", "ArrowDown"], "Maison"],
    ["Budget", ["ArrowLeft", "ArrowRight", "ArrowRight"], "Revenus"],
  ])("from %s, %j lands on %s", (start, keys, end) => {
    render(<FolderTree folders={TREE} onSelect={() => {}} />);
    row(start).focus();
    for (const key of keys) press(key);
    expect(document.activeElement).toBe(row(end));
  });

  it("closes and opens a node with the arrows", () => {
    render(<FolderTree folders={TREE} onSelect={() => {}} />);
    row("Budget").focus();
    press("ArrowLeft");
    expect(row("Budget").getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByText("Revenus")).toBeNull();
    press("ArrowRight");
    expect(row("Budget").getAttribute("aria-expanded")).toBe("true");
  });

  it("renames with F2, and Escape in the field ends only the rename", () => {
    const onRename = vi.fn();
    const outer = vi.fn();
    window.addEventListener("keydown", outer);
    try {
      render(<FolderTree folders={TREE} onSelect={() => {}} onRename={onRename} />);
      row("Maison").focus();
      press("F2");
      const input = screen.getByDisplayValue("Maison");
      fireEvent.keyDown(input, { key: "Escape" });
      expect(screen.queryByDisplayValue("Maison")).toBeNull();
      expect(outer.mock.calls.at(-1)?.[0].defaultPrevented).toBe(true);
    } finally {
      window.removeEventListener("keydown", outer);
    }
    expect(onRename).not.toHaveBeenCalled();
  });
});
