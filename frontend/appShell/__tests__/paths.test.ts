import { describe, expect, it } from "vitest";
import { baseName, joinPath, parentPath, trimTrailingSeparators } from "../paths";

describe("path texts", () => {
  it.each([
    ["/home/u/Documents/", "Projet A", "/home/u/Documents/Projet A"],
    ["/home/u/Documents", "Projet A", "/home/u/Documents/Projet A"],
    ["/home/u//", "x", "/home/u/x"],
    ["/", "Projet A", "/Projet A"],
    ["/home/u", "a\\b", "/home/u/a\\b"],
  ])("joinPath(%j, %j) = %j", (base, name, expected) => {
    expect(joinPath(base, name)).toBe(expected);
  });

  it.each([
    ["/home/u/x/", "/home/u/x", "x", "/home/u"],
    ["/x", "/x", "x", "/"],
    ["/", "/", "/", "/"],
    ["/a/b\\c", "/a/b\\c", "b\\c", "/a"],
    ["name", "name", "name", ""],
  ])("%j: trimmed %j, base %j, parent %j", (path, trimmed, base, parent) => {
    expect(trimTrailingSeparators(path)).toBe(trimmed);
    expect(baseName(path)).toBe(base);
    expect(parentPath(path)).toBe(parent);
  });
});
