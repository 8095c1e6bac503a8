// @vitest-environment node
// The floors check over a small planted tree, then over the real one.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";

const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const script = path.join(repo, "scripts", "check-layers.mjs");
let tree = "";

function check(root?: string) {
  const r = spawnSync(process.execPath, root ? [script, "--root", root] : [script], { encoding: "utf8" });
  return { code: r.status, text: r.stderr };
}

/** A tree of the given files under a fresh folder; every file is frontend/main/... */
function plant(files: Record<string, string>): string {
  tree = fs.mkdtempSync(path.join(os.tmpdir(), "vantry-layers-"));
  for (const [rel, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(tree, rel)), { recursive: true });
    fs.writeFileSync(path.join(tree, rel), text);
  }
  return tree;
}

afterEach(() => {
  if (tree) fs.rmSync(tree, { recursive: true, force: true });
  tree = "";
});

const m = "frontend/main";
// A tree that holds: kit below an engine below two areas, one using the other's entry.
const base = {
  [`${m}/kit/Button.tsx`]: `export const Button = 1;\n`,
  [`${m}/analysis/analyze.ts`]: `import { Button } from "../kit/Button";\nexport const analyze = Button;\n`,
  [`${m}/tidy/index.ts`]: `export { rules } from "./rules";\n`,
  [`${m}/tidy/rules.ts`]: `import { analyze } from "../analysis/analyze";\nexport const rules = analyze;\n`,
  [`${m}/autosort/planner.ts`]: `import { rules } from "../tidy";\nexport const plan = rules;\n`,
  [`${m}/root/App.tsx`]: `import { plan } from "../autosort/planner";\nexport const App = plan;\n`,
};

describe("layer check", () => {
  it("passes a tree whose floors hold, tests and comments aside", () => {
    const r = check(
      plant({
        ...base,
        [`${m}/kit/Button.test.tsx`]: `import { App } from "../root/App";\n`,
        [`${m}/tidy/__tests__/helper.ts`]: `import { plan } from "../../autosort/planner";\n`,
        [`${m}/kit/note.ts`]: `// moved from "../root/App"\n/* import { App } from "../root/App"; */\nexport {};\n`,
      }),
    );
    expect(r.text).toBe("");
    expect(r.code).toBe(0);
  });

  it.each([
    [
      "an upward import",
      { [`${m}/kit/Button.tsx`]: `import type { App } from "../root/App";\nexport const Button = 1;\n` },
      ["upward import: frontend/main/kit/Button.tsx:1 imports frontend/main/root/App.tsx (kit, floor 2 -> root, floor 5)"],
    ],
    [
      "an upward dynamic import",
      { [`${m}/analysis/analyze.ts`]: `export const analyze = 1;\nexport const load = () => import("../tidy/rules");\n` },
      ["upward import: frontend/main/analysis/analyze.ts:2 imports frontend/main/tidy/rules.ts (analysis, floor 3 -> tidy, floor 4)"],
    ],
    [
      "an area's inner file",
      { [`${m}/autosort/planner.ts`]: `import { rules } from "../tidy/rules";\nexport const plan = rules;\n` },
      ["inner file of another area: frontend/main/autosort/planner.ts:1 imports frontend/main/tidy/rules.ts (use frontend/main/tidy/index.ts)"],
    ],
    [
      "a cycle between areas through their entries",
      {
        [`${m}/autosort/index.ts`]: `export { plan } from "./planner";\n`,
        [`${m}/tidy/rules.ts`]: `import { analyze } from "../analysis/analyze";\nexport const rules = analyze;\n`,
        [`${m}/tidy/page.ts`]: `export {\n  plan,\n} from "../autosort";\n`,
      },
      [
        "import cycle between areas autosort, tidy:",
        "autosort -> tidy: frontend/main/autosort/planner.ts:1 imports frontend/main/tidy/index.ts",
        "tidy -> autosort: frontend/main/tidy/page.ts:3 imports frontend/main/autosort/index.ts",
      ],
    ],
    [
      "a cycle between engines",
      { [`${m}/analysis/analyze.ts`]: `import "../ai/client";\nexport const analyze = 1;\n`, [`${m}/ai/client.ts`]: `import { analyze } from "../analysis/analyze";\nexport const c = analyze;\n` },
      ["import cycle between areas ai, analysis:"],
    ],
    [
      "a folder given no floor",
      { [`${m}/extras/thing.ts`]: `export const thing = 1;\n` },
      ["file in no floor: frontend/main/extras/thing.ts"],
    ],
  ])("fails on %s, naming the files", (_name, planted, expected) => {
    const r = check(plant({ ...base, ...planted }));
    expect(r.code).toBe(1);
    for (const line of expected) expect(r.text).toContain(line);
  });

  it("passes the real tree", () => {
    const r = check();
    expect(r.text).toBe("");
    expect(r.code).toBe(0);
  });
});
