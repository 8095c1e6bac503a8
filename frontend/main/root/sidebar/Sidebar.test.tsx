import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { Sidebar, type SidebarProps } from "./Sidebar";
import { filterSidebarItems, reorderAfterDrop, sidebarDisplayOrder, type SidebarEntry } from "./sidebarOrder";

afterEach(cleanup);

const item = (id: string, isCustom: boolean, name = id): SidebarEntry => ({
  id,
  name,
  icon: "Folder",
  isCustom,
  isDeletable: isCustom,
});

const A = item("A", false);
const B = item("B", false);
const C = item("C", true);
const D = item("D", true);

describe("sidebar display order", () => {
  it.each([
    ["no saved order", [A, B, C, D], [], ["A", "B", "C", "D"]],
    ["custom id, unknown id and built-in id saved", [A, B, C, D], ["C", "zz", "B"], ["B", "A", "C", "D"]],
    ["repeated ids count once", [A, B, C, D], ["D", "D", "C", "D"], ["A", "B", "D", "C"]],
    ["custom items given first still follow built-in ones", [C, A, D, B], [], ["A", "B", "C", "D"]],
    ["full saved order", [A, B, C, D], ["B", "A", "D", "C"], ["B", "A", "D", "C"]],
    ["empty list", [], ["A"], []],
  ])("%s", (_case, items, saved, expected) => {
    expect(sidebarDisplayOrder(items, saved).map((i) => i.id)).toEqual(expected);
  });
});

describe("sidebar drops", () => {
  const ordered = [A, B, C, D];
  it.each([
    ["built-in onto built-in", "B", "A", ["B", "A", "C", "D"]],
    ["custom onto custom", "C", "D", ["A", "B", "D", "C"]],
    ["custom onto built-in is refused", "C", "A", null],
    ["built-in onto custom is refused", "A", "D", null],
    ["onto itself", "A", "A", null],
    ["outside the list", "A", null, null],
    ["unknown target", "A", "Z", null],
  ])("%s", (_case, active, over, expected) => {
    expect(reorderAfterDrop(ordered, active, over)).toEqual(expected);
  });

  it("moves within the whole order, not only the shown rows", () => {
    const order = [A, B, C, item("E", true), D];
    expect(reorderAfterDrop(order, "D", "C")).toEqual(["A", "B", "D", "C", "E"]);
  });
});

describe("sidebar search", () => {
  const names = ["Clients", "Factures", "Photos"].map((n) => item(n, true));
  it.each([
    ["", ["Clients", "Factures", "Photos"]],
    ["   ", ["Clients", "Factures", "Photos"]],
    ["  FACT ", ["Factures"]],
    ["o", ["Photos"]],
    ["zzz", []],
  ])("query %j shows %j", (query, expected) => {
    expect(filterSidebarItems(names, query, (i) => i.name).map((i) => i.id)).toEqual(expected);
  });
});

function renderSidebar(items: SidebarEntry[], props: Partial<SidebarProps> = {}) {
  const handlers = {
    onSelectCategory: vi.fn(),
    onEditCategory: vi.fn(),
    onDeleteCategory: vi.fn(),
    onCreateCategory: vi.fn(),
    onReorderSidebarOrder: vi.fn(),
    onStartAIMode: vi.fn(),
    onOpenSettings: vi.fn(),
  };
  render(
    <Sidebar categories={items} sidebarOrder={[]} activeCategory={null} t={(k) => k} {...handlers} {...props} />,
  );
  return handlers;
}

const rows = () => [...document.querySelectorAll<HTMLElement>("[data-sidebar-item='true']")];
const many = (n: number) => Array.from({ length: n }, (_, i) => item(`c${i}`, true, `Item ${i}`));

