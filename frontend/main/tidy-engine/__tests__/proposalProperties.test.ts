// Properties of the three proposals over generated folders: random names with copy and version
// marks, case variants and category names, nested folders, exact copies, hostile document facts,
// and every option and structure choice.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { TidyItem } from "../../shared/tidyItems";
import { TidyEngine } from "../engine";
import { detectFolderPurpose } from "../existingFolders";
import { sanitizeFolderName } from "../folderNameCleaner";
import type { TidyOptions } from "../options";
import type { ContentInfo, DocumentFacts } from "../readerTypes";
import type { OrganizationContext, TidyAction, TidyProposal } from "../records";
import { rulesWithOwner } from "./rules";

const BASE = "/home/u/Bureau";
const REF = "/home/u/Rangé";

const HOSTILE = ["../../x", "a/b\\c", "CON", "x".repeat(5000), "a\u0007b\u202ec", "JEAN DUPONT", "", "EDF", "Crédit Mutuel", ". .", "/"];
const STEMS = ["Rapport", "rapport", "RAPPORT", "Facture EDF", "scan", "IMG_0001", "Images", "Documents", "Doublons", "Autres", "photo", "Screenshot 2024-03-05 10.12.44", "2024", "con", "notes", "Copie de Rapport", "ChatGPT Image 12 mars 2025", "document"];
const MARKS = ["", " (1)", " (2)", "_v2", "_v3", " final", " - Copie", "_old"];
const EXTS = ["pdf", "docx", "jpg", "JPG", "png", "mp3", "zip", "exe", "txt", "heic", ""];
const FOLDERS = ["Image", "images", "Vacances", "Factures", "2023", "2024", "jpg", "Documents", "documents", "Doublons", "Projets", ".git", "$RECYCLE.BIN", "Images (2)", "Banques", "Images", "Photos"];
const CATEGORY_NAMES = new Set(["Images", "Documents", "Audio", "Vidéos", "Archives", "Exécutables", "Autres", "Doublons"]);

interface GenFile {
  stem: string;
  mark: string;
  ext: string;
  folder: number;
  content: number;
  day: number;
  facts: DocumentFacts | null;
  title: string | null;
  aiFolder: string | null;
}

const factsArb: fc.Arbitrary<DocumentFacts> = fc.record({
  domain: fc.constantFrom("bank", "health", "identity", "projects", "creative", "purchases", "other", null),
  typeId: fc.constantFrom("invoice", "bank_statement", "payslip", "passport", null),
  typeLabel: fc.constantFrom("Facture", "Relevé", "", null, ...HOSTILE),
  issuer: fc.constantFrom(null, ...HOSTILE),
  person: fc.constantFrom(null, ...HOSTILE),
  project: fc.constantFrom(null, ...HOSTILE),
  date: fc.constantFrom("2024-03-15", "2023-01-02", "2024-02", "31/02", "../../x", null),
  designKind: fc.constantFrom("brand", "logo", "type", null),
  emitted: fc.constantFrom(true, false, null),
  topic: fc.constantFrom("électricité", null),
}) as fc.Arbitrary<DocumentFacts>;

const fileArb: fc.Arbitrary<GenFile> = fc.record({
  stem: fc.constantFrom(...STEMS),
  mark: fc.constantFrom(...MARKS),
  ext: fc.constantFrom(...EXTS),
  folder: fc.integer({ min: -3, max: 5 }),
  content: fc.integer({ min: 0, max: 4 }),
  day: fc.integer({ min: 0, max: 800 }),
  facts: fc.option(factsArb, { freq: 2 }),
  title: fc.option(fc.constantFrom("Bail Dupont", ...HOSTILE)),
  aiFolder: fc.option(fc.constantFrom("Maison", "maison", ...HOSTILE)),
});

const optionsArb: fc.Arbitrary<Partial<TidyOptions>> = fc.record({
  renameDocuments: fc.boolean(),
  renameImages: fc.boolean(),
  renameOthers: fc.boolean(),
  dateFolders: fc.constantFrom("none", "year", "year-month", "weekly"),
  imageFormatFolders: fc.boolean(),
  organizeFolders: fc.boolean(),
  profile: fc.constantFrom("personal", "pro", "other"),
  ownCompany: fc.constantFrom("", "EDF", "Acme"),
}) as fc.Arbitrary<Partial<TidyOptions>>;

