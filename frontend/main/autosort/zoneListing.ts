// A zone's direct entries as the catch-up and the folder poll see them: hidden, ignored,
// linked and self-moved entries left out.
import { commands } from "../../appShell/commands";
import { desktopDir } from "../../appShell/services/path";
import * as fs from "../../appShell/services/fs";
import { joinPath } from "../../appShell/paths";
import { isIgnoredFile, samePath } from "../tidy";
import { isIgnoredPath } from "../shared/ignored";

export interface ZoneEntry {
  path: string;
  name: string;
  size: number;
  isDir: boolean;
  /** Creation time, else modification time, in epoch ms. */
  createdAt: number | null;
  modifiedAt: number | null;
  filled?: boolean;
}

/** The time the catch-up compares with the watermark: creation, else modification, in epoch ms. */
export function fileTime(info: fs.FileInfo): number | null {
  const time = info.birthtime ?? info.mtime;
  return time ? time.getTime() : null;
}

async function isDesktopZone(zone: string): Promise<boolean> {
  try {
    return samePath(zone, await desktopDir());
  } catch {
    return false;
  }
}

export async function listZone(zone: string, foldersOnly = false): Promise<ZoneEntry[]> {
  const desktop = await isDesktopZone(zone);
  const hidden = new Set(await commands.hidden_names(zone).catch(() => [] as string[]));
  const entries = await fs.readDir(zone).catch(() => [] as fs.DirEntry[]);
  const out: ZoneEntry[] = [];
  for (const entry of entries) {
    const name = entry.name;
    if (!name || name.startsWith(".") || hidden.has(name.toLowerCase()) || entry.isSymlink) continue;
    if (foldersOnly && !entry.isDirectory) continue;
    if (!entry.isDirectory && isIgnoredFile(name, desktop)) continue;
    const path = joinPath(zone, name);
    if (isIgnoredPath(path)) continue;
    let info: fs.FileInfo;
    try {
      info = await fs.stat(path);
    } catch {
      continue;
    }
    const item: ZoneEntry = {
      path,
      name,
      size: info.size ?? 0,
      isDir: info.isDirectory,
      createdAt: fileTime(info),
      modifiedAt: info.mtime ? info.mtime.getTime() : null,
    };
    if (info.isDirectory) item.filled = (await fs.readDir(path).catch(() => [])).length > 0;
    out.push(item);
  }
  return out;
}