describe("Sidebar component", () => {
  it.each([
    [6, false],
    [7, true],
  ])("with %i items shows the search field: %s", (n, shown) => {
    renderSidebar(many(n));
    expect(screen.queryByRole("searchbox") !== null).toBe(shown);
  });

  it("fixes every row while a query is typed and frees them once it is cleared", () => {
    renderSidebar(many(7));
    const dragState = () => rows().map((r) => within(r).getAllByRole("button")[0].getAttribute("aria-disabled"));
    expect(dragState().every((s) => s === "false")).toBe(true);
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "item 1" } });
    expect(rows()).toHaveLength(1);
    expect(dragState()).toEqual(["true"]);
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "nothing" } });
    expect(screen.getByText("sidebarNoResult")).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "" } });
    expect(dragState().every((s) => s === "false")).toBe(true);
  });

  it("shows built-in categories by their dictionary name and searches that name", () => {
    const items = [item("personnel", false, "Personnel"), ...many(6)];
    renderSidebar(items, { t: (k) => (k === "personal" ? "Personal" : k) });
    expect(screen.getByText("Personal")).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "person" } });
    expect(rows().map((r) => r.dataset.itemId)).toEqual(["personnel"]);
  });

  it("selects on click, edits on double click, and marks the active row only without an active page", () => {
    const h = renderSidebar([A, C], { activeCategory: "A" });
    const rowA = within(rows()[0]).getAllByRole("button")[0];
    expect(rowA.getAttribute("aria-current")).toBe("true");
    fireEvent.click(rowA);
    fireEvent.doubleClick(rowA);
    expect(h.onSelectCategory).toHaveBeenCalledWith("A");
    expect(h.onEditCategory).toHaveBeenCalledWith("A");
    cleanup();
    renderSidebar([A, C], { activeCategory: "A", activePage: "settings" });
    expect(within(rows()[0]).getAllByRole("button")[0].getAttribute("aria-current")).toBeNull();
  });

  it("offers delete on hover of a deletable row without selecting it", () => {
    const h = renderSidebar([A, C], { variant: "ranger" });
    fireEvent.mouseEnter(rows()[0]);
    expect(within(rows()[0]).queryByRole("button", { name: "deleteFolderTitle" })).toBeNull();
    fireEvent.mouseEnter(rows()[1]);
    fireEvent.click(within(rows()[1]).getByRole("button", { name: "deleteFolderTitle" }));
    expect(h.onDeleteCategory).toHaveBeenCalledWith("C");
    expect(h.onSelectCategory).not.toHaveBeenCalled();
  });

  it("shows a row's delete button to the keyboard: on focus of the row, kept while it has focus itself", () => {
    const h = renderSidebar([A, C], { variant: "ranger" });
    const deleteButton = () => within(rows()[1]).queryByRole("button", { name: "deleteFolderTitle" });
    const rowButton = within(rows()[1]).getAllByRole("button")[0];
    fireEvent.focus(rowButton);
    expect(deleteButton()).not.toBeNull();
    fireEvent.blur(rowButton, { relatedTarget: deleteButton() });
    fireEvent.focus(deleteButton()!);
    expect(deleteButton()).not.toBeNull();
    fireEvent.click(deleteButton()!);
    expect(h.onDeleteCategory).toHaveBeenCalledWith("C");
    fireEvent.blur(deleteButton()!, { relatedTarget: document.body });
    expect(deleteButton()).toBeNull();
  });

  it("closes the context menu on Escape with the focus back on the row", () => {
    const h = renderSidebar([A, C]);
    const rowButton = within(rows()[1]).getAllByRole("button")[0];
    rowButton.focus();
    fireEvent.contextMenu(rows()[1], { clientX: 1, clientY: 1 });
    expect(document.activeElement).toBe(screen.getByRole("menuitem", { name: "edit" }));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(rowButton);
    expect(h.onEditCategory).not.toHaveBeenCalled();
  });

  it("opens the context menu at the pointer and closes it on an outside press or when the window loses focus", () => {
    const h = renderSidebar([A, C]);
    fireEvent.contextMenu(rows()[1], { clientX: 40, clientY: 90 });
    const menu = screen.getByRole("menu");
    expect([menu.style.left, menu.style.top]).toEqual(["40px", "90px"]);
    fireEvent.mouseDown(menu);
    expect(screen.queryByRole("menu")).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.contextMenu(rows()[1], { clientX: 1, clientY: 1 });
    fireEvent.blur(window);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(h.onEditCategory).not.toHaveBeenCalled();

    fireEvent.contextMenu(rows()[1], { clientX: 1, clientY: 1 });
    fireEvent.click(screen.getByRole("menuitem", { name: "edit" }));
    expect(h.onEditCategory).toHaveBeenCalledWith("C");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    ["ranger", "sidebarAddFolder", "aiTooltipRanger"],
    ["structurer", "sidebarAddCategory", "aiTooltipStructurer"],
  ] as const)("%s variant wires the add, AI and settings buttons", (variant, add, ai) => {
    const h = renderSidebar([A], { variant });
    fireEvent.click(screen.getByRole("button", { name: add }));
    fireEvent.click(screen.getByTitle(ai));
    fireEvent.click(screen.getByRole("button", { name: "settings" }));
    expect([h.onCreateCategory, h.onStartAIMode, h.onOpenSettings].map((f) => f.mock.calls.length)).toEqual([1, 1, 1]);
  });
});
