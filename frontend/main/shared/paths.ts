// Path texts for display only.

const WINDOWS_PROFILE = /^[A-Za-z]:[\\/]users[\\/][^\\/]+/i;
const UNIX_HOME = /^\/(?:home|Users)\/[^/]+/;

// The user's home as the path service gave it (it need not be under /home).
let knownHome = "";

/** Remembers the home folder so that paths under it show as "~/…". */
export function rememberHomeFolder(home: string): void {
  knownHome = home.length > 1 ? home.replace(/\/+$/, "") : "";
}

/** Replaces a leading user-profile or home folder with "~". */
export function shortenHomePath(path: string | null | undefined): string {
  if (!path) return "";
  if (knownHome && (path === knownHome || path.startsWith(`${knownHome}/`))) return `~${path.slice(knownHome.length)}`;
  return path.replace(WINDOWS_PROFILE, "~").replace(UNIX_HOME, "~");
}

/** The text after the last "/" or "\" once trailing separators are removed; the whole path when that is empty. */
export function lastPathSegment(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, "");
  const segment = trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1);
  return segment || path;
}
