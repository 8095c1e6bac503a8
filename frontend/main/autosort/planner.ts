// Where each new file or folder of a zone goes under the zone's template. Pure apart from the
// file date and the format counts, which are asked of the world passed in.
import { getLanguage, type Language } from "../../appShell";
import { commands } from "../../appShell/commands";
import { joinPath, trimTrailingSeparators } from "../../appShell/paths";
import { dateFolderSegments, getFileDate } from "../tidy";
import { fileExtension } from "../tidy";
import {
  chooseFolderRule,
  isOthersRule,
  othersFolderName,
  ruleExtensionSet,
  ruleFolderName,
  ruleFolderPath,
  rulesDeepestFirst,
  splitFolderPath,
} from "../tidy";
import type { TidyRule, TidyTemplate } from "../tidy";
import type { AutoSortEntry } from "./config";

export interface PlannedMove {
  source: string;
  fileName: string;
  targetName?: string;
  targetDir: string;
  folderLabel: string;
  isDir?: boolean;
  facts?: unknown;
}

export interface ZoneFile {
  path: string;
  name: string;
  size?: number;
}

export interface PlannerWorld {
  fileDate(path: string, name: string): Promise<Date | null>;
  formatCounts(paths: string[]): Promise<Record<string, number>[]>;
}

const realWorld: PlannerWorld = {
  fileDate: (path, name) => getFileDate(path, name),
  formatCounts: (paths) => commands.folder_format_counts(paths),
};

interface Layout {
  language: Language;
  master: string[];
  base: string;
  labelPrefix: string[];
  catchAll: string;
  rules: TidyRule[];
}

/** The template's destination: base folder, label prefix and catch-all name. */
export function destinationLayout(entry: AutoSortEntry, language: Language = getLanguage()): Layout {
  const template: TidyTemplate = entry.preset;
  const rules = Array.isArray(template.rules) ? template.rules : [];
  const master = splitFolderPath(template.masterFolder ?? "");
  const destination = typeof template.destinationRoot === "string" ? template.destinationRoot.trim() : "";
  const root = destination || entry.path;
  const base = master.reduce((folder, segment) => joinPath(folder, segment), root);
  const labelPrefix = destination ? [trimTrailingSeparators(destination), ...master] : master;
  const others = rules.find((r) => isOthersRule(r, language));
  const catchAll = (others && splitFolderPath(ruleFolderName(others, language))[0]) || othersFolderName(language);
  return { language, master, base, labelPrefix, catchAll, rules };
}

function targetOf(layout: Layout, segments: string[]): { targetDir: string; folderLabel: string } {
  return {
    targetDir: segments.reduce((folder, segment) => joinPath(folder, segment), layout.base),
    folderLabel: [...layout.labelPrefix, ...segments].join("/"),
  };
}

// An unknown non-empty date mode reads as year then month.
function dateModeOf(rule: TidyRule): "" | "year" | "month" | "year-month" {
  const mode = typeof rule.dateMode === "string" ? rule.dateMode : "";
  if (mode === "" || mode === "year" || mode === "month") return mode;
  return "year-month";
}

/** One move per file, in the files' order: the deepest rule listing its extension, else the catch-all. */
export async function planRuleMoves(files: ZoneFile[], entry: AutoSortEntry, world: PlannerWorld = realWorld): Promise<PlannedMove[]> {
  const layout = destinationLayout(entry);
  const { language } = layout;
  const extensionRules = rulesDeepestFirst(layout.rules, language)
    .filter((r) => !isOthersRule(r, language))
    .map((rule) => ({ rule, extensions: ruleExtensionSet(rule) }))
    .filter((r) => r.extensions.size > 0);

  const moves: PlannedMove[] = [];
  for (const file of files) {
    const extension = fileExtension(file.name);
    const match = extension ? extensionRules.find((r) => r.extensions.has(extension))?.rule : undefined;
    let segments: string[];
    if (match) {
      segments = ruleFolderPath(match, layout.rules, language);
      const mode = dateModeOf(match);
      if (mode) {
        const date = await world.fileDate(file.path, file.name);
        if (date) segments = [...segments, ...dateFolderSegments({ dateMode: mode }, date, language)];
      }
    } else {
      segments = [layout.catchAll];
    }
    moves.push({ source: file.path, fileName: file.name, ...targetOf(layout, segments) });
  }
  return moves;
}

const folderKey = (path: string) => trimTrailingSeparators(path).toLowerCase();

/** Whole new folders of a zone, each to the rule that covers most of its files; the structure's own folders stay. */
export async function planFolderMoves(
  folders: { path: string; name: string }[],
  entry: AutoSortEntry,
  world: PlannerWorld = realWorld,
): Promise<PlannedMove[]> {
  if (folders.length === 0) return [];
  const layout = destinationLayout(entry);
  const { language } = layout;
  const ownNames = new Set(
    [
      layout.catchAll,
      layout.master[0] ?? "",
      ...layout.rules.map((r) => ruleFolderPath(r, layout.rules, language)[0] ?? ""),
    ]
      .map((n) => n.toLowerCase())
      .filter((n) => n !== ""),
  );
  const base = `${folderKey(layout.base)}/`;
  const candidates = folders.filter((f) => !ownNames.has(f.name.toLowerCase()) && !base.startsWith(`${folderKey(f.path)}/`));
  if (candidates.length === 0) return [];

  let counts: Record<string, number>[] = [];
  try {
    counts = await world.formatCounts(candidates.map((f) => f.path));
  } catch {
    counts = [];
  }
  return candidates.map((folder, i) => {
    const { rule } = chooseFolderRule(counts[i] ?? {}, layout.rules, language);
    const segments = rule ? ruleFolderPath(rule, layout.rules, language) : [layout.catchAll];
    return { source: folder.path, fileName: folder.name, ...targetOf(layout, segments.length ? segments : [layout.catchAll]), isDir: true };
  });
}
