#!/usr/bin/env node
// The front-end's floors, checked over the import graph. A file may import its own area and the
// floors below; a feature area may use another feature area only through its index.ts; areas
// never import each other round a loop. Tests and the helpers beside them are not checked.
// Usage: node scripts/check-layers.mjs [--root DIR]   (exit 1 naming the files on a fault)
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// [area, floor, path from the root]; the longest path that holds a file names its area.
const AREAS = [
  ["appShell", 1, "frontend/appShell"],
  ["kit", 2, "frontend/main/kit"],
  ["window", 2, "frontend/main/window"],
  ["shared", 2, "frontend/main/shared"],
  ["analysis", 3, "frontend/main/analysis"],
  ["tidy-engine", 3, "frontend/main/tidy-engine"],
  ["ai", 3, "frontend/main/ai"],
  ["tidy", 4, "frontend/main/tidy"],
  ["create", 4, "frontend/main/create"],
  ["ai-create", 4, "frontend/main/ai-create"],
  ["autosort", 4, "frontend/main/autosort"],
  ["library", 4, "frontend/main/library"],
  ["onboarding", 4, "frontend/main/onboarding"],
  ["root", 5, "frontend/main/root"],
  ["root", 5, "frontend/main/index.tsx"],
  ["notifier", 5, "frontend/notifier"],
].map(([name, floor, dir]) => ({ name, floor, dir }));
const FEATURE_FLOOR = 4;
// Every file under this folder must sit in an area, so a new folder is given its floor.
const PLACED = "frontend/main";

const isTest = (rel) => /\.test\.tsx?$/.test(rel) || rel.split("/").includes("__tests__");
const SOURCE = /\.(ts|tsx|mjs)$/;

function areaOf(rel) {
  let best = null;
  for (const a of AREAS) {
    if ((rel === a.dir || rel.startsWith(a.dir + "/")) && (!best || a.dir.length > best.dir.length)) best = a;
  }
  return best;
}

function walk(root, dir, out) {
  const full = path.join(root, dir);
  if (!fs.existsSync(full)) return out;
  for (const e of fs.readdirSync(full, { withFileTypes: true })) {
    const rel = dir + "/" + e.name;
    if (e.isDirectory()) walk(root, rel, out);
    else if (SOURCE.test(e.name)) out.push(rel);
  }
  return out;
}

const IMPORTS = [
  /\b(?:import|export)\s[^;]*?\bfrom\s*["']([^"']+)["']/g,
  /\bimport\s*["']([^"']+)["']/g,
  /\bimport\s*\(\s*["']([^"']+)["']\s*\)/g,
];

/** The relative specifiers of a file, each with its line. */
export function importsOf(text) {
  // Comments are blanked, not removed, so line numbers hold.
  const code = text.replace(/\/\*[\s\S]*?\*\/|^\s*\/\/.*$/gm, (m) => m.replace(/[^\n]/g, " "));
  const found = [];
  for (const re of IMPORTS) {
    for (const m of code.matchAll(re)) {
      if (!m[1].startsWith(".")) continue;
      found.push({ spec: m[1], line: code.slice(0, m.index + m[0].length).split("\n").length });
    }
  }
  return found;
}

function resolve(root, fromRel, spec) {
  const base = path.posix.normalize(path.posix.join(path.posix.dirname(fromRel), spec));
  for (const ext of ["", ".ts", ".tsx", ".mjs", "/index.ts", "/index.tsx"]) {
    const p = path.join(root, base + ext);
    if (fs.existsSync(p) && fs.statSync(p).isFile()) return base + ext;
  }
  return null;
}

const isEntry = (rel, area) => rel === area.dir + "/index.ts" || rel === area.dir + "/index.tsx";

/** Area loops (strongly connected parts of more than one area), each as its list of areas. */
function loops(edges) {
  const names = [...new Set([...edges.keys(), ...[...edges.values()].flatMap((m) => [...m.keys()])])].sort();
  const index = new Map(), low = new Map(), stack = [], on = new Set(), found = [];
  let next = 0;
  const visit = (v) => {
    index.set(v, next); low.set(v, next++); stack.push(v); on.add(v);
    for (const w of [...(edges.get(v)?.keys() ?? [])].sort()) {
      if (!index.has(w)) { visit(w); low.set(v, Math.min(low.get(v), low.get(w))); }
      else if (on.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) === index.get(v)) {
      const part = [];
      let w;
      do { w = stack.pop(); on.delete(w); part.push(w); } while (w !== v);
      if (part.length > 1) found.push(part.sort());
    }
  };
  for (const v of names) if (!index.has(v)) visit(v);
  return found;
}

/** Every fault of the tree under root, as lines of text; none when the floors hold. */
export function checkLayers(root) {
  const faults = [];
  const edges = new Map(); // area -> (area -> first "file:line imports file")
  const files = walk(root, "frontend", []).filter((rel) => !isTest(rel));
  for (const rel of files) {
    const from = areaOf(rel);
    if (!from) {
      if (rel.startsWith(PLACED + "/")) faults.push(`file in no floor: ${rel} (give its folder a floor in scripts/check-layers.mjs)`);
      continue;
    }
    for (const { spec, line } of importsOf(fs.readFileSync(path.join(root, rel), "utf8"))) {
      const target = resolve(root, rel, spec);
      const to = target && areaOf(target);
      if (!to || to.name === from.name) continue;
      const where = `${rel}:${line} imports ${target}`;
      if (to.floor > from.floor) {
        faults.push(`upward import: ${where} (${from.name}, floor ${from.floor} -> ${to.name}, floor ${to.floor})`);
      } else if (to.floor === FEATURE_FLOOR && from.floor === FEATURE_FLOOR && !isEntry(target, to)) {
        faults.push(`inner file of another area: ${where} (use ${to.dir}/index.ts)`);
      }
      if (!edges.has(from.name)) edges.set(from.name, new Map());
      if (!edges.get(from.name).has(to.name)) edges.get(from.name).set(to.name, where);
    }
  }
  for (const part of loops(edges)) {
    const lines = [];
    for (const a of part) for (const b of part) { const w = edges.get(a)?.get(b); if (w) lines.push(`    ${a} -> ${b}: ${w}`); }
    faults.push(`import cycle between areas ${part.join(", ")}:\n${lines.join("\n")}`);
  }
  return faults;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const at = process.argv.indexOf("--root");
  const root = at > 0 ? path.resolve(process.argv[at + 1]) : path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
  const faults = checkLayers(root);
  for (const f of faults) console.error(`layers: ${f}`);
  if (faults.length) {
    console.error(`layers: ${faults.length} fault(s); floors from the ground up: appShell; kit, window, shared; analysis, tidy-engine, ai; feature areas; root`);
    process.exit(1);
  }
}
