// File operations and open commands through the real core, called from a page.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { browser, host, openWindow, pageInvoke, useHost } from "./harness";

useHost();

describe("file commands from a page", () => {
  it("creates a tree, lists it, moves without replacing, trashes and removes empty folders", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const base = path.join(host.home, "Documents");
    fs.mkdirSync(base, { recursive: true });

    const created = await pageInvoke(page, "create_folder_structure", {
      basePath: path.join(base, "Projet"),
      folders: [{ id: "1", name: "Devis", children: [{ id: "2", name: "2026", children: [] }] }],
    });
    expect(created.err).toBeUndefined();
    expect(fs.existsSync(path.join(base, "Projet", "Devis", "2026"))).toBe(true);

    fs.writeFileSync(path.join(base, "a.txt"), "A");
    fs.writeFileSync(path.join(base, "Projet", "a.txt"), "already there");
    const listed = (await pageInvoke(page, "read_directory", { path: base })).ok as { name: string; type: string }[];
    expect(listed.map((e) => [e.name, e.type]).sort()).toEqual([
      ["Projet", "directory"],
      ["a.txt", "file"],
    ]);

    // The target exists: refused, and both files keep their contents.
    const refused = await pageInvoke(page, "move_file_safe", {
      from: path.join(base, "a.txt"),
      to: path.join(base, "Projet", "a.txt"),
      root: base,
    });
    expect(refused).toEqual({ err: "exists" });
    expect(fs.readFileSync(path.join(base, "Projet", "a.txt"), "utf8")).toBe("already there");

    const moved = await pageInvoke(page, "move_file_safe", {
      from: path.join(base, "a.txt"),
      to: path.join(base, "Projet", "Devis", "a.txt"),
      root: base,
    });
    expect(moved).toEqual({ ok: path.join(base, "Projet", "Devis", "a.txt") });
    expect(fs.readFileSync(path.join(base, "Projet", "Devis", "a.txt"), "utf8")).toBe("A");

    expect(await pageInvoke(page, "remove_dir_if_empty", { path: path.join(base, "Projet", "Devis") })).toEqual({ ok: false });
    expect(await pageInvoke(page, "remove_dir_if_empty", { path: path.join(base, "Projet", "Devis", "2026") })).toEqual({ ok: true });

    expect(await pageInvoke(page, "move_to_trash", { path: path.join(base, "Projet", "a.txt") })).toEqual({ ok: null });
    expect(fs.existsSync(path.join(base, "Projet", "a.txt"))).toBe(false);
    const trash = path.join(host.home, ".local/share/Trash/files");
    expect(fs.readdirSync(trash).some((n) => fs.readFileSync(path.join(trash, n), "utf8") === "already there")).toBe(true);
  });

  it("refuses protected paths and bad arguments with the exact texts", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    expect(await pageInvoke(page, "move_to_trash", { path: "/etc/hosts" })).toEqual({ err: "forbidden_path" });
    expect(await pageInvoke(page, "move_file_safe", { from: "/tmp/x", to: "/tmp/y", root: 5 })).toEqual({
      err: "invalid args `root` for command `move_file_safe`: invalid type: integer `5`, expected a string",
    });
    expect(await pageInvoke(page, "create_folder_structure", {})).toEqual({
      err: "invalid args `basePath` for command `create_folder_structure`: command create_folder_structure missing required key basePath",
    });
    expect(await pageInvoke(page, "open_url", { url: "http://example.org" })).toEqual({ err: "invalid_url" });
    // A program is never opened, even one the user really has.
    fs.writeFileSync(path.join(host.home, "run.sh"), "#!/bin/sh\n", { mode: 0o755 });
    expect(await pageInvoke(page, "open_document", { path: path.join(host.home, "run.sh") })).toEqual({ err: "not_openable" });
  });
});
