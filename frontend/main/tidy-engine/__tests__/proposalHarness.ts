// Runs the engine on a small folder: analysis, then the three proposals.
import type { TidyItem } from "../../shared/tidyItems";
import { TidyEngine, type TidyEngineServices } from "../engine";
import type { TidyOptions } from "../options";
import type { OrganizationContext, TidyAction, TidyProposal } from "../records";
import type { ContentInfo } from "../readerTypes";
import { BASE } from "./fixtures";
import { rulesWithOwner } from "./rules";

export interface Run {
  engine: TidyEngine;
  proposals: Record<"simple" | "harmonized" | "advanced", TidyProposal>;
}

export interface RunSetup {
  options?: Partial<TidyOptions>;
  context?: Partial<OrganizationContext>;
  /** Path -> content, for the digests of exact copies; other files all differ. */
  contents?: Record<string, string>;
  /** Path -> what reading the document gave. */
  read?: Record<string, ContentInfo>;
  services?: Partial<TidyEngineServices>;
  language?: "fr" | "en";
}

export async function run(items: TidyItem[], setup: RunSetup = {}): Promise<Run> {
  const contents = setup.contents ?? {};
  const engine = new TidyEngine({
    hashFilesCommand: async (paths) => paths.map((p) => (p in contents ? `${contents[p]}`.padStart(64, "0") : Array.from(p, (ch) => ch.codePointAt(0)!.toString(16)).join("").padStart(64, "f"))),
    readFile: async () => new Uint8Array(),
    getLanguage: () => setup.language ?? "fr",
    reader: setup.read ? { READABLE_EXTENSIONS: ["pdf", "docx"], readDocumentContents: async () => setup.read! } : null,
    rules: rulesWithOwner(),
    loadLearned: () => [],
    ...setup.services,
  });
  await engine.analyzeDirectory(items, BASE, { readContent: !!setup.read });
  engine.setOrganizationContext({ basePath: BASE, structureChoice: "new", constraints: [], ...setup.context });
  const list = await engine.generateProposals(items, setup.options);
  return { engine, proposals: { simple: list[0], harmonized: list[1], advanced: list[2] } };
}

/** The moves of a proposal as "from -> to relative to the base" lines, for short expectations. */
export function moves(p: TidyProposal, root: string = BASE): string[] {
  return p.actions.filter((a) => a.type !== "create_folder").map((a) => `${rel(a.from, BASE)} -> ${rel(a.to, root)}`);
}

export function creates(p: TidyProposal, root: string = BASE): string[] {
  return p.actions.filter((a) => a.type === "create_folder").map((a) => rel(a.to, root));
}

export function action(p: TidyProposal, fromName: string): TidyAction | undefined {
  return p.actions.find((a) => a.type !== "create_folder" && a.from.endsWith(`/${fromName}`));
}

const rel = (path: string, base: string) => (path.startsWith(base + "/") ? path.slice(base.length + 1) : path);
