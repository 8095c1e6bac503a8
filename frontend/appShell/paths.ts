// Paths of the user's files as text. On this platform "/" is the only separator and "\" is an
// ordinary character of a name, so a name holding "\" stays whole.

export const PATH_SEPARATOR = "/";

/** The folder without trailing separators, "/", and the name without leading separators. */
export function joinPath(folder: string, name: string): string {
  return `${folder.replace(/\/+$/, "")}/${name.replace(/^\/+/, "")}`;
}

/** The text before the last separator; empty when there is none or it is the first character. */
export function parentPath(path: string): string {
  const at = path.lastIndexOf(PATH_SEPARATOR);
  return at <= 0 ? "" : path.slice(0, at);
}

/** The text after the last separator (the whole text when there is none). */
export function baseName(path: string): string {
  return path.slice(path.lastIndexOf(PATH_SEPARATOR) + 1);
}

/** The non-empty segments of a path. */
export function splitPath(path: string): string[] {
  return path.split(PATH_SEPARATOR).filter((s) => s !== "");
}

/** The path without its trailing separators (the root "/" stays). */
export function trimTrailingSeparators(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  return trimmed === "" && path.startsWith(PATH_SEPARATOR) ? PATH_SEPARATOR : trimmed;
}
