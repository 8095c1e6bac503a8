// Paths the program itself moves back into a zone (an undo): their arrival is not news.
import { commands } from "../../appShell/commands";
import { isDesktopShell } from "../../appShell/ipc";

const ignoredWatchPaths = new Set<string>();

/** Remembers the paths and tells the native watcher before resolving. */
export async function ignoreWatchedPaths(paths: string[]): Promise<void> {
  for (const path of paths) ignoredWatchPaths.add(path);
  if (paths.length > 0 && isDesktopShell()) await commands.auto_watch_ignore(paths);
}

export function isIgnoredPath(path: string): boolean {
  return ignoredWatchPaths.has(path); // names differ by letter case alone here
}
