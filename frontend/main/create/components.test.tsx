import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { translate } from "../../appShell/i18n";
import type { FolderNode } from "../shared/folderNode";
import type { CreateTemplate } from "./model";
import { FolderTreeEditor, type FolderTreeEditorProps } from "./FolderTreeEditor";
import { NameDialog } from "./NameDialog";
import { TemplateGrid, type TemplateGridProps } from "./TemplateGrid";
import * as tree from "./treeOps";

const drag = vi.hoisted(() => ({ handler: null as null | ((e: unknown) => void) }));
vi.mock("../../appShell/services/window", () => ({
  getCurrentWindow: () => ({
    onDragDropEvent: async (h: (e: unknown) => void) => {
      drag.handler = h;
      return () => (drag.handler = null);
    },
  }),
}));

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
afterEach(() => {
  cleanup();
  drag.handler = null;
});

const template = (id: string, name: string): CreateTemplate => ({
  id,
  name,
  folders: [{ id: `${id}-a`, name: "Compta", children: [{ id: `${id}-b`, name: "2026" }] }],
  categoryId: "office",
  createdAt: new Date(0),
});

function renderGrid(overrides: Partial<TemplateGridProps> = {}) {
  const props: TemplateGridProps = {
    presets: [template("office-preset-0", "Changed by me"), template("mine", "Mine"), template("office-preset-1", "Entreprise")],
    selectedPresetId: "office-preset-0",
    language: "en",
    t,
    onSelectPreset: vi.fn(),
    onEditPreset: vi.fn(),
    onDeletePreset: vi.fn(),
    onUsePreset: vi.fn(),
    onReorderPresets: vi.fn(),
    onNewStructure: vi.fn(),
    ...overrides,
  };
  render(<TemplateGrid {...props} />);
  return props;
}

const card = (name: string) => screen.getByText(name).closest("[data-selected]") as HTMLElement;

describe("template grid", () => {
  it("keeps the mark and the badge of a changed shipped template, and previews it translated", () => {
    renderGrid();
    const changed = card("Changed by me");
    expect(changed.querySelector(`[aria-label="${t("predefinedPreset")}"]`)).not.toBeNull();
    expect(changed.textContent).toContain(t("welcomeRecommended"));
    expect(card("Mine").querySelector(`[aria-label="${t("customPreset")}"]`)).not.toBeNull();
    expect(screen.getByText("Accounting")).toBeTruthy();
  });

  it("a press moved less than 6 px selects the card; the selected one does nothing", () => {
    const props = renderGrid();
    const mine = card("Mine");
    fireEvent.pointerDown(mine, { clientX: 10, clientY: 10, isPrimary: true, button: 0 });
    fireEvent.pointerMove(document, { clientX: 14, clientY: 12 });
    fireEvent.pointerUp(document, { clientX: 14, clientY: 12 });
    fireEvent.click(mine);
    expect(props.onSelectPreset).toHaveBeenCalledWith("mine");
    expect(props.onUsePreset).toHaveBeenCalledWith(expect.objectContaining({ id: "mine" }));
    expect(props.onReorderPresets).not.toHaveBeenCalled();
    fireEvent.click(card("Changed by me"));
    expect(props.onSelectPreset).toHaveBeenCalledTimes(1);
  });

  it("the card's buttons do not reach the card", () => {
    const props = renderGrid();
    fireEvent.click(screen.getAllByRole("button", { name: t("editPreset") })[1]);
    fireEvent.click(screen.getAllByRole("button", { name: t("deletePreset") })[2]);
    expect(props.onEditPreset).toHaveBeenCalledWith(expect.objectContaining({ id: "mine" }));
    expect(props.onDeletePreset).toHaveBeenCalledWith(expect.objectContaining({ id: "office-preset-1" }));
    expect(props.onSelectPreset).not.toHaveBeenCalled();
  });
});

