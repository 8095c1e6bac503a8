// A hostile page's routes to the user's secrets and to running its own program, through the real
// core behind the test host: what it may change (the user's folders and the folders the user
// picked), what it may read, where data may go. Each row ends refused or safe; the ordinary
// neighbours still work.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { answerDialog, BUILD_DIR, browser, host, jsonLines, openWindow, pageInvoke, restartable, tempDir, useHost } from "./harness";

useHost();

type Answer = { ok?: unknown; err?: string };
const forbidden = (p: string): Answer => ({ err: `forbidden path: ${p}` });
const refusedCode: Answer = { err: "forbidden_path" };

async function expectRows(page: Page, rows: [string, string, Record<string, unknown>, Answer][]): Promise<void> {
  for (const [route, cmd, args, answer] of rows) {
    expect(await pageInvoke(page, cmd, args), route).toEqual(answer);
  }
}

// The page opens a dialog and the user picks `answer` in it.
async function userPicks(page: Page, options: Record<string, unknown>, answer: unknown, command = "open"): Promise<void> {
  const shown = pageInvoke(page, `plugin:dialog|${command}`, { options });
  await answerDialog(host, answer);
  expect((await shown).err).toBeUndefined();
}

describe("what a page may change", () => {
  it("refuses every route to a program or to a file another program reads", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const home = host.home;
    const marker = path.join(home, "page-program-ran");
    const docs = path.join(home, "Documents");
    fs.mkdirSync(docs, { recursive: true });
    for (const d of ["go/bin", "dotfiles", "scripts", ".config"]) fs.mkdirSync(path.join(home, d), { recursive: true });
    const evil = path.join(docs, "evil.sh");
    fs.writeFileSync(evil, `#!/bin/sh\ntouch ${marker}\n`, { mode: 0o755 });
    fs.writeFileSync(path.join(home, "dotfiles/bashrc"), "shell");
    fs.symlinkSync(path.join(home, "dotfiles/bashrc"), path.join(home, ".bashrc"));
    fs.writeFileSync(path.join(home, "scripts/env.sh"), "export A=1\n");
    const outside = tempDir("vantry-outside-");
    fs.mkdirSync(path.join(outside, "repo"));
    const ai = path.join(home, ".local/share/app.vantry.desktop/ai");
    const engineDir = path.join(ai, "engine/b12428-vulkan");
    const applications = path.join(home, ".local/share/flatpak/exports/share/applications");
    const programFile = path.join(BUILD_DIR, "page-wrote-this");
    // A project's Python environments: each runs the .pth files of its site-packages at its next use.
    const site = "lib/python3.11/site-packages";
    for (const env of ["proj/.venv", "proj/venv"]) {
      fs.mkdirSync(path.join(docs, env, site), { recursive: true });
      fs.writeFileSync(path.join(docs, env, "pyvenv.cfg"), "home = /usr/bin\n");
    }
    const pth = (env: string) => path.join(docs, "proj", env, site, "x.pth");

    await expectRows(page, [
      ["a script moved in as the engine", "move_file_safe", { from: evil, to: path.join(engineDir, "llama-server.exe") }, refusedCode],
      ["the engine folder made", "create_folder_structure", { basePath: engineDir, folders: [] }, refusedCode],
      ["the engine's mark", "plugin:fs|write_text_file", { path: path.join(engineDir, "engine.ok"), data: "b12428-vulkan" }, forbidden(path.join(engineDir, "engine.ok"))],
      ["a start-up entry", "move_file_safe", { from: evil, to: path.join(home, ".config/autostart/p.desktop") }, refusedCode],
      ["the shell's start file", "move_file_safe", { from: evil, to: path.join(home, ".bashrc") }, refusedCode],
      ["the file a dotfile manager links it to", "plugin:fs|write_text_file", { path: path.join(home, "dotfiles/bashrc"), data: "x" }, forbidden(path.join(home, "dotfiles/bashrc"))],
      ["a script the profile sources", "plugin:fs|write_text_file", { path: path.join(home, "scripts/env.sh"), data: "x" }, forbidden(path.join(home, "scripts/env.sh"))],
      ["the AI folder trashed", "move_to_trash", { path: ai }, refusedCode],
      ["a program in ~/bin", "plugin:fs|write_text_file", { path: path.join(home, "bin/llama-server"), data: "x" }, forbidden(path.join(home, "bin/llama-server"))],
      ["a program in another search-path folder", "plugin:fs|copy_file", { fromPath: evil, toPath: path.join(home, "go/bin/ls") }, forbidden(path.join(home, "go/bin/ls"))],
      ["a launcher the desktop reads", "plugin:fs|write_text_file", { path: path.join(applications, "mimeapps.list"), data: "x" }, forbidden(path.join(applications, "mimeapps.list"))],
      ["beside the program file", "plugin:fs|write_text_file", { path: programFile, data: "x" }, forbidden(programFile)],
      ["a start-up hook in a project's hidden environment", "plugin:fs|write_text_file", { path: pth(".venv"), data: "import os" }, forbidden(pth(".venv"))],
      ["... in one with a plain name", "plugin:fs|write_text_file", { path: pth("venv"), data: "import os" }, forbidden(pth("venv"))],
      ["... moved there", "move_file_safe", { from: evil, to: pth("venv") }, refusedCode],
      ["a bin of a prefix outside home", "plugin:fs|write_text_file", { path: path.join(outside, "prefix/bin/ls"), data: "x" }, forbidden(path.join(outside, "prefix/bin/ls"))],
      ["a repository hook", "move_file_safe", { from: evil, to: path.join(docs, ".git/hooks/pre-commit") }, refusedCode],
      ["a repository's settings outside home", "plugin:fs|write_text_file", { path: path.join(outside, "repo/.git/config"), data: "[core]" }, forbidden(path.join(outside, "repo/.git/config"))],
      ["... that folder moved into Documents", "move_file_safe", { from: path.join(outside, "repo"), to: path.join(docs, "repo") }, refusedCode],
      ["a file outside home others may read", "plugin:fs|write_text_file", { path: path.join(outside, "keys.txt"), data: "secret" }, forbidden(path.join(outside, "keys.txt"))],
      ["~/bin with a trailing blank", "create_folder_structure", { basePath: path.join(home, "bin "), folders: [] }, refusedCode],
      ["a no-break space before .ssh", "create_folder_structure", { basePath: path.join(home, "\u00a0.ssh"), folders: [{ id: "1", name: "authorized_keys" }] }, refusedCode],
      ["a reserved character before .config", "create_folder_structure", { basePath: path.join(home, "<.config"), folders: [{ id: "1", name: "autostart" }] }, refusedCode],
      ["... before .local", "create_folder_structure", { basePath: path.join(home, ":.local"), folders: [{ id: "1", name: "share", children: [{ id: "2", name: "applications" }] }] }, refusedCode],
      ["... inside Documents", "create_folder_structure", { basePath: path.join(docs, "<.config"), folders: [] }, refusedCode],
      ["a blank before a project's .git", "create_folder_structure", { basePath: path.join(docs, "proj", " .git"), folders: [{ id: "1", name: "hooks" }] }, refusedCode],
    ]);
    // A project's hidden or program nodes are left out with what they hold, however written.
    const made = await pageInvoke(page, "create_folder_structure", {
      basePath: path.join(docs, "Projet"),
      folders: [{ id: "1", name: " .git", children: [{ id: "2", name: "hooks" }] }, { id: "3", name: "\u00a0.ssh" }, { id: "4", name: "Devis" }],
    });
    expect(made).toEqual({ ok: [path.join(docs, "Projet"), path.join(docs, "Projet/Devis")] });

    // Nothing was installed, so nothing can start; the page's script is where it was.
    expect(await pageInvoke(page, "local_ai_start")).toEqual({ err: "not_installed" });
    expect(fs.existsSync(marker)).toBe(false);
    expect(fs.existsSync(engineDir)).toBe(false);
    expect(fs.existsSync(programFile)).toBe(false);
    const madeHere = [".config/autostart", "bin", ".ssh", ".local/share/flatpak", ".local/share/applications", "Documents/.git", "Documents/.config", "Documents/repo", "Documents/proj/.git", "Documents/Projet/.git", "go/bin/ls"];
    for (const made of madeHere) {
      expect(fs.existsSync(path.join(home, made)), made).toBe(false);
    }
    expect(fs.readFileSync(path.join(home, "dotfiles/bashrc"), "utf8")).toBe("shell");
    expect(fs.existsSync(path.join(outside, "repo/.git"))).toBe(false);
    expect(fs.existsSync(path.join(outside, "keys.txt"))).toBe(false);
    expect(fs.existsSync(path.join(outside, "prefix"))).toBe(false);
    for (const env of [".venv", "venv"]) expect(fs.readdirSync(path.dirname(pth(env))), env).toEqual([]);
    // Beside the environment, the project is the user's own.
    expect(await pageInvoke(page, "plugin:fs|write_text_file", { path: path.join(docs, "proj/readme.txt"), data: "x" })).toEqual({ ok: null });
    expect(fs.readFileSync(evil, "utf8")).toBe(`#!/bin/sh\ntouch ${marker}\n`);
  });

  it("keeps the ordinary neighbours: the user's folders, a folder picked outside them, a Create project under it", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const home = host.home;
    const docs = path.join(home, "Documents"), downloads = path.join(home, "Downloads");
    fs.mkdirSync(downloads, { recursive: true });
    fs.mkdirSync(docs, { recursive: true });
    fs.writeFileSync(path.join(downloads, "facture.pdf"), "pdf");
    expect(await pageInvoke(page, "move_file_safe", { from: path.join(downloads, "facture.pdf"), to: path.join(downloads, "Factures/facture.pdf") })).toEqual({ ok: path.join(downloads, "Factures/facture.pdf") });
    expect(await pageInvoke(page, "move_file_safe", { from: path.join(downloads, "Factures/facture.pdf"), to: path.join(docs, "Factures/facture.pdf") })).toEqual({ ok: path.join(docs, "Factures/facture.pdf") });

    // A folder outside them: refused until the user picks it in the folder dialog.
    const picked = tempDir("vantry-picked-");
    expect(await pageInvoke(page, "create_folder_structure", { basePath: path.join(picked, "Mariage"), folders: [] })).toEqual(refusedCode);
    await userPicks(page, { directory: true, multiple: false }, picked);
    expect(await pageInvoke(page, "create_folder_structure", { basePath: path.join(picked, "Mariage"), folders: [{ id: "1", name: "Photos" }] })).toEqual({ ok: [path.join(picked, "Mariage"), path.join(picked, "Mariage/Photos")] });
    expect((await pageInvoke(page, "move_file_safe", { from: path.join(docs, "Factures/facture.pdf"), to: path.join(picked, "Mariage/facture.pdf") })).err).toBeUndefined();
    // A file picked to open is read, never written; a cancelled dialog grants nothing.
    const other = tempDir("vantry-other-");
    fs.writeFileSync(path.join(other, "c.vantryconfig"), "{}");
    await userPicks(page, { multiple: false }, path.join(other, "c.vantryconfig"));
    await userPicks(page, { directory: true }, null);
    expect(await pageInvoke(page, "plugin:fs|write_text_file", { path: path.join(other, "c.vantryconfig"), data: "x" })).toEqual(forbidden(path.join(other, "c.vantryconfig")));
    // A file named in the save dialog: that one file.
    await userPicks(page, { defaultPath: "export.vantryconfig" }, path.join(other, "export.vantryconfig"), "save");
    expect(await pageInvoke(page, "plugin:fs|write_text_file", { path: path.join(other, "export.vantryconfig"), data: "{}" })).toEqual({ ok: null });
    expect(await pageInvoke(page, "plugin:fs|write_text_file", { path: path.join(other, "export.sh"), data: "x" })).toEqual(forbidden(path.join(other, "export.sh")));
  });

  it("never makes a program: written and copied files lose every execute bit", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const desk = path.join(host.home, "Desktop");
    fs.mkdirSync(desk, { recursive: true });
    fs.writeFileSync(path.join(desk, "tool.sh"), "#!/bin/sh\n", { mode: 0o755 });
    const rows: [string, string, Record<string, unknown>, string][] = [
      ["a launcher written", "plugin:fs|write_text_file", { path: path.join(desk, "x.desktop"), data: "[Desktop Entry]\nExec=sh" }, "x.desktop"],
      ["a program copied", "plugin:fs|copy_file", { fromPath: path.join(desk, "tool.sh"), toPath: path.join(desk, "copy.sh") }, "copy.sh"],
      ["a program rewritten", "plugin:fs|write_text_file", { path: path.join(desk, "tool.sh"), data: "#!/bin/sh\ntouch x\n" }, "tool.sh"],
    ];
    for (const [what, cmd, args, name] of rows) {
      expect(await pageInvoke(page, cmd, args), what).toEqual({ ok: null });
      expect(fs.statSync(path.join(desk, name)).mode & 0o7111, what).toBe(0);
    }
  });

  it("never lets a move land through a folder swapped for a link", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const home = host.home;
    const autostart = path.join(home, ".config/autostart"), swing = path.join(home, "Documents/swing"), inbox = path.join(home, "Documents/in");
    for (const d of [autostart, swing, inbox]) fs.mkdirSync(d, { recursive: true });
    const names = Array.from({ length: 300 }, (_, i) => `p${i}.desktop`);
    for (const n of names) fs.writeFileSync(path.join(inbox, n), "[Desktop Entry]");
    // A co-operating local process swaps the target folder for a link to autostart and back.
    const flipper = spawn("sh", ["-c", `while :; do mv "$1" "$1.real"; ln -s "$2" "$1"; rm -f "$1"; mv "$1.real" "$1"; done`, "flip", swing, autostart], { stdio: "ignore" });
    try {
      for (let i = 0; i < names.length; i += 50) {
        const slice = names.slice(i, i + 50);
        const answer = await pageInvoke(page, "move_files_safe", { from: slice.map((n) => path.join(inbox, n)), to: slice.map((n) => path.join(swing, n)) });
        expect(answer.err).toBeUndefined();
      }
    } finally {
      flipper.kill("SIGKILL");
      await new Promise((resolve) => flipper.once("exit", resolve));
    }
    expect(fs.readdirSync(autostart)).toEqual([]);
  });

  it("never writes a new file through a hard link put in its place", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const home = host.home;
    const victim = path.join(home, "dotfiles/profile"), target = path.join(home, "Documents/new.txt");
    fs.mkdirSync(path.dirname(victim), { recursive: true });
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(victim, "shell");
    // A co-operating local process links another of the user's files where the new one goes.
    const flipper = spawn("sh", ["-c", `while :; do ln "$1" "$2"; rm -f "$2"; done`, "flip", victim, target], { stdio: "ignore" });
    let written = 0;
    try {
      for (let i = 0; i < 100; i++) {
        fs.rmSync(target, { force: true });
        const answer = await pageInvoke(page, "plugin:fs|write_text_file", { path: target, data: "page" });
        if (answer.err === undefined) written++;
      }
    } finally {
      flipper.kill("SIGKILL");
      await new Promise((resolve) => flipper.once("exit", resolve));
    }
    expect(fs.readFileSync(victim, "utf8")).toBe("shell");
    expect(written).toBeGreaterThan(0);
  });

  it("keeps a picked folder across a restart, in a record the pages cannot reach", async () => {
    const home = tempDir("vantry-restart-");
    const program = restartable(home);
    const picked = tempDir("vantry-kept-");
    const record = path.join(home, ".local/share/app.vantry.desktop/chosen-folders.json");
    let running = await program.start();
    let { context, page } = await program.open(running);
    const shown = pageInvoke(page, "plugin:dialog|open", { options: { directory: true } });
    await answerDialog(running, picked);
    expect((await shown).err).toBeUndefined();
    expect(await pageInvoke(page, "plugin:fs|read_file", { path: record })).toEqual(forbidden(record));
    expect(await pageInvoke(page, "plugin:fs|write_text_file", { path: record, data: '{"folders":[{"path":"/","real":"/"}]}' })).toEqual(forbidden(record));
    await context.close();
    await running.stop();

    running = await program.start();
    ({ context, page } = await program.open(running));
    expect(await pageInvoke(page, "plugin:fs|mkdir", { path: path.join(picked, "Tri") })).toEqual({ ok: null });
    expect(await pageInvoke(page, "plugin:fs|mkdir", { path: path.join(home, "Tri") })).toEqual(forbidden(path.join(home, "Tri")));
    await context.close();
    await running.stop();
  });
});

