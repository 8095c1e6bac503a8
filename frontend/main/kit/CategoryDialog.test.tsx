import { afterEach, describe, expect, it, vi } from "vitest";
import { getLanguage } from "../../appShell/i18n";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { CategoryDialog, type CategoryFolderPath } from "./CategoryDialog";
import { tx } from "../../appShell/__tests__/testText";

afterEach(cleanup);

function open(folderPath?: CategoryFolderPath, initialName?: string) {
  const onConfirm = vi.fn();
  render(
    <CategoryDialog
      isOpen
      title="New"
      confirmLabel="Save"
      initialName={initialName}
      folderPath={folderPath}
      onConfirm={onConfirm}
      onCancel={() => {}}
    />,
  );
  const name = () => screen.getByPlaceholderText(tx("categoryNamePlaceholder")) as HTMLInputElement;
  const save = () => screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
  const pick = async () => {
    await act(async () => {
      fireEvent.click(screen.getByTestId("folder-pick"));
    });
  };
  return { onConfirm, name, save, pick };
}

describe("CategoryDialog folder-name defaulting", () => {
  it.each([
    ["empty name takes the last segment", "", "C:\\Data\\Clients\\", "Clients"],
    ["blank name takes the last segment", "   ", "/home/ana/Projets", "Projets"],
    ["a typed name stays", "Mine", "C:\\Data\\Clients", "Mine"],
    ["a path that is only separators keeps the whole path", "", "\\\\", "\\\\"],
  ])("%s", async (_case, typed, picked, expected) => {
    const { name, pick } = open({ required: true, onPick: async () => picked });
    if (typed) fireEvent.change(name(), { target: { value: typed } });
    await pick();
    expect(name().value).toBe(expected);
  });

  it("keeps the chosen folder when the picker yields nothing", async () => {
    const answers = ["C:\\Data\\Clients", null];
    const { name, pick } = open({ onPick: async () => answers.shift() });
    await pick();
    await pick();
    expect(screen.getByText("C:\\Data\\Clients")).toBeTruthy();
    expect(name().value).toBe("Clients");
  });

  it("an initial name counts as typed", async () => {
    const { name, pick } = open({ onPick: async () => "D:\\Work\\Acme" }, "Existing");
    await pick();
    expect(name().value).toBe("Existing");
  });
});

describe("CategoryDialog confirming", () => {
  it("keeps confirm disabled until a required folder is picked, even with a name", async () => {
    const { name, save, pick, onConfirm } = open({ required: true, onPick: async () => "C:\\Data\\Clients\\" });
    fireEvent.change(name(), { target: { value: "  Clients  " } });
    expect(save().disabled).toBe(true);
    await pick();
    expect(save().disabled).toBe(false);
    fireEvent.click(save());
    expect(onConfirm).toHaveBeenCalledWith("Clients", "Folder", "#3b82f6", "C:\\Data\\Clients\\");
    expect(name().value).toBe("");
  });

  it("without a folder hands no path, takes the chosen icon and colour, and confirms on Enter", () => {
    const { name, save, onConfirm } = open();
    expect(save().disabled).toBe(true);
    fireEvent.change(name(), { target: { value: "Perso" } });
    const en = getLanguage() === "en";
    fireEvent.click(screen.getByRole("button", { name: "Important" }));
    fireEvent.click(screen.getByRole("button", { name: en ? "Green" : "Vert" }));
    expect(screen.getByRole("button", { name: en ? "Green" : "Vert" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.keyDown(name(), { key: "Enter" });
    expect(onConfirm).toHaveBeenCalledWith("Perso", "Star", "#22c55e", undefined);
  });
});
