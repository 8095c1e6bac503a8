// The page's folder and template changes and what they write.
import { beforeEach, describe, expect, it } from "vitest";
import * as ops from "../folderOps";
import { firstTidyState, TIDY_KEYS, type TidyFoldersState } from "../stores";
import type { TidyTemplate } from "../types";

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");
const ok = (r: ops.OpResult): TidyFoldersState => {
  if (ops.isRefused(r)) throw new Error("refused");
  return r;
};
const template = (id: string): TidyTemplate => ({ id, name: id, masterFolder: null, rules: [], isDefault: false, isRecommended: false });

beforeEach(() => localStorage.clear());

describe("folders", () => {
  it("a new folder comes last, built-in folders first, and is selected with its starter template", () => {
    localStorage.setItem(TIDY_KEYS.userFolders, JSON.stringify([{ id: "a", name: "A", path: "/a", icon: "Folder", presets: [] }]));
    localStorage.setItem(TIDY_KEYS.sidebarOrder, JSON.stringify(["a", "documents"]));
    const s = ok(ops.createFolder(firstTidyState(), { name: "New", icon: "Folder", color: "#3b82f6", path: "/n" }, "n", 5));
    expect(stored(TIDY_KEYS.sidebarOrder)).toEqual(["downloads", "desktop", "documents", "a", "n"]);
    expect([s.selectedFolderId, s.selectedTemplateId]).toEqual(["n", "n-classique"]);
    expect(stored(TIDY_KEYS.templates).n[0].starter).toBe(true);
    expect(stored(TIDY_KEYS.userFolders).map((f: { id: string; presets: unknown[] }) => [f.id, f.presets])).toEqual([["a", []], ["n", []]]);
    expect(localStorage.getItem(TIDY_KEYS.selected)).toBe("n");
  });

  it("deleting a built-in folder remembers it; deleting a user folder drops its templates", () => {
    let s = ok(ops.createFolder(firstTidyState(), { name: "U", icon: "Folder", color: "", path: "/u" }, "u", 1));
    s = ok(ops.deleteFolder(s, "desktop"));
    s = ok(ops.deleteFolder(s, "u"));
    expect(stored(TIDY_KEYS.deletedBuiltins)).toEqual(["desktop"]);
    expect(Object.keys(stored(TIDY_KEYS.templates))).toEqual([]);
    expect(s.folders.map((f) => f.id)).toEqual(["downloads", "documents"]);
    expect(s.selectedFolderId).toBe("downloads");
    expect(firstTidyState().folders.map((f) => f.id)).toEqual(["downloads", "documents"]);
  });
});

describe("templates", () => {
  it("deleting the last template of a user folder gives back its starter template", () => {
    let s = ok(ops.createFolder(firstTidyState(), { name: "U", icon: "Folder", color: "", path: "/u" }, "u", 1));
    s = ok(ops.addTemplate(s, template("mine"), 7));
    s = ok(ops.deleteTemplate(s, "u-classique"));
    s = ok(ops.deleteTemplate(s, "mine"));
    expect(s.folders.find((f) => f.id === "u")!.presets.map((t) => t.id)).toEqual(["u-classique"]);
    expect(stored(TIDY_KEYS.templates).u.map((t: TidyTemplate) => t.id)).toEqual(["u-classique"]);
    expect(s.selectedTemplateId).toBe("u-classique");
  });

  it("built-in templates cannot be deleted; an edit keeps the creation time", () => {
    let s = firstTidyState();
    expect(ops.deleteTemplate(s, "dl-classique")).toBe(s);
    s = ok(ops.addTemplate(s, template("mine"), 7));
    s = ok(ops.updateTemplate(s, { ...template("mine"), name: "renamed" }, 99));
    expect(stored(TIDY_KEYS.templates).downloads).toMatchObject([{ id: "mine", name: "renamed", createdAt: 7, categoryId: "downloads" }]);
  });
});

describe("unreadable stores", () => {
  it("a malformed user-folder list refuses every write of the user's folders and templates", () => {
    const text = '{"not":"a list"}';
    localStorage.setItem(TIDY_KEYS.userFolders, text);
    localStorage.setItem(TIDY_KEYS.templates, '{"x":[1]}');
    const s = firstTidyState();
    const attempts = [
      ops.createFolder(s, { name: "N", icon: "Folder", color: "", path: "/n" }, "n", 1),
      ops.addTemplate(s, template("t"), 1),
    ];
    expect(attempts.every(ops.isRefused)).toBe(true);
    expect(localStorage.getItem(TIDY_KEYS.userFolders)).toBe(text);
    expect(localStorage.getItem(TIDY_KEYS.templates)).toBe('{"x":[1]}');
  });
});
