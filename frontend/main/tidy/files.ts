// Path, name and file helpers of Tidy mode. Only ensureDir, the free-name search, the known
// folders and the file date touch the disk, through the framework's services.
import { baseName, joinPath, parentPath } from "../../appShell/paths";
import * as fs from "../../appShell/services/fs";
import { resolveDirectory } from "../../appShell/services/path";
import { rememberHomeFolder } from "../shared/paths";
import { IGNORED_NAMES, PARTIAL_EXTENSIONS, SHORTCUT_EXTENSIONS } from "./families";
import type { KnownDirs } from "./types";

export { baseName, joinPath, parentPath };

/** The lower-cased text after the last dot; empty without a dot, for a leading-only dot, or a final dot. */
export function fileExtension(name: string): string {
  const at = name.lastIndexOf(".");
  if (at <= 0 || at === name.length - 1) return "";
  return name.slice(at + 1).toLowerCase();
}

/** Both non-empty and equal once "/" and "\" are one, trailing ones dropped, and case folded. */
export function samePath(a: string, b: string): boolean {
  if (!a || !b) return false;
  const norm = (p: string) => p.replace(/\//g, "\\").replace(/\\+$/, "").toLowerCase();
  return norm(a) === norm(b);
}

/** Names a tidy leaves alone: dot and "~$" names, system litter, partial downloads, and shortcuts when asked. */
export function isIgnoredFile(name: string, ignoreShortcuts = true): boolean {
  const lower = name.toLowerCase();
  if (lower.startsWith(".") || lower.startsWith("~$") || IGNORED_NAMES.includes(lower)) return true;
  const at = lower.lastIndexOf(".");
  if (at <= 0) return false;
  const ext = lower.slice(at + 1);
  if (PARTIAL_EXTENSIONS.includes(ext)) return true;
  // On this platform the Desktop's launchers are shortcuts too.
  return ignoreShortcuts && (SHORTCUT_EXTENSIONS.includes(ext) || ext === "desktop");
}

export interface FileSystemProbe {
  exists(path: string): Promise<boolean>;
  mkdir(path: string, options: { recursive: boolean }): Promise<void>;
}

const realFs: FileSystemProbe = { exists: fs.exists, mkdir: fs.mkdir };

/** Creates the folder with its parents; every folder that did not exist joins `created`. */
export async function ensureDir(path: string, created: Set<string>, io: FileSystemProbe = realFs): Promise<void> {
  const missing: string[] = [];
  let current = path;
  while (current && !(await io.exists(current))) {
    missing.push(current);
    const parent = parentPath(current);
    if (!parent || parent === current) break;
    current = parent;
  }
  await io.mkdir(path, { recursive: true });
  for (const m of missing) created.add(m);
}

/** How many numbered names are tried before giving up on a folder that answers "exists" to all. */
export const MAX_FREE_NAME_TRIES = 9999;

export class NoFreeNameError extends Error {
  constructor(folder: string, name: string) {
    super(`no free name for ${name} in ${folder}`);
    this.name = "NoFreeNameError";
  }
}

/** The file-name limit of the file systems here, in bytes of UTF-8. */
export const NAME_MAX_BYTES = 255;

const utf8 = new TextEncoder();

/**
 * "stem (n)ext", the stem losing code points from its end when the whole would pass the
 * file-name limit: a 255-byte name must still find a free numbered one.
 */
function fittedNumbered(stem: string, n: number, ext: string): string {
  const suffix = ` (${n})${ext}`;
  let room = NAME_MAX_BYTES - utf8.encode(suffix).length;
  if (utf8.encode(stem).length <= room) return `${stem}${suffix}`;
  let kept = "";
  for (const point of stem) {
    room -= utf8.encode(point).length;
    if (room < 0) break;
    kept += point;
  }
  return `${kept}${suffix}`;
}

/** The n-th numbered form of a name: " (n)" goes before a file's extension, after a folder's name. */
export function numberedName(name: string, n: number, isDir: boolean): string {
  const at = isDir ? -1 : name.lastIndexOf(".");
  return at > 0 ? fittedNumbered(name.slice(0, at), n, name.slice(at)) : fittedNumbered(name, n, "");
}

async function firstFree(folder: string, name: string, isDir: boolean, io: Pick<FileSystemProbe, "exists">): Promise<string> {
  const plain = joinPath(folder, name);
  if (!(await io.exists(plain))) return plain;
  for (let n = 1; n <= MAX_FREE_NAME_TRIES; n++) {
    const candidate = joinPath(folder, numberedName(name, n, isDir));
    if (!(await io.exists(candidate))) return candidate;
  }
  throw new NoFreeNameError(folder, name);
}

/** A free path for a file: " (n)" goes before the extension ("report (1).pdf", ".env (1)"). */
export function uniqueFilePath(folder: string, name: string, io: Pick<FileSystemProbe, "exists"> = realFs): Promise<string> {
  return firstFree(folder, name, false, io);
}

/** A free path for a file or a folder; a folder's name is never split at a dot. */
export function uniqueTargetPath(
  folder: string,
  name: string,
  isDir: boolean,
  io: Pick<FileSystemProbe, "exists"> = realFs,
): Promise<string> {
  return firstFree(folder, name, isDir, io);
}

/**
 * Moves into `folder` under the name `uniqueTargetPath` would give, asking the move itself first:
 * the move never replaces and answers "exists" when the name is taken, so the usual case costs
 * one call instead of a look-up and a move.
 */
export async function moveToFreeName<T>(
  folder: string,
  name: string,
  isDir: boolean,
  move: (target: string) => Promise<T>,
): Promise<{ target: string; result: T }> {
  for (let n = 0; n <= MAX_FREE_NAME_TRIES; n++) {
    const target = joinPath(folder, n === 0 ? name : numberedName(name, n, isDir));
    try {
      return { target, result: await move(target) };
    } catch (error) {
      if (error !== "exists") throw error;
    }
  }
  throw new NoFreeNameError(folder, name);
}

/**
 * A known folder is usable only when it is absolute and neither "/" nor the home folder itself:
 * the user-dirs file points a removed Downloads or Desktop at the home folder, and tidying the
 * whole home by accident must not happen.
 */
export function usableKnownDir(path: string, home: string): string {
  const p = path.replace(/\/+$/, "");
  const h = home.replace(/\/+$/, "");
  if (!path.startsWith("/") || p === "" || (h !== "" && p === h)) return "";
  return path;
}

/**
 * The Downloads, Desktop and Documents folders, or null when any of them cannot be asked. A
 * folder that does not exist counts as not found: the path service names its usual place even
 * when the user has none.
 */
export async function getKnownDirs(): Promise<KnownDirs | null> {
  try {
    const [downloads, desktop, documents, home] = await Promise.all([
      resolveDirectory("Download"),
      resolveDirectory("Desktop"),
      resolveDirectory("Document"),
      resolveDirectory("Home").catch(() => ""),
    ]);
    if (home) rememberHomeFolder(home);
    const found = async (path: string) => {
      const usable = usableKnownDir(path, home);
      return usable && (await fs.exists(usable).catch(() => false)) ? usable : "";
    };
    const [d, k, c] = await Promise.all([found(downloads), found(desktop), found(documents)]);
    return { downloads: d, desktop: k, documents: c };
  } catch {
    return null;
  }
}
