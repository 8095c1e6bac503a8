// The path service: the user's folders and the program's own. Outside the desktop shell
// every folder is the empty text.
import { invoke } from "../ipc";
import { inShell } from "./outside";

export type BaseDirectory =
  | "Download"
  | "Desktop"
  | "Document"
  | "Home"
  | "Temp"
  | "AppConfig"
  | "AppData"
  | "AppLocalData"
  | "AppCache"
  | "AppLog";

export function resolveDirectory(directory: BaseDirectory, path?: string): Promise<string> {
  return inShell("path", "", () => invoke<string>("plugin:path|resolve_directory", { directory, path: path ?? null }));
}

export const downloadDir = () => resolveDirectory("Download");
export const desktopDir = () => resolveDirectory("Desktop");
export const documentDir = () => resolveDirectory("Document");
export const appLocalDataDir = () => resolveDirectory("AppLocalData");
