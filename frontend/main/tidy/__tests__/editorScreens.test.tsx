// The template editor, the reading-consent dialog and the history panel in a page, with the
// window's drag events and the file services faked.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { changeLanguage, translate } from "../../../appShell/i18n";

const fake = vi.hoisted(() => ({
  drag: null as null | ((e: unknown) => void),
  tree: new Map<string, { name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }[]>(),
  statDir: true,
}));
vi.mock("../../../appShell/services/window", () => ({
  getCurrentWindow: () => ({
    onDragDropEvent: async (handler: (e: unknown) => void) => {
      fake.drag = handler;
      return () => (fake.drag = null);
    },
  }),
}));
vi.mock("../../../appShell/services/fs", async (original) => ({
  ...(await original<object>()),
  stat: async () => ({ isDirectory: fake.statDir, isFile: !fake.statDir }),
  readDir: async (p: string) => fake.tree.get(p) ?? [],
}));
vi.mock("../../../appShell/services/dialog", () => ({ open: async () => null }));

import { ContentReadingConsentDialog } from "../ContentReadingConsentDialog";
import { HistoryPanel } from "../HistoryPanel";
import { TidyHistory } from "../historyRows";
import type { TidyHistoryEntry } from "../types";
import { TemplateEditor } from "../TemplateEditor";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
const dir = (name: string) => ({ name, isDirectory: true, isFile: false, isSymlink: false });
const file = (name: string) => ({ name, isDirectory: false, isFile: true, isSymlink: false });

beforeEach(() => changeLanguage("en"));
afterEach(() => {
  cleanup();
  fake.tree.clear();
  fake.statDir = true;
});

const editor = (onSave = vi.fn()) => {
  render(<TemplateEditor mode="create" currentLanguage="en" onSave={onSave} onCancel={() => undefined} />);
  return onSave;
};
const tick = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe("template editor", () => {
  it("expands one rule at a time; the type list marks the catch-all taken", async () => {
    render(
      <TemplateEditor
        mode="edit"
        currentLanguage="en"
        initialPreset={{ id: "x", name: "X", masterFolder: null, isDefault: false, isRecommended: false, rules: [
          { id: "a", folderName: "Pics", extensionPreset: "images", extensions: ["jpg"], dateMode: "" },
          { id: "o", folderName: "Others", extensionPreset: "custom", extensions: [], dateMode: "", isOthers: true },
        ] }}
        onSave={() => undefined}
        onCancel={() => undefined}
      />,
    );
    const headers = () => [...document.querySelectorAll("[data-rule-id] > [role='button']")];
    expect(headers().map((h) => h.getAttribute("aria-expanded"))).toEqual(["true", "false"]);
    expect(screen.getByRole("option", { name: t("rgTypeOthersTaken") })).toHaveProperty("disabled", true);
    fireEvent.click(headers()[1]);
    expect(headers().map((h) => h.getAttribute("aria-expanded"))).toEqual(["false", "true"]);
    fireEvent.keyDown(headers()[1], { key: "Enter" });
    expect(headers().map((h) => h.getAttribute("aria-expanded"))).toEqual(["false", "false"]);
  });

  it("says why it cannot create the template: no destination folder, then no name", () => {
    editor();
    const create = () => screen.getByRole("button", { name: t("rgCreateTemplate") });
    const status = () => screen.getAllByRole("status").find((s) => s.closest("[role='dialog']"))!.textContent;
    fireEvent.change(screen.getByPlaceholderText(t("rgTemplateNamePh")), { target: { value: "Lecture" } });
    expect([create().hasAttribute("disabled"), status()]).toEqual([true, t("rgNeedDestination")]);
    fireEvent.click(screen.getByRole("button", { name: t("rgAddFolder") }));
    fireEvent.change(screen.getByPlaceholderText(t("rgTemplateNamePh")), { target: { value: " " } });
    expect([create().hasAttribute("disabled"), status()]).toEqual([true, t("rgChooseType")]);
  });

  it("chips: typed formats are added once and removed by their button", () => {
    editor();
    fireEvent.click(screen.getByRole("button", { name: t("rgAddFolder") }));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "custom" } });
    const field = screen.getByPlaceholderText(t("rgAddExt"));
    for (const typed of [".RAW", "raw", " heif "]) {
      fireEvent.change(field, { target: { value: typed } });
      fireEvent.keyDown(field, { key: "Enter" });
    }
    expect([...document.querySelectorAll("[data-rule-id] span.rounded-full")].map((c) => c.textContent)).toEqual([".raw", ".heif"]);
    fireEvent.click(screen.getByRole("button", { name: `${t("rgRemoveExt")} .raw` }));
    expect(screen.queryByText(".raw")).toBeNull();
  });

  it("drop states follow the pointer, and a drop on the zone imports", async () => {
    fake.tree.set("/in", [dir("01 - Photos"), dir("Factures")]);
    fake.tree.set("/in/01 - Photos", [file("a.jpg")]);
    fake.tree.set("/in/Factures", [file("f.pdf")]);
    editor();
    await tick();
    const zone = screen.getByTestId("drop-zone");
    zone.getBoundingClientRect = () => ({ left: 0, top: 0, right: 100, bottom: 100, width: 100, height: 100, x: 0, y: 0, toJSON: () => ({}) });
    window.devicePixelRatio = 2;
    act(() => fake.drag!({ type: "enter", paths: ["/in"], position: { x: 150, y: 150 } }));
    expect(zone.dataset.drop).toBe("zone");
    act(() => fake.drag!({ type: "over", position: { x: 300, y: 150 } }));
    expect(zone.dataset.drop).toBe("window");
    act(() => fake.drag!({ type: "leave" }));
    expect(zone.dataset.drop).toBe("none");
    act(() => fake.drag!({ type: "drop", paths: ["/in"], position: { x: 300, y: 10 } }));
    await tick();
    expect(screen.queryByTestId("import-status")).toBeNull();
    act(() => fake.drag!({ type: "drop", paths: ["/in"], position: { x: 20, y: 20 } }));
    await tick();
    expect(screen.getByTestId("import-status").textContent).toBe("2 folders taken from “in”. Check the file type of each one.");
    expect((screen.getByPlaceholderText(t("rgTemplateNamePh")) as HTMLInputElement).value).toBe("in");
  });

  it.each([
    ["a file instead of a folder", false, [], "Drop a folder, not a file."],
    ["a folder without sub-folders", true, [file("x.txt")], "This folder has no subfolders to reuse."],
  ])("import status: %s", async (_label, isDir, entries, text) => {
    fake.statDir = isDir;
    fake.tree.set("/in", entries);
    editor();
    await tick();
    screen.getByTestId("drop-zone").getBoundingClientRect = () => ({ left: 0, top: 0, right: 9999, bottom: 9999, width: 1, height: 1, x: 0, y: 0, toJSON: () => ({}) });
    act(() => fake.drag!({ type: "drop", paths: ["/in"], position: { x: 1, y: 1 } }));
    await tick();
    expect(screen.getByTestId("import-status").textContent).toBe(text);
  });

  it("removes its drag listener when it closes", async () => {
    const { unmount } = render(<TemplateEditor mode="create" currentLanguage="en" onSave={() => undefined} onCancel={() => undefined} />);
    await tick();
    expect(fake.drag).not.toBeNull();
    unmount();
    expect(fake.drag).toBeNull();
  });
});

