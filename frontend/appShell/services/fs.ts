// The file-system service. Every path must lie in the file-system scope, else the call
// rejects with "forbidden path: <path>".
import { invoke } from "../ipc";
import { bytesFromBase64, inShell } from "./outside";

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  /** Modification, access and creation times; null where the file system keeps none. */
  mtime: Date | null;
  atime: Date | null;
  birthtime: Date | null;
  readonly: boolean;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

interface RawInfo extends Omit<FileInfo, "mtime" | "atime" | "birthtime"> {
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
}

const NO_INFO: FileInfo = {
  isFile: false,
  isDirectory: false,
  isSymlink: false,
  size: 0,
  mtime: null,
  atime: null,
  birthtime: null,
  readonly: false,
};

const date = (ms: number | null) => (ms === null ? null : new Date(ms));
const infoOf = (raw: RawInfo): FileInfo => ({ ...raw, mtime: date(raw.mtime), atime: date(raw.atime), birthtime: date(raw.birthtime) });

export function exists(path: string): Promise<boolean> {
  return inShell("fs", false, () => invoke<boolean>("plugin:fs|exists", { path }));
}

/** Follows symbolic links. */
export function stat(path: string): Promise<FileInfo> {
  return inShell("fs", NO_INFO, async () => {
    return infoOf(await invoke<RawInfo>("plugin:fs|stat", { path }));
  });
}

/** One answer of `statMany`: the file's information, or the error `stat` would have rejected with. */
export type StatAnswer = { info: FileInfo } | { error: string };

/** `stat` of each path in one call, answers in the order of `paths`. */
export function statMany(paths: readonly string[]): Promise<StatAnswer[]> {
  return inShell("fs", paths.map((): StatAnswer => ({ info: NO_INFO })), async () => {
    const raw = await invoke<({ ok: RawInfo } | { error: string })[]>("plugin:fs|stat_many", { paths });
    return raw.map((r): StatAnswer => ("ok" in r ? { info: infoOf(r.ok) } : { error: r.error }));
  });
}

export function readDir(path: string): Promise<DirEntry[]> {
  return inShell("fs", [], () => invoke<DirEntry[]>("plugin:fs|read_dir", { path }));
}

export function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return inShell("fs", undefined, () => invoke<void>("plugin:fs|mkdir", { path, options }));
}

/** Overwrites the target when it exists. */
export function copyFile(fromPath: string, toPath: string): Promise<void> {
  return inShell("fs", undefined, () => invoke<void>("plugin:fs|copy_file", { fromPath, toPath }));
}

export function readFile(path: string): Promise<Uint8Array> {
  return inShell("fs", new Uint8Array(), async () => bytesFromBase64(await invoke<string>("plugin:fs|read_file", { path })));
}

export function readTextFile(path: string): Promise<string> {
  return readFile(path).then((bytes) => new TextDecoder().decode(bytes));
}

export interface WriteOptions {
  append?: boolean;
  create?: boolean;
  createNew?: boolean;
}

export function writeTextFile(path: string, data: string, options: WriteOptions = {}): Promise<void> {
  return inShell("fs", undefined, () => invoke<void>("plugin:fs|write_text_file", { path, data, options }));
}
