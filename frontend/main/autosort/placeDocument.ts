// One document's move into its client's folder: the client folder, the subfolder that fits its
// type, and optionally a new name made of the client, the type and the date.
import { getLanguage, type Language } from "../../appShell";
import { joinPath } from "../../appShell/paths";
import type { DocumentAnalysis } from "../analysis/analyze";
import { renderNameTemplate } from "../analysis/nameTemplate";
import { factsFromAnalysis } from "../ai/documentRequest";
import { splitFolderPath } from "../tidy";
import { clientTrees, listClientFolders, plainFoldersBelow, realLister, type ClientTreeCache, type FolderLister } from "./clientTree";
import type { AutoSortEntry } from "./config";
import type { PlannedMove, ZoneFile } from "./planner";
import { chooseSubfolder, typeFolder, type SubfolderBy, type SubfolderChoice } from "./subfolder";

export const NAME_TEMPLATE = "{client} – {type} – {date}";
const OTHER_TREES = 12;

export interface PlacementWorld {
  trees: ClientTreeCache;
  lister: FolderLister;
  listClients(root: string): Promise<string[]>;
  language(): Language;
}

export const realPlacementWorld: PlacementWorld = { trees: clientTrees, lister: realLister, listClients: listClientFolders, language: getLanguage };

export function subfolderByOf(entry: AutoSortEntry): SubfolderBy {
  const by = entry.preset.reading?.subfolderBy;
  return by === "type" || by === "none" ? by : "group";
}

export function destinationRootOf(entry: AutoSortEntry): string {
  const root = entry.preset.destinationRoot;
  return typeof root === "string" ? root.trim() : "";
}

/**
 * The client's folder name when it is one plain folder name that cleaning leaves as it is;
 * anything else (separators, "..", names a folder cannot have) gives none, so that a client
 * name never reaches another folder than its own.
 */
export function clientFolderName(client: string | null | undefined): string | null {
  if (typeof client !== "string" || client.trim() === "") return null;
  const segments = splitFolderPath(client);
  return segments.length === 1 && segments[0] === client && !/\p{Cc}/u.test(client) ? client : null;
}

/** The type the placement may use: none while the analysis still doubts it. */
export function settledType(analysis: DocumentAnalysis): DocumentAnalysis["type"] {
  return analysis.review.reasons.includes("unknown_type") ? null : analysis.type;
}

/** "Dupont – Relevé de compte – 2024-03-31.pdf", or null when the name stays. */
export function placedName(fileName: string, analysis: DocumentAnalysis, client: string, language: Language): string | null {
  if (!settledType(analysis) || !analysis.date || !client) return null;
  const dot = fileName.lastIndexOf(".");
  const base = dot > 0 ? fileName.slice(0, dot) : fileName;
  const extension = dot > 0 ? fileName.slice(dot) : "";
  const analysed = { ...analysis, type: settledType(analysis) };
  const rendered = renderNameTemplate(NAME_TEMPLATE, { analysis: analysed, original: base, language, clientName: client });
  return rendered ? rendered + extension : null;
}

async function subfolderFor(
  root: string,
  client: string,
  clientDir: string,
  analysis: DocumentAnalysis,
  subfolderBy: SubfolderBy,
  world: PlacementWorld,
): Promise<SubfolderChoice | null> {
  if (subfolderBy === "none") return null;
  const type = settledType(analysis);
  const tree = await world.trees.tree(clientDir);
  let choice = chooseSubfolder(tree, [], type, analysis.date);
  if (!choice && type) {
    const others = (await world.listClients(root))
      .filter((name) => name !== client)
      .sort((a, b) => a.toLowerCase().localeCompare(b.toLowerCase()))
      .slice(0, OTHER_TREES);
    const otherTrees = await Promise.all(others.map((name) => world.trees.tree(joinPath(root, name))));
    choice = chooseSubfolder(tree, otherTrees, type, analysis.date);
  }
  if (choice?.create) world.trees.forget(clientDir);
  return choice ?? typeFolder(tree, type, subfolderBy, world.language());
}

/** The move of a document into the client's folder; null without root, reading, a usable client name or a link-free way there. */
export async function placeDocument(
  file: ZoneFile,
  analysis: DocumentAnalysis,
  entry: AutoSortEntry,
  client: string,
  world: PlacementWorld = realPlacementWorld,
): Promise<PlannedMove | null> {
  const root = destinationRootOf(entry);
  const folderName = clientFolderName(client);
  if (!entry.preset.reading?.enabled || !root || !folderName) return null;
  const clientDir = joinPath(root, folderName);
  const sub = (await subfolderFor(root, folderName, clientDir, analysis, subfolderByOf(entry), world))?.segments ?? [];
  // A link on the way (Factures pointing into another client's folder) would carry the document
  // there while the path still reads as this client's.
  if (!(await plainFoldersBelow(root, [folderName, ...sub], world.lister))) return null;
  const language = world.language();
  const newName = entry.preset.reading.rename ? placedName(file.name, analysis, folderName, language) : null;
  return {
    source: file.path,
    fileName: file.name,
    targetName: newName ?? file.name,
    targetDir: sub.reduce((dir, segment) => joinPath(dir, segment), clientDir),
    folderLabel: [folderName, ...sub].join("/"),
    facts: { ...factsFromAnalysis(analysis, language), person: folderName },
  };
}
