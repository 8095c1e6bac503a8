// What the rule run and the undo ask of the outside world, in one place so tests can stand in
// for it. Every move is the native no-replace move; only empty folders are ever removed.
import { commands, type MoveAnswer, type MoveFileSafeArgs, type MoveFilesSafeArgs } from "../../appShell/commands";
import * as fs from "../../appShell/services/fs";
import { desktopDir } from "../../appShell/services/path";
import { ignoreWatchedPaths } from "../shared/ignored";
import { renameLibraryPaths } from "../library";

export interface TidyIo {
  readDir(path: string): Promise<fs.DirEntry[]>;
  stat(path: string): Promise<fs.FileInfo>;
  exists(path: string): Promise<boolean>;
  mkdir(path: string, options: { recursive: boolean }): Promise<void>;
  hiddenNames(path: string): Promise<string[]>;
  folderFormatCounts(paths: string[]): Promise<Record<string, number>[]>;
  /** Resolves with the final target path; rejects with the command's error text. */
  moveFileSafe(args: MoveFileSafeArgs): Promise<string>;
  /** The same move for each pair in order, one answer each. */
  moveFilesSafe(args: MoveFilesSafeArgs): Promise<MoveAnswer[]>;
  removeDirIfEmpty(path: string): Promise<boolean>;
  desktopDir(): Promise<string>;
  ignoreWatchedPaths(paths: string[]): Promise<void>;
  renameLibraryPaths(moves: { from: string; to: string }[]): void;
}

export const realTidyIo: TidyIo = {
  readDir: fs.readDir,
  stat: fs.stat,
  exists: fs.exists,
  mkdir: fs.mkdir,
  hiddenNames: commands.hidden_names,
  folderFormatCounts: commands.folder_format_counts,
  moveFileSafe: commands.move_file_safe,
  moveFilesSafe: commands.move_files_safe,
  removeDirIfEmpty: commands.remove_dir_if_empty,
  desktopDir,
  ignoreWatchedPaths,
  renameLibraryPaths,
};