const caseArb = fc.record({
  folders: fc.uniqueArray(fc.constantFrom(...FOLDERS), { maxLength: 5 }),
  nested: fc.boolean(),
  files: fc.array(fileArb, { maxLength: 30 }),
  options: optionsArb,
  structure: fc.constantFrom("new", "detected", "choose"),
  reading: fc.boolean(),
});

type Case = typeof caseArb extends fc.Arbitrary<infer T> ? T : never;

interface World {
  items: TidyItem[];
  content: Map<string, string>;
  read: Record<string, ContentInfo>;
  context: OrganizationContext;
  root: string;
  /** Paths that exist before the run: path -> file or folder. */
  existing: Map<string, "file" | "dir">;
}

function makeWorld(c: Case): World {
  const items: TidyItem[] = [];
  const existing = new Map<string, "file" | "dir">([[BASE, "dir"]]);
  const content = new Map<string, string>();
  const read: Record<string, ContentInfo> = {};
  const folderPaths: string[] = [];
  for (const name of c.folders) {
    const path = `${BASE}/${name}`;
    items.push({ name, path, isDir: true, parentFolder: BASE, depth: 1 });
    existing.set(path, "dir");
    folderPaths.push(path);
    if (c.nested) {
      const inner = `${path}/Vacances`;
      items.push({ name: "Vacances", path: inner, isDir: true, parentFolder: path, depth: 2 });
      existing.set(inner, "dir");
      folderPaths.push(inner);
    }
  }
  c.files.forEach((f, i) => {
    // A top-level file named exactly like a category folder would stand where that folder is made.
    const ext = f.ext === "" && CATEGORY_NAMES.has(f.stem) ? "txt" : f.ext;
    const name = `${f.stem}${f.mark}${ext ? "." + ext : ""}`;
    const parent = f.folder < 0 || folderPaths.length === 0 ? BASE : folderPaths[f.folder % folderPaths.length];
    const path = `${parent}/${name}`;
    if (existing.has(path)) return;
    existing.set(path, "file");
    content.set(path, `${ext.toLowerCase()}|${f.content}`);
    items.push({
      name,
      path,
      isDir: false,
      extension: ext ? ext.toLowerCase() : null,
      size: 10 + f.content,
      modifiedAt: new Date(2023, 0, 1 + f.day),
      parentFolder: parent,
      depth: parent === BASE ? 1 : 2,
    });
    if (c.reading && f.facts) {
      read[path] = { docType: i % 2 ? "facture" : "administratif", folder: f.aiFolder ?? "", title: f.title ?? undefined, facts: f.facts, sure: i % 3 !== 0 };
    }
  });
  let context: OrganizationContext = { basePath: BASE, structureChoice: "new", constraints: [] };
  let root = BASE;
  if (c.structure === "detected") context = { ...context, structureChoice: "detected", referenceFolders: [...c.folders] };
  if (c.structure === "choose") {
    root = REF;
    context = { ...context, structureChoice: "choose", referencePath: REF, referenceFolders: ["Papiers", "Photos", "autres", ".cache"] };
    existing.set(REF, "dir");
    for (const name of ["Papiers", "Photos", "autres", ".cache"]) existing.set(`${REF}/${name}`, "dir");
  }
  return { items, content, read, context, root, existing };
}

async function propose(w: World, options: Partial<TidyOptions>): Promise<{ engine: TidyEngine; proposals: TidyProposal[] }> {
  const engine = new TidyEngine({
    hashFilesCommand: async (paths) => paths.map((p) => (w.content.get(p) ?? p).replace(/[^0-9a-f]/g, "a").padStart(64, "0").slice(-64)),
    readFile: async () => new Uint8Array(),
    getLanguage: () => "fr",
    reader: { READABLE_EXTENSIONS: ["pdf", "docx", "txt"], readDocumentContents: async () => w.read },
    rules: rulesWithOwner("Jean Dupont"),
    loadLearned: () => [{ key: "i:edf", folder: "../Maison/ /CON", at: 1 }],
  });
  await engine.analyzeDirectory(w.items.map((i) => ({ ...i })), BASE, { readContent: true });
  engine.setOrganizationContext(w.context);
  return { engine, proposals: await engine.generateProposals(w.items.map((i) => ({ ...i })), options) };
}

