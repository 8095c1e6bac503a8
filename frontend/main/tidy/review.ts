// The review of a proposal: its moves as rows the user can exclude, rename or send elsewhere.
import { cutText } from "./options";
import { fileExtension } from "./files";
import { trimTrailingSeparators } from "../../appShell/paths";

export interface TidyActionLike {
  type: string;
  from?: string;
  to?: string;
  fileName?: string;
  newName?: string;
  mergeFrom?: string;
  review?: "unread" | "unsure" | "unknown_type";
  topic?: string;
}

export interface ProposalOverride {
  excluded?: true;
  name?: string | null;
  destRel?: string;
}
export type ProposalOverrides = Readonly<Record<string, ProposalOverride>>;

export interface ProposalItem {
  fromPath: string;
  originalName: string;
  proposedName: string;
  finalName: string;
  destDir: string;
  destRel: string;
  group: string;
  ext: string;
  excluded: boolean;
  renamed: boolean;
  edited: boolean;
  isDir: boolean;
  movedByUser: boolean;
  mergeFrom?: string;
  mergeFromName?: string;
  review?: "unread" | "unsure" | "unknown_type";
  topic?: string;
}

export const REVIEW_REASON_KEYS = {
  unread: "rvReviewUnread",
  unsure: "rvReviewUnsure",
  unknown_type: "rvReviewUnknownType",
} as const;

export const PROPOSAL_GROUP_ORDER = ["Documents", "Images", "Audio", "Vidéos", "Archives", "Exécutables", "Autres"];
const DUPLICATES_GROUP = "Doublons";
export const USER_FILE_NAME_MAX = 180;

/** The path without trailing separators. Only this platform's separator splits a path: "\" is a name character here. */
export function toSlashPath(path: string): string {
  return trimTrailingSeparators(path);
}

const lastSegment = (path: string) => path.slice(path.lastIndexOf("/") + 1);
const own = <T>(map: Readonly<Record<string, T>>, key: string): T | undefined => (Object.hasOwn(map, key) ? map[key] : undefined);

export function buildProposalItems(
  actions: readonly TidyActionLike[],
  root: string,
  overrides: ProposalOverrides,
  keepNameExts: ReadonlySet<string>,
): ProposalItem[] {
  const base = toSlashPath(root);
  const items: ProposalItem[] = [];
  for (const a of actions) {
    if (a.type !== "move_file" && a.type !== "move_folder") continue;
    const target = toSlashPath(a.to ?? "");
    const isDir = a.type === "move_folder";
    const originalName = a.fileName || lastSegment(target) || "";
    const proposedName = a.newName || originalName;
    const ext = isDir ? "" : fileExtension(originalName);
    const fromPath = a.from ?? "";
    const o = own(overrides, fromPath) ?? {};
    const movedByUser = !isDir && typeof o.destRel === "string";
    const destDir = movedByUser ? (o.destRel ? `${base}/${o.destRel}` : base) : target.slice(0, Math.max(0, target.lastIndexOf("/")));
    const destRel = destDir.startsWith(`${base}/`) ? destDir.slice(base.length + 1) : "";
    let finalName = proposedName;
    if (keepNameExts.has(ext)) finalName = originalName;
    if (isDir || o.name === null) finalName = originalName;
    else if (typeof o.name === "string") finalName = o.name;
    const item: ProposalItem = {
      fromPath,
      originalName,
      proposedName,
      finalName,
      destDir,
      destRel,
      group: destRel.split("/")[0] ?? "",
      ext,
      excluded: o.excluded === true,
      renamed: finalName !== originalName,
      edited: !isDir && "name" in o,
      isDir,
      movedByUser,
    };
    if (a.mergeFrom) {
      item.mergeFrom = a.mergeFrom;
      item.mergeFromName = lastSegment(toSlashPath(a.mergeFrom));
    }
    if (a.review) item.review = a.review;
    if (a.topic) item.topic = a.topic;
    items.push(item);
  }
  return items;
}

export type OverrideChange =
  | { kind: "exclude"; paths: readonly string[]; excluded: boolean }
  | { kind: "name"; name?: string | null }
  | { kind: "move"; destRel?: string };

/** The one way to change the overrides; an override with nothing left leaves the map. */
export function setProposalOverride(overrides: ProposalOverrides, path: string, change: OverrideChange): Record<string, ProposalOverride> {
  const out: Record<string, ProposalOverride> = Object.assign(Object.create(null), overrides);
  const edit = (p: string, f: (o: ProposalOverride) => void) => {
    const o: ProposalOverride = { ...(own(out, p) ?? {}) };
    f(o);
    if (o.excluded === undefined && !("name" in o) && o.destRel === undefined) delete out[p];
    else out[p] = o;
  };
  if (change.kind === "exclude") {
    for (const p of change.paths) edit(p, (o) => (change.excluded ? (o.excluded = true) : delete o.excluded));
  } else if (change.kind === "name") {
    edit(path, (o) => (change.name === undefined ? delete o.name : (o.name = change.name)));
  } else {
    edit(path, (o) => (change.destRel === undefined ? delete o.destRel : (o.destRel = change.destRel)));
  }
  return out;
}