describe("name dialog", () => {
  it("keeps Create off for blanks and gives the trimmed name on Enter", () => {
    const onConfirm = vi.fn();
    render(<NameDialog isOpen title="Name" confirmLabel="Create" onConfirm={onConfirm} onCancel={vi.fn()} />);
    const input = screen.getByRole("textbox");
    fireEvent.change(input, { target: { value: "   " } });
    expect((screen.getByRole("button", { name: "Create" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onConfirm).not.toHaveBeenCalled();
    fireEvent.change(input, { target: { value: "  Mon modèle " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onConfirm).toHaveBeenCalledWith("Mon modèle");
  });
});

function renderEditor(overrides: Partial<FolderTreeEditorProps> = {}) {
  const props: FolderTreeEditorProps = {
    folders: [],
    selectedFolderId: null,
    editingPresetName: "",
    t,
    onAddRoot: vi.fn(),
    onAddSubfolder: vi.fn(),
    onSelectFolder: vi.fn(),
    onRenameFolder: vi.fn(),
    onDeleteFolder: vi.fn(),
    onReset: vi.fn(),
    onSave: vi.fn(),
    onImportPath: vi.fn(),
    ...overrides,
  };
  render(<FolderTreeEditor {...props} />);
  return props;
}

describe("structure editor drops", () => {
  it("follows the window's drag events and imports the first dropped path", async () => {
    const props = renderEditor();
    await act(async () => undefined);
    const box = screen.getByTestId("structure-box");
    act(() => drag.handler!({ type: "enter", paths: ["/a", "/b"], position: { x: 0, y: 0 } }));
    expect(box.dataset.dragging).toBe("true");
    expect(screen.getByText(t("dragRelease"))).toBeTruthy();
    act(() => drag.handler!({ type: "leave" }));
    expect(box.dataset.dragging).toBe("false");
    act(() => drag.handler!({ type: "drop", paths: ["/a", "/b"], position: { x: 0, y: 0 } }));
    expect(props.onImportPath).toHaveBeenCalledWith("/a");
    act(() => drag.handler!({ type: "drop", paths: [], position: { x: 0, y: 0 } }));
    expect(props.onImportPath).toHaveBeenCalledTimes(1);
  });

  it("counts the box's own enters and leaves, and its drop of a file without a path imports nothing", () => {
    const props = renderEditor();
    const box = screen.getByTestId("structure-box");
    fireEvent.dragEnter(box);
    fireEvent.dragEnter(box.firstElementChild!);
    fireEvent.dragLeave(box.firstElementChild!);
    expect(box.dataset.dragging).toBe("true");
    fireEvent.dragLeave(box);
    expect(box.dataset.dragging).toBe("false");
    fireEvent.drop(box, { dataTransfer: { files: [new File(["x"], "x.txt")] } });
    expect(props.onImportPath).not.toHaveBeenCalled();
  });

  it("while the grid shows nobody listens to window drops", async () => {
    renderGrid();
    await act(async () => undefined);
    expect(drag.handler).toBeNull();
  });

  it("without import offered the editor neither listens nor hints", async () => {
    renderEditor({ onImportPath: undefined });
    await act(async () => undefined);
    expect(drag.handler).toBeNull();
    expect(screen.queryByText(t("dragHint"))).toBeNull();
  });
});

// The editor over the real tree edits, as the page holds them.
function EditorWithState() {
  const [folders, setFolders] = useState<FolderNode[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  return (
    <FolderTreeEditor
      folders={folders}
      selectedFolderId={selected}
      editingPresetName=""
      t={t}
      onAddRoot={() => setFolders((f) => tree.addRootFolder(f, "fr"))}
      onAddSubfolder={() => setFolders((f) => tree.addSubfolder(f, selected, "fr"))}
      onSelectFolder={setSelected}
      onRenameFolder={(id, name) => setFolders((f) => tree.renameFolder(f, id, name))}
      onDeleteFolder={vi.fn()}
      onReset={vi.fn()}
      onSave={vi.fn()}
    />
  );
}

describe("structure editor additions", () => {
  it("a new root or subfolder opens in rename mode with its name selected, so typing names it", () => {
    render(<EditorWithState />);
    fireEvent.click(screen.getByRole("button", { name: t("rootFolder") }));
    let field = screen.getByRole("textbox");
    expect(document.activeElement).toBe(field);
    expect([(field as HTMLInputElement).selectionStart, (field as HTMLInputElement).selectionEnd]).toEqual([0, "Nouveau dossier 1".length]);
    fireEvent.change(field, { target: { value: "Clients" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByRole("treeitem", { name: "Clients" })).toBeTruthy();

    fireEvent.click(screen.getByText("Clients"));
    fireEvent.click(screen.getByRole("button", { name: t("subfolder") }));
    field = screen.getByRole("textbox");
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "Devis" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByRole("treeitem", { name: "Devis" })).toBeTruthy();
    expect(screen.queryByRole("textbox")).toBeNull();
  });
});
