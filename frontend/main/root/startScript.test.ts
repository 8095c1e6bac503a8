// @vitest-environment node
// What the main window runs before it asks to be shown: the modules the entry reaches by static,
// non-type imports. Areas loaded on demand must stay out of it; a re-export in an area's entry is
// enough to bring one back, whole, with everything it imports.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const main = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const STATIC = /^\s*(?:import|export)\s+(?!type\b)([^;]*?)\s*from\s*["'](\.[^"']+)["']|^\s*import\s*["'](\.[^"']+)["']/gm;

function resolve(from: string, spec: string): string | null {
  const base = path.join(path.dirname(from), spec);
  for (const ext of ["", ".ts", ".tsx", "/index.ts", "/index.tsx"]) {
    const p = base + ext;
    if (fs.existsSync(p) && fs.statSync(p).isFile()) return p;
  }
  return null;
}

/** `{ type A, type B }` imports nothing at run time. */
const typesOnly = (clause: string) => {
  const names = /^\{([\s\S]*)\}$/.exec(clause.trim())?.[1].split(",").map((n) => n.trim()).filter(Boolean);
  return !!names?.length && names.every((n) => n.startsWith("type "));
};

function startScript(entry: string): Set<string> {
  const seen = new Set<string>();
  const todo = [entry];
  while (todo.length) {
    const file = todo.pop()!;
    if (seen.has(file) || !/\.tsx?$/.test(file)) continue;
    seen.add(file);
    for (const m of fs.readFileSync(file, "utf8").matchAll(STATIC)) {
      if (m[1] && typesOnly(m[1])) continue;
      const target = resolve(file, m[2] ?? m[3]);
      if (target) todo.push(target);
    }
  }
  return new Set([...seen].map((f) => path.relative(main, f).split(path.sep).join("/")));
}

describe("the main window's start script", () => {
  const reached = startScript(path.join(main, "index.tsx"));

  it("holds the root, the Create page and the global effects", () => {
    for (const file of ["root/App.tsx", "create/CreatePage.tsx", "autosort/runtime.ts", "autosort/ReviewDialog.tsx", "kit/theme.ts"]) {
      expect(reached, file).toContain(file);
    }
  });

  it.each([
    "tidy/TidyPage.tsx",
    "library/DocumentsPanel.tsx",
    "tidy-engine/engine.ts",
    "analysis/catalogueData.ts",
    "ai-create/AICreatePage.tsx",
    "root/SettingsDialog.tsx",
    "onboarding/OnboardingQuestionnaire.tsx",
    "autosort/placement.ts",
  ])("leaves out %s, loaded on demand", (file) => {
    expect(fs.existsSync(path.join(main, file))).toBe(true);
    expect(reached).not.toContain(file);
  });
});
