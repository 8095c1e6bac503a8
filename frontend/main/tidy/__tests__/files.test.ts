// Path and name helpers, and the bounded free-name search over an in-memory file set.
import { describe, expect, it } from "vitest";
import { baseName, joinPath, parentPath } from "../../../appShell/paths";
import { ensureDir, fileExtension, isIgnoredFile, MAX_FREE_NAME_TRIES, moveToFreeName, samePath, uniqueFilePath, uniqueTargetPath, usableKnownDir } from "../files";
import { splitFolderPath } from "../rules";

const files = (...paths: string[]) => {
  const set = new Set(paths);
  return { exists: async (p: string) => set.has(p), mkdir: async () => undefined };
};

describe("names and paths", () => {
  it.each([
    ["report.pdf", "pdf"],
    ["a.tar.gz", "gz"],
    [".env", ""],
    ["archive.", ""],
    ["README", ""],
    ["Photo.JPG", "jpg"],
  ])("fileExtension(%j) = %j", (name, ext) => expect(fileExtension(name)).toBe(ext));

  it.each([
    ["/x", "/"],
    ["/home/u/a.txt", "/home/u"],
    ["a.txt", ""],
    ["/home/u/a\\b.txt", "/home/u"],
  ])("parentPath(%j) = %j", (path, parent) => expect(parentPath(path)).toBe(parent));

  it.each([
    ["/home/u/", "a", "/home/u/a"],
    ["/home/u", "/a.txt", "/home/u/a.txt"],
    ["/home/u", "a\\b", "/home/u/a\\b"],
  ])("joinPath(%j, %j) = %j", (folder, name, joined) => expect(joinPath(folder, name)).toBe(joined));

  it("keeps a name holding a backslash whole", () => {
    expect(baseName("/home/u/a\\b.txt")).toBe("a\\b.txt");
  });

  it.each([
    ["/home/u/Images", "/home/u/images/", true],
    ["/home/u/a", "/home/u/b", false],
    ["", "", false],
  ])("samePath(%j, %j) = %j", (a, b, same) => expect(samePath(a, b)).toBe(same));

  it.each([
    ["~$budget.xlsx", true, true],
    ["Thumbs.db", true, true],
    ["desktop.ini", true, true],
    ["movie.mkv.crdownload", true, true],
    ["x.!qb", true, true],
    [".hidden", true, true],
    ["Link.lnk", true, true],
    ["Link.lnk", false, false],
    ["site.url", false, false],
    ["firefox.desktop", true, true],
    ["firefox.desktop", false, false],
    ["report.pdf", true, false],
    ["lock", true, false],
  ])("isIgnoredFile(%j, shortcuts %j) = %j", (name, shortcuts, ignored) => expect(isIgnoredFile(name, shortcuts)).toBe(ignored));

  it.each([
    ["../../x", ["x"]],
    ["A\\B/C", ["A", "B", "C"]],
    ["//A///B//", ["A", "B"]],
    ["  / . /", []],
    ["a:b/c?", ["a b", "c"]],
  ])("splitFolderPath(%j)", (text, segments) => expect(splitFolderPath(text)).toEqual(segments));
});

describe("free names", () => {
  it.each([
    ["report.pdf", false, ["/d/report.pdf"], "/d/report (1).pdf"],
    ["report.pdf", false, ["/d/report.pdf", "/d/report (1).pdf"], "/d/report (2).pdf"],
    [".env", false, ["/d/.env"], "/d/.env (1)"],
    ["release.2", true, ["/d/release.2"], "/d/release.2 (1)"],
    ["release.2", false, ["/d/release.2"], "/d/release (1).2"],
    ["free.txt", false, [], "/d/free.txt"],
  ])("%j (folder %j) among %j gives %j, by look-up and by moving", async (name, isDir, taken, expected) => {
    expect(await uniqueTargetPath("/d", name, isDir, files(...taken))).toBe(expected);
    const tried: string[] = [];
    const move = async (to: string) => {
      tried.push(to);
      if (taken.includes(to)) throw "exists";
      return "moved";
    };
    expect(await moveToFreeName("/d", name, isDir, move)).toEqual({ target: expected, result: "moved" });
    expect(tried.length).toBe(taken.length + 1);
  });

  it("moving to a free name stops at the first failure that is not a taken name", async () => {
    const tried: string[] = [];
    const move = async (to: string) => {
      tried.push(to);
      throw to.endsWith("(1).pdf") ? "copy_failed:disk" : "exists";
    };
    await expect(moveToFreeName("/d", "a.pdf", false, move)).rejects.toBe("copy_failed:disk");
    expect(tried).toEqual(["/d/a.pdf", "/d/a (1).pdf"]);
  });

  // Names at the 255-byte limit: the stem is cut by code points (never inside one), the
  // extension kept, so that the numbered name fits.
  const bytes = (text: string) => new TextEncoder().encode(text).length;
  it.each([
    ["ASCII stem", `${"a".repeat(251)}.pdf`, false, 1, `${"a".repeat(247)} (1).pdf`],
    ["two-byte letters", `${"é".repeat(125)}x.pdf`, false, 1, `${"é".repeat(123)} (1).pdf`],
    ["four-byte signs", `${"😀".repeat(62)}x.pdf`, false, 1, `${"😀".repeat(61)} (1).pdf`],
    ["a folder: its dot is no extension", `${"b".repeat(250)}.2024`, true, 1, `${"b".repeat(250)}. (1)`],
    ["a wider number", `${"c".repeat(251)}.txt`, false, 10, `${"c".repeat(246)} (10).txt`],
    ["a name that already fits", `${"d".repeat(200)}.txt`, false, 1, `${"d".repeat(200)} (1).txt`],
  ])("%s: the numbered name fits 255 bytes", async (_, name, isDir, n, expected) => {
    // The name and its numbers below n are taken.
    const taken = { exists: async (p: string) => p === `/d/${name}` || Number(/ \((\d+)\)[^ ]*$/.exec(p)?.[1] ?? n) < n };
    const free = await uniqueTargetPath("/d", name, isDir, taken);
    expect(free).toBe(`/d/${expected}`);
    expect(bytes(expected)).toBeLessThanOrEqual(255);
  });

  it("gives up after the bound instead of looping on a folder where everything exists", async () => {
    let asked = 0;
    const everything = { exists: async () => (asked++, true) };
    await expect(uniqueFilePath("/d", "a.txt", everything)).rejects.toThrow(/no free name/);
    expect(asked).toBe(MAX_FREE_NAME_TRIES + 1);
  });

  it("ensureDir records every missing ancestor up to the first existing one", async () => {
    const made: string[] = [];
    const created = new Set<string>();
    await ensureDir("/d/A/B/C", created, { exists: async (p) => p === "/d", mkdir: async (p) => void made.push(p) });
    expect([...created]).toEqual(["/d/A/B/C", "/d/A/B", "/d/A"]);
    expect(made).toEqual(["/d/A/B/C"]);
  });
});

describe("known folders", () => {
  it.each([
    ["/home/u/Downloads", "/home/u", "/home/u/Downloads"],
    ["/home/u", "/home/u", ""],
    ["/home/u/", "/home/u", ""],
    ["/", "/home/u", ""],
    ["Downloads", "/home/u", ""],
    ["", "/home/u", ""],
  ])("%j with home %j is %j", (path, home, usable) => expect(usableKnownDir(path, home)).toBe(usable));
});