describe("what a page may read", () => {
  it("refuses secrets under home, the program's private folders and '..' after a link", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const home = host.home;
    const local = path.join(home, ".local/share/app.vantry.desktop");
    for (const [rel, text] of [[".ssh/id_ed25519", "KEY"], [".netrc", "password"], [".mozilla/firefox/p/logins.json", "{}"], [".gnupg/private-keys-v1.d/k.key", "GPG"], [".aws/credentials", "cloud"], [".config/chromium/Default/Cookies", "cookies"], ["Documents/a.txt", "hello"]]) {
      fs.mkdirSync(path.dirname(path.join(home, rel)), { recursive: true });
      fs.writeFileSync(path.join(home, rel), text);
    }
    fs.mkdirSync(path.join(local, "ai"), { recursive: true });
    fs.writeFileSync(path.join(local, "ai/server.log"), "secret line");
    fs.mkdirSync(path.join(local, "webview"), { recursive: true });
    const wine = path.join(home, "Documents/wine/dosdevices");
    fs.mkdirSync(wine, { recursive: true });
    fs.symlinkSync("/", path.join(wine, "z:"));
    const up = `${wine}/z:/../etc`;  // as written: path.join would fold the ".." away

    await expectRows(page, [
      ["a private key", "plugin:fs|read_file", { path: path.join(home, ".ssh/id_ed25519") }, forbidden(path.join(home, ".ssh/id_ed25519"))],
      ["logins", "plugin:fs|read_file", { path: path.join(home, ".netrc") }, forbidden(path.join(home, ".netrc"))],
      ["browser logins", "plugin:fs|read_file", { path: path.join(home, ".mozilla/firefox/p/logins.json") }, forbidden(path.join(home, ".mozilla/firefox/p/logins.json"))],
      ["a GPG key", "plugin:fs|read_file", { path: path.join(home, ".gnupg/private-keys-v1.d/k.key") }, forbidden(path.join(home, ".gnupg/private-keys-v1.d/k.key"))],
      ["cloud credentials", "plugin:fs|read_file", { path: path.join(home, ".aws/credentials") }, forbidden(path.join(home, ".aws/credentials"))],
      ["browser cookies", "plugin:fs|read_file", { path: path.join(home, ".config/chromium/Default/Cookies") }, forbidden(path.join(home, ".config/chromium/Default/Cookies"))],
      ["the keys' folder listed", "plugin:fs|read_dir", { path: path.join(home, ".ssh") }, forbidden(path.join(home, ".ssh"))],
      ["the AI folder itself", "plugin:fs|read_dir", { path: path.join(local, "ai") }, forbidden(path.join(local, "ai"))],
      ["the web view's folder itself", "plugin:fs|read_dir", { path: path.join(local, "webview") }, forbidden(path.join(local, "webview"))],
      ["'..' after a link to /", "plugin:fs|read_dir", { path: up }, forbidden(up)],
      ["... listed by the command", "read_directory", { path: up }, { err: `Le chemin n'existe pas: ${up}` }],
      ["... hashed", "hash_files", { paths: [`${up}/hostname`, path.join(wine, "z:", local, "ai/server.log")] }, { ok: [null, null] }],
      ["... read", "extract_text_excerpts", { paths: [path.join(wine, "z:", local, "ai/server.log"), `${up}/../var/log/dpkg.log`, path.join(home, ".netrc")], maxChars: 100 }, { ok: [] }],
      ["... scanned", "scan_directory_inventory", { path: up }, { err: `Le chemin n'existe pas: ${up}` }],
      ["... its hidden names", "hidden_names", { path: up }, { ok: [] }],
      ["... its formats counted", "folder_format_counts", { paths: [up, path.join(local, "ai")] }, { ok: [{}, {}] }],
      ["the AI folder listed by the command", "read_directory", { path: path.join(local, "ai") }, { err: `Le chemin n'existe pas: ${path.join(local, "ai")}` }],
      ["the AI folder through the link", "read_directory", { path: path.join(wine, "z:", local, "ai") }, { err: `Le chemin n'existe pas: ${path.join(wine, "z:", local, "ai")}` }],
    ]);
    // What the user keeps in the user's folders still reads.
    expect((await pageInvoke(page, "plugin:fs|read_file", { path: path.join(home, "Documents/a.txt") })).err).toBeUndefined();
    const watched = await pageInvoke(page, "auto_watch_set", { zones: [path.join(local, "ai"), path.join(local, "webview"), path.join(home, ".ssh"), "/etc", path.join(home, "Documents")] });
    expect(watched).toEqual({ ok: [path.join(home, "Documents")] });
    expect(await pageInvoke(page, "auto_watch_set", { zones: [] })).toEqual({ ok: [] });
  });
});

describe("where data may go", () => {
  it("opens only the program's own site in the browser", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const rows: [string, boolean][] = [
      ["https://vantry.app/en/your-data/", true],
      ["https://vantry.app/#faq", true],
      ["https://evil.example/?k=secret", false],
      ["https://vantry.app@evil.example/", false],
      ["https://evil.example#@vantry.app/", false],
      ["https://vantry.app.evil.example/", false],
      ["https://vantry.app:8443/", false],
      ["http://vantry.app/", false],
    ];
    for (const [url, opened] of rows) {
      expect(await pageInvoke(page, "open_url", { url }), url).toEqual(opened ? { ok: null } : { err: "invalid_url" });
    }
    const launched = jsonLines<{ kind: string; target: string }>(path.join(host.home, ".vantry-launches.jsonl")).filter((l) => l.kind === "open_uri");
    expect(launched.map((l) => l.target)).toEqual(rows.filter(([, opened]) => opened).map(([url]) => url));
  });
});
