// Typed calls of the program's own native commands (not the framework services). Each is a
// thin `invoke`: outside the desktop shell it rejects, and the callers decide what that means.
import { invoke } from "./ipc";

export interface MoveFileSafeArgs {
  from: string;
  to: string;
  root: string | null;
  /** An undo putting the item back: it comes back even where the trash cannot take the source. */
  restore?: boolean;
}

export interface MoveFilesSafeArgs {
  from: string[];
  to: string[];
  root: string | null;
  restore?: boolean;
}
export type MoveAnswer = { ok: string } | { error: string };

/** One model profile as the local AI runtime reports it. */
export interface LocalAiProfileInfo {
  id: string;
  name: string;
  /** Bytes still to download for this profile, the engine's share included. */
  downloadBytes: number;
  installed: boolean;
}

/** What the local AI runtime holds and what the machine offers (sizes in GiB). */
export interface LocalAiStatus {
  engineReady: boolean;
  /** Whether an engine can run here: installed, downloadable, or the system's found. */
  engineAvailable?: boolean;
  modelReady: boolean;
  running: boolean;
  port: number | null;
  modelName: string;
  profile: string;
  profiles: LocalAiProfileInfo[];
  diskBytes: number;
  remainingBytes: number;
  totalRamGb: number;
  freeDiskGb: number;
  minRamGb: number;
  minDiskGb: number;
  gpu: string | null;
  cpuName: string;
}

/** Payload of the "local-ai:progress" event. */
export interface LocalAiProgress {
  stage: "engine" | "model" | "verify" | "start";
  percent: number;
  downloaded: number;
  total: number;
}

export const LOCAL_AI_PROGRESS_EVENT = "local-ai:progress";

/** One file's text excerpt; the marks are present only when true (images only). */
export interface Excerpt {
  path: string;
  text: string;
  docLike?: true;
  photo?: true;
}

export interface ExtractTextExcerptsArgs {
  paths: string[];
  /** Bounded to 40..2000 characters by the program. */
  maxChars: number;
  /** Recognise images and scanned PDFs; null or absent means off. */
  ocr?: boolean | null;
}

export interface CommandFolderNode {
  id: string;
  name: string;
  children?: CommandFolderNode[];
}

/** One scanned entry of a folder inventory. */
export interface InventoryEntry {
  name: string;
  path: string;
  is_dir: boolean;
  /** Lower case, without dot; files only. */
  extension?: string | null;
  /** Bytes; files only. */
  size?: number | null;
  /** Seconds since 1970. */
  modifiedAt?: number | null;
}

export interface Inventory {
  entries: InventoryEntry[];
  total_elements: number;
  files: number;
  folders: number;
  truncated: boolean;
}

export interface AutoWatchStatus {
  zones: string[];
  paused: boolean;
  /** By zone: when the earliest file still settling or not yet reported was first seen (ms). */
  unsettled: Record<string, number>;
  /** By zone: those files' paths. */
  unsettledPaths?: Record<string, string[]>;
}

/** One entry of a folder listing; a link to a folder lists as a "directory". */
export interface FileSystemItem {
  name: string;
  path: string;
  type: "file" | "directory";
  size: number | null;
  modifiedAt: string | null;
}

export const commands = {
  /** Makes `basePath` (which must not exist) and the tree inside it; resolves with the paths made. */
  create_folder_structure: (basePath: string, folders: readonly CommandFolderNode[]) =>
    invoke<string[]>("create_folder_structure", { basePath, folders }),
  /** Sends a file or folder to the trash; never deletes. */
  move_to_trash: (path: string) => invoke<null>("move_to_trash", { path }),
  /** Shows a folder (or a file's folder) in the file manager. */
  open_in_explorer: (path: string) => invoke<string>("open_in_explorer", { path }),
  /** The bounded inventory of a folder's tree. */
  scan_directory_inventory: (path: string) => invoke<Inventory>("scan_directory_inventory", { path }),
  /** One lower-case hexadecimal SHA-256 digest, or null, per path. */
  hash_files: (paths: string[]) => invoke<(string | null)[]>("hash_files", { paths }),
  /** Resolves with the final target path; rejects with the command's error code text. */
  move_file_safe: (args: MoveFileSafeArgs) => invoke<string>("move_file_safe", { ...args }),
  /**
   * `move_file_safe` for each pair in order, one answer each (its final path, or its error text);
   * the answers stop after the first "exists", so the caller picks that item's free name before the
   * moves after it.
   */
  move_files_safe: (args: MoveFilesSafeArgs) => invoke<MoveAnswer[]>("move_files_safe", { ...args }),
  /** Hands an https address to the system's browser. */
  open_url: (url: string) => invoke<null>("open_url", { url }),
  /** Excerpts in the order of `paths`; files that give no text are left out, so match by `path`. */
  extract_text_excerpts: (args: ExtractTextExcerptsArgs) =>
    invoke<Excerpt[]>("extract_text_excerpts", { ...args }),
  /** True when the program was started at log-on ("--background"). */
  started_in_background: () => invoke<boolean>("started_in_background"),
  /** Ends the program with exit code 0. */
  quit_app: () => invoke<null>("quit_app"),
  /** True when the folder was empty and is gone; false when it holds something. */
  remove_dir_if_empty: (path: string) => invoke<boolean>("remove_dir_if_empty", { path }),
  /** Per folder, in order: its files' extension counts (lower case, "" for none). */
  folder_format_counts: (paths: string[]) => invoke<Record<string, number>[]>("folder_format_counts", { paths }),
  /** Points the watcher at these folders; resolves with the ones now watched. */
  auto_watch_set: (zones: string[]) => invoke<string[]>("auto_watch_set", { zones }),
  auto_watch_pause: (paused: boolean) => invoke<null>("auto_watch_pause", { paused }),
  /** The zones watched, the pause, and per zone the files still settling or not yet reported. */
  auto_watch_status: () => invoke<AutoWatchStatus>("auto_watch_status"),
  /** The names of these paths count as known in their zones: their arrival is not reported. */
  auto_watch_ignore: (paths: string[]) => invoke<null>("auto_watch_ignore", { paths }),
  /** A folder's entries, folders first, then by lower-cased name. */
  read_directory: (path: string) => invoke<FileSystemItem[]>("read_directory", { path }),
  /** The lower-cased names the folder hides (its ".hidden" list). */
  hidden_names: (path: string) => invoke<string[]>("hidden_names", { path }),
  /** Opens a file with its default application. */
  open_document: (path: string) => invoke<null>("open_document", { path }),
  /** The local AI folder and the machine, read afresh. */
  local_ai_status: () => invoke<LocalAiStatus>("local_ai_status"),
  /** Installs the engine and the profile's model (null keeps the active profile); progress
   * arrives as LOCAL_AI_PROGRESS_EVENT. Rejects with a code such as "cancelled" or "disk_full:2.8". */
  local_ai_install: (profile: string | null) => invoke<null>("local_ai_install", { profile }),
  /** Asks a running install to stop at its next received bytes. */
  local_ai_cancel: () => invoke<null>("local_ai_cancel"),
  /** The model server's port, starting it when none runs (this also keeps it from idling out). */
  local_ai_start: () => invoke<number>("local_ai_start"),
  /** The running server's bearer key, or null when none is held. */
  local_ai_key: () => invoke<string | null>("local_ai_key"),
  /** Stops the model server. */
  local_ai_stop: () => invoke<null>("local_ai_stop"),
  /** Stops the server and removes the whole local AI folder. */
  local_ai_uninstall: () => invoke<null>("local_ai_uninstall"),
};
