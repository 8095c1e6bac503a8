// How this platform's file system compares names. Here two names that differ only by letter
// case are two files; the Windows build sets this to true.
export const FILE_NAMES_IGNORE_CASE = false;

/** The key under which two names are the same file name on this platform. */
export function fileNameKey(name: string, ignoreCase: boolean = FILE_NAMES_IGNORE_CASE): string {
  return ignoreCase ? name.toLowerCase() : name;
}
