// Typed calls of the program's own native commands (not the framework services). Each is a
// thin `invoke`: outside the desktop shell it rejects, and the callers decide what that means.
import { invoke } from "./ipc";

export interface MoveFileSafeArgs {
  from: string;
  to: string;
  root: string | null;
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

export const commands = {
  /** The bounded inventory of a folder's tree. */
  scan_directory_inventory: (path: string) => invoke<Inventory>("scan_directory_inventory", { path }),
  /** One lower-case hexadecimal SHA-256 digest, or null, per path. */
  hash_files: (paths: string[]) => invoke<(string | null)[]>("hash_files", { paths }),
  /** Resolves with the final target path; rejects with the command's error code text. */
  move_file_safe: (args: MoveFileSafeArgs) => invoke<string>("move_file_safe", { ...args }),
  /** Hands an https address to the system's browser. */
  open_url: (url: string) => invoke<null>("open_url", { url }),
  /** True when the program was started at log-on ("--background"). */
  started_in_background: () => invoke<boolean>("started_in_background"),
  /** Ends the program with exit code 0. */
  quit_app: () => invoke<null>("quit_app"),
};
