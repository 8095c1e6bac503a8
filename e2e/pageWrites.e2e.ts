// A hostile page's routes to running its own program, through the real core: each is refused,
// and the script it brought never runs.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { BUILD_DIR, browser, host, openWindow, pageInvoke, useHost } from "./harness";

useHost();

describe("what a page may change", () => {
  it("refuses every route to a program the page wrote", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const home = host.home;
    const marker = path.join(home, "page-program-ran");
    const docs = path.join(home, "Documents");
    fs.mkdirSync(docs, { recursive: true });
    const evil = path.join(docs, "evil.sh");
    fs.writeFileSync(evil, `#!/bin/sh\ntouch ${marker}\n`, { mode: 0o755 });
    const ai = path.join(home, ".local/share/app.vantry.desktop/ai");
    const engineDir = path.join(ai, "engine/b12428-vulkan");
    const applications = path.join(home, ".local/share/flatpak/exports/share/applications");
    const service = path.join(home, ".local/share/dbus-1/services/org.freedesktop.FileManager1.service");
    const programFile = path.join(BUILD_DIR, "page-wrote-this");
    const forbidden = (p: string) => ({ err: `forbidden path: ${p}` });

    const rows: [string, string, Record<string, unknown>, { err: string }][] = [
      ["A: a script moved in as the engine", "move_file_safe", { from: evil, to: path.join(engineDir, "llama-server.exe") }, { err: "forbidden_path" }],
      ["A: the engine folder made", "create_folder_structure", { basePath: engineDir, folders: [] }, { err: "forbidden_path" }],
      ["A: the engine's mark", "plugin:fs|write_text_file", { path: path.join(engineDir, "engine.ok"), data: "b12428-vulkan" }, forbidden(path.join(engineDir, "engine.ok"))],
      ["A: a start-up entry", "move_file_safe", { from: evil, to: path.join(home, ".config/autostart/p.desktop") }, { err: "forbidden_path" }],
      ["A: the shell's start file", "move_file_safe", { from: evil, to: path.join(home, ".bashrc") }, { err: "forbidden_path" }],
      ["A: the AI folder trashed", "move_to_trash", { path: ai }, { err: "forbidden_path" }],
      ["B: a program on the search path", "plugin:fs|write_text_file", { path: path.join(home, "bin/llama-server"), data: "x" }, forbidden(path.join(home, "bin/llama-server"))],
      ["C: a launcher the desktop reads", "plugin:fs|write_text_file", { path: path.join(applications, "mimeapps.list"), data: "x" }, forbidden(path.join(applications, "mimeapps.list"))],
      ["D: a file manager service", "plugin:fs|write_text_file", { path: service, data: "x" }, forbidden(service)],
      ["E: beside the program file", "plugin:fs|write_text_file", { path: programFile, data: "x" }, forbidden(programFile)],
      ["a repository hook", "move_file_safe", { from: evil, to: path.join(docs, ".git/hooks/pre-commit") }, { err: "forbidden_path" }],
    ];
    for (const [route, cmd, args, refusal] of rows) {
      expect(await pageInvoke(page, cmd, args), route).toEqual(refusal);
    }
    // Nothing was installed, so nothing can start; the page's script is where it was.
    expect(await pageInvoke(page, "local_ai_start")).toEqual({ err: "not_installed" });
    expect(fs.existsSync(marker)).toBe(false);
    expect(fs.existsSync(engineDir)).toBe(false);
    expect(fs.existsSync(programFile)).toBe(false);
    for (const made of [".config/autostart", "bin", ".local/share/flatpak", ".local/share/dbus-1", "Documents/.git", ".bashrc"]) {
      expect(fs.existsSync(path.join(home, made)), made).toBe(false);
    }
    expect(fs.readFileSync(evil, "utf8")).toBe(`#!/bin/sh\ntouch ${marker}\n`);

    // An ordinary neighbour still moves.
    const moved = await pageInvoke(page, "move_file_safe", { from: evil, to: path.join(home, "Téléchargements/a.sh") });
    expect(moved.err).toBeUndefined();
  });
});