const parentOf = (p: string) => p.slice(0, p.lastIndexOf("/"));
const isUnder = (p: string, dir: string) => p.startsWith(dir + "/");

/** Carries out the actions as the safe move would, and reports every refusal the plan caused. */
function simulate(w: World, actions: readonly TidyAction[]): { faults: string[]; tree: Map<string, { kind: "file" | "dir"; id: string }> } {
  const tree = new Map<string, { kind: "file" | "dir"; id: string }>();
  for (const [p, kind] of w.existing) tree.set(p, { kind, id: p });
  const faults: string[] = [];
  const mkdirs = (dir: string) => {
    const chain: string[] = [];
    for (let p = dir; p.length > 1 && !tree.has(p); p = parentOf(p)) chain.unshift(p);
    const top = chain.length ? parentOf(chain[0]) : dir;
    if (tree.get(top)?.kind === "file") return false;
    for (const p of chain) tree.set(p, { kind: "dir", id: p });
    return true;
  };
  for (const a of actions) {
    if (a.type === "create_folder") {
      if (tree.get(a.to)?.kind === "file" || !mkdirs(a.to)) faults.push(`create over a file: ${a.to}`);
      continue;
    }
    if (!tree.has(a.from)) {
      faults.push(`source missing: ${a.from}`);
      continue;
    }
    if (a.to === a.from || isUnder(a.to, a.from)) {
      faults.push(`into itself: ${a.from} -> ${a.to}`);
      continue;
    }
    let to = a.to;
    if (tree.has(to)) {
      if (!w.existing.has(to)) {
        faults.push(`target made by the plan: ${to}`);
        continue;
      }
      const dot = a.type === "move_file" ? to.lastIndexOf(".") : -1;
      const [stem, ext] = dot > to.lastIndexOf("/") + 1 ? [to.slice(0, dot), to.slice(dot)] : [to, ""];
      for (let n = 1; tree.has(to); n++) to = `${stem} (${n})${ext}`;
    }
    if (!mkdirs(parentOf(to))) {
      faults.push(`parent is a file: ${to}`);
      continue;
    }
    for (const [p, entry] of [...tree]) {
      if (p !== a.from && !isUnder(p, a.from)) continue;
      tree.delete(p);
      tree.set(to + p.slice(a.from.length), entry);
    }
  }
  return { faults, tree };
}