describe("reading consent", () => {
  it.each([
    [t("ccKeep"), "keep"],
    [t("ccDisable"), "disable"],
    [t("close"), "cancel"],
  ])("%s answers %s", (button, answer) => {
    const answers: string[] = [];
    render(<ContentReadingConsentDialog isOpen t={t} onKeep={() => answers.push("keep")} onDisable={() => answers.push("disable")} onCancel={() => answers.push("cancel")} />);
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(answers).toEqual([answer]);
  });
});

describe("history panel", () => {
  it("starts closed, opens with its rows and scrolls into view", () => {
    const scroll = vi.fn();
    Element.prototype.scrollIntoView = scroll;
    render(
      <HistoryPanel count={3}>
        <p>row</p>
      </HistoryPanel>,
    );
    const header = screen.getByRole("button", { name: "Action history (3)" });
    expect(screen.queryByText("row")).toBeNull();
    fireEvent.click(header);
    expect(screen.getByText("row")).toBeTruthy();
    expect(scroll).toHaveBeenCalledWith({ block: "nearest", behavior: "smooth" });
  });

  it.each([
    [3, 3],
    [20, 20],
    [25, 20],
  ])("with %i entries, the header counts the %i rows shown, newest first", (stored, shown) => {
    Element.prototype.scrollIntoView = vi.fn();
    const entries: TidyHistoryEntry[] = Array.from({ length: stored }, (_, i) => ({
      id: `h${i}`,
      timestamp: new Date(2025, 0, 1),
      categoryName: "Downloads",
      presetName: `Run ${i}`,
      filesCount: 1,
      files: [],
      canUndo: false,
    }));
    render(<TidyHistory entries={entries} busy={false} language="en" t={t} onUndo={vi.fn()} />);
    fireEvent.click(screen.getByRole("button", { name: `Action history (${shown})` }));
    const rows = screen.getAllByRole("listitem");
    expect(rows).toHaveLength(shown);
    expect(rows[0].textContent).toContain("Run 0");
  });

  // A row offers "Undo this" only when it has something to undo, and says how many files a run
  // could not sort and why.
  it.each([
    { name: "a run with files", over: { files: [{ source: "/dl/a.pdf", destination: "/dl/Docs/a.pdf", fileName: "a.pdf" }] }, undo: true, line: "1 file(s)" },
    { name: "an interrupted run that moved nothing", over: { filesCount: 0, interrupted: true }, undo: false, line: "0 file(s) • 10:00 AM • interrupted" },
    {
      name: "a run whose moves failed",
      over: { filesCount: 0, canUndo: false, failed: { count: 3, error: "copy_failed:No space left on device (os error 28)" } },
      undo: false,
      line: "3 files not organized (disk full)",
    },
  ])("$name", ({ over, undo, line }) => {
    Element.prototype.scrollIntoView = vi.fn();
    const entry: TidyHistoryEntry = { id: "h", timestamp: new Date(), categoryName: "Downloads", presetName: "Run", filesCount: 1, files: [], canUndo: true, ...over };
    entry.timestamp.setHours(10, 0, 0, 0);
    const onUndo = vi.fn();
    render(<TidyHistory entries={[entry]} busy={false} language="en" t={t} onUndo={onUndo} />);
    fireEvent.click(screen.getByRole("button", { name: "Action history (1)" }));
    expect(screen.getByRole("listitem").textContent).toContain(line);
    expect(screen.queryByRole("button", { name: /Undo this/ }) !== null).toBe(undo);
    expect(screen.queryByText("Can't be undone") !== null).toBe(!undo);
  });
});
