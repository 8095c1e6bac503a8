import { describe, expect, it } from "vitest";
import type { FolderNode } from "../shared/folderNode";
import { addRootFolder, addSubfolder, deleteFolder, findFolder, renameFolder } from "./treeOps";

const tree: FolderNode[] = [
  { id: "a", name: "New folder 1", children: [{ id: "a1", name: "Sub" }] },
  { id: "b", name: "New folder 4" },
  { id: "c", name: "C" },
];

describe("tree edits", () => {
  it("numbers a new root folder after the count, even beside a folder of that name", () => {
    expect(addRootFolder(tree, "en").at(-1)!.name).toBe("New folder 4");
    expect(addRootFolder([], "fr")[0].name).toBe("Nouveau dossier 1");
  });

  it("adds a sub-folder to the selection at any depth, and nothing once its parent is gone", () => {
    const deeper = addSubfolder(tree, "a1", "fr");
    expect(findFolder(deeper, "a1")!.children!.map((c) => c.name)).toEqual(["Sous-dossier 1"]);
    expect(addSubfolder(tree, "a", "en")[0].children!.map((c) => c.name)).toEqual(["Sub", "Subfolder 2"]);
    const parentGone = deleteFolder(tree, "a");
    expect(addSubfolder(parentGone, "a1", "en")).toEqual(parentGone);
    expect(addSubfolder(tree, null, "en")).toEqual(tree);
  });

  it.each([
    ["a/b", "a b"],
    ["  con ", "con_"],
    ["<>", "Sub"],
    ["", "Sub"],
  ])("renaming to %j gives %j", (typed, expected) => {
    expect(findFolder(renameFolder(tree, "a1", typed), "a1")!.name).toBe(expected);
  });

  it("deletes a folder with its sub-folders and drops an emptied children list", () => {
    const after = deleteFolder(tree, "a1");
    expect(after[0]).toEqual({ id: "a", name: "New folder 1" });
    expect(deleteFolder(tree, "a").map((n) => n.id)).toEqual(["b", "c"]);
  });
});
