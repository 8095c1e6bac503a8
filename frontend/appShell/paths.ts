// Path texts the pages build. On this platform "/" is the only separator; "\" is an ordinary
// name character and stays inside names.
export const PATH_SEPARATOR = "/";

/** The path without trailing separators; the root stays "/". */
export function trimTrailingSeparators(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  return trimmed === "" && path.startsWith(PATH_SEPARATOR) ? PATH_SEPARATOR : trimmed;
}

/** `name` inside the folder `base`, with exactly one separator between them. */
export function joinPath(base: string, name: string): string {
  const folder = trimTrailingSeparators(base);
  const inner = name.replace(/^\/+/, "");
  return folder.endsWith(PATH_SEPARATOR) ? folder + inner : folder + PATH_SEPARATOR + inner;
}

/** The last name of the path, trailing separators ignored; the whole path when it has none. */
export function baseName(path: string): string {
  const trimmed = trimTrailingSeparators(path);
  const segment = trimmed.slice(trimmed.lastIndexOf(PATH_SEPARATOR) + 1);
  return segment || trimmed;
}

/** The folder holding the path; "/" for a top-level entry, "" for a bare name. */
export function parentPath(path: string): string {
  const trimmed = trimTrailingSeparators(path);
  const cut = trimmed.lastIndexOf(PATH_SEPARATOR);
  if (cut < 0) return "";
  return cut === 0 ? PATH_SEPARATOR : trimmed.slice(0, cut);
}

/** The non-empty segments of a path. */
export function splitPath(path: string): string[] {
  return path.split(PATH_SEPARATOR).filter((s) => s !== "");
}