function checkProposal(w: World, engine: TidyEngine, p: TidyProposal): void {
  const actions = p.actions;
  const root = w.root;
  // 1. No two actions target the same path.
  const targets = actions.map((a) => a.to);
  expect(new Set(targets).size).toBe(targets.length);

  // 2. Nothing is lost: every original file is there exactly once afterwards.
  const { faults, tree } = simulate(w, actions);
  expect(faults).toEqual([]);
  const files = [...w.existing].filter(([, k]) => k === "file").map(([p]) => p).sort();
  const after = [...tree.values()].filter((e) => e.kind === "file").map((e) => e.id).sort();
  expect(after).toEqual(files);

  // 3. Every target lies inside the root, and every folder the engine made is already clean.
  for (const a of actions) {
    expect(isUnder(a.to, root)).toBe(true);
    const segments = a.to.slice(root.length + 1).split("/");
    expect(segments.every((s) => s !== "" && s !== "." && s !== "..")).toBe(true);
    const folders = a.type === "create_folder" ? segments : segments.slice(0, -1);
    let at = root;
    for (const s of folders) {
      at = `${at}/${s}`;
      if (!w.existing.has(at)) expect(sanitizeFolderName(s), at).toBe(s);
    }
  }

  // 4. Creates first; every move lands in the root, a made folder or an existing one.
  const firstMove = actions.findIndex((a) => a.type !== "create_folder");
  const lastCreate = actions.map((a) => a.type).lastIndexOf("create_folder");
  if (firstMove >= 0) expect(lastCreate).toBeLessThan(firstMove);
  const made = new Set<string>();
  for (const a of actions) if (a.type === "create_folder") for (let d = a.to; d.length > root.length; d = parentOf(d)) made.add(d);
  for (const a of actions) {
    if (a.type === "create_folder") continue;
    const parent = parentOf(a.to);
    expect(parent === root || made.has(parent) || w.existing.get(parent) === "dir", a.to).toBe(true);
  }
  // Reusing a structure makes only top-level folders it lacks, and puts nothing into a reused
  // folder that neither its name nor its content asks for.
  const allowed = engine.getTargetRootAndAllowedFolders().allowedFolders;
  if (allowed.length > 0) {
    for (const a of actions) {
      if (a.type === "create_folder") expect(allowed.includes(a.to.slice(root.length + 1)) || a.to.slice(root.length + 1).includes("/"), a.to).toBe(false);
    }
    for (const a of actions) {
      const folder = a.type === "move_file" ? a.to.slice(root.length + 1).split("/")[0] : null;
      // A catch-all of the user's ("autres") is where files of no known kind belong.
      if (!folder || !allowed.includes(folder) || detectFolderPurpose(folder).keywords.length > 0 || /^(autres?|divers|misc)$/i.test(folder)) continue;
      const holds = [...w.existing].some(([p, kind]) => kind === "file" && isUnder(p, `${root}/${folder}`));
      expect(holds, `${a.from} went into ${folder}, which says nothing and holds nothing`).toBe(true);
    }
  }

  // 5. Files of subfolders move only with a merged folder; simple renames only to avoid a clash;
  //    only exact copies go to Doublons.
  for (const a of actions) {
    if (a.type !== "move_file") continue;
    if (engine.fileClassifications.get(a.from)?.shouldNotMove) expect(a.mergeFrom, a.from).toBeDefined();
    if (p.id === "simple" && a.newName !== undefined) {
      const dot = a.fileName!.lastIndexOf(".");
      const [stem, ext] = dot > 0 ? [a.fileName!.slice(0, dot), a.fileName!.slice(dot)] : [a.fileName!, ""];
      expect(a.newName).toMatch(new RegExp(`^${stem.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}_\\d+${ext.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`));
    }
    if (a.category === "Doublons") {
      const twins = [...w.content].filter(([path, value]) => value === w.content.get(a.from) && path !== a.from);
      expect(twins.length, a.from).toBeGreaterThan(0);
    }
  }
}

const plain = { renameDocuments: false, renameImages: false, renameOthers: false, dateFolders: "none", imageFormatFolders: false, profile: "personal", ownCompany: "" } as const;
const one = (stem: string, ext: string, folder: number, content: number) => ({ stem, mark: "", ext, folder, content, day: 0, facts: null, title: null, aiFolder: null });

// Failing cases found by the generator, kept.
const REGRESSIONS: Case[] = [
  // A merged folder's create came after the moves.
  { folders: ["Image"], nested: false, files: [one("Rapport", "pdf", -1, 0)], options: { ...plain, organizeFolders: true }, structure: "new", reading: false },
  // A file was sent to a reused folder named Doublons.
  { folders: ["Doublons"], nested: false, files: [one("Rapport", "pdf", -1, 0)], options: { ...plain, organizeFolders: false }, structure: "detected", reading: false },
  // Merged subfolders met an existing Images/Vacances and each other.
  { folders: ["Image", "images", "Images"], nested: true, files: [], options: { ...plain, organizeFolders: true }, structure: "new", reading: false },
  // A top-level Vacances was merged into an existing Doublons/Vacances.
  { folders: ["Vacances", "Doublons"], nested: true, files: [one("Rapport", "pdf", 0, 0)], options: { ...plain, organizeFolders: true }, structure: "new", reading: false },
];

describe("proposal properties", () => {
  it("hold for generated folders, options and structure choices", async () => {
    await fc.assert(
      fc.asyncProperty(caseArb, async (c) => {
        const w = makeWorld(c);
        const first = await propose(w, c.options);
        for (const p of first.proposals) checkProposal(w, first.engine, p);
        // 6. The same input gives the same proposals.
        const second = await propose(w, c.options);
        expect(second.proposals).toEqual(first.proposals);
      }),
      { numRuns: 200, examples: REGRESSIONS.map((c) => [c]) },
    );
  }, 120_000);
});