export function toggleKeepExt(list: readonly string[], ext: string): string[] {
  return list.includes(ext) ? list.filter((e) => e !== ext) : [...list, ext];
}

/**
 * A typed file name made safe: unsafe characters become spaces, the result is trimmed of
 * trailing dots and spaces and keeps the original extension. The stem is cut first, so the
 * whole name stays within 180 characters and never loses its extension.
 */
export function cleanUserFileName(typed: string, originalName: string): string | null {
  const cleaned = typed
    .replace(/[<>:"/\\|?*\u0000-\u001f\u007f]/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/[. ]+$/, "");
  if (cleaned === "" || /^\.+$/.test(cleaned)) return null;
  const originalExt = fileExtension(originalName);
  const needsExt = originalExt !== "" && fileExtension(cleaned) !== originalExt;
  if (!needsExt) return cutText(cleaned, USER_FILE_NAME_MAX).replace(/[. ]+$/, "") || null;
  const suffix = `.${originalName.slice(originalName.lastIndexOf(".") + 1)}`;
  const stem = cutText(cleaned, USER_FILE_NAME_MAX - Array.from(suffix).length).replace(/[. ]+$/, "");
  return stem ? `${stem}${suffix}` : null;
}

const collator = new Intl.Collator(undefined, { numeric: true });

function groupRank(id: string): number {
  if (id === DUPLICATES_GROUP) return PROPOSAL_GROUP_ORDER.length + 1;
  const i = PROPOSAL_GROUP_ORDER.indexOf(id);
  return i < 0 ? PROPOSAL_GROUP_ORDER.length : i;
}

export function groupProposalItems(items: readonly ProposalItem[]): { id: string; items: ProposalItem[] }[] {
  const groups = new Map<string, ProposalItem[]>();
  for (const item of items) groups.set(item.group, [...(groups.get(item.group) ?? []), item]);
  return [...groups.entries()]
    .map(([id, list]) => ({
      id,
      items: list.sort((a, b) => collator.compare(a.destRel, b.destRel) || collator.compare(a.originalName, b.originalName)),
    }))
    .sort((a, b) => groupRank(a.id) - groupRank(b.id) || collator.compare(a.id, b.id));
}

export interface ProposalStatsValue {
  moved: number;
  movedFolders: number;
  renamed: number;
  excluded: number;
  duplicates: number;
  folders: number;
  toReview: number;
}

export function proposalStats(items: readonly ProposalItem[]): ProposalStatsValue {
  const kept = items.filter((i) => !i.excluded);
  const folders = new Set<string>();
  for (const i of kept) {
    const parts = i.destRel.split("/").filter(Boolean);
    for (let n = 1; n <= parts.length; n++) folders.add(parts.slice(0, n).join("/"));
  }
  return {
    moved: kept.filter((i) => !i.isDir).length,
    movedFolders: kept.filter((i) => i.isDir).length,
    renamed: kept.filter((i) => i.renamed).length,
    excluded: items.length - kept.length,
    duplicates: kept.filter((i) => i.group === DUPLICATES_GROUP).length,
    folders: folders.size,
    toReview: kept.filter((i) => i.review).length,
  };
}

export function countItemsByFolder(items: readonly ProposalItem[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const i of items) if (!i.excluded && i.destRel) counts.set(i.destRel, (counts.get(i.destRel) ?? 0) + 1);
  return counts;
}

export interface DestinationNode {
  id: string;
  name: string;
  children: DestinationNode[];
}

export function buildDestinationTree(rootName: string, paths: readonly string[], counts: ReadonlyMap<string, number>): DestinationNode {
  const root: DestinationNode = { id: rootName, name: rootName, children: [] };
  for (const path of paths) {
    let node = root;
    let rel = "";
    for (const segment of path.split(/[/\\]/).filter(Boolean)) {
      rel = rel ? `${rel}/${segment}` : segment;
      const id = `${node.id}/${segment}`;
      let child = node.children.find((c) => c.id === id);
      if (!child) {
        const n = counts.get(rel) ?? 0;
        child = { id, name: n > 0 ? `${segment} (${n})` : segment, children: [] };
        node.children.push(child);
      }
      node = child;
    }
  }
  return root;
}
