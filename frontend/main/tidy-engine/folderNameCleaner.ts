// The one folder-name cleaner of the pages. It gives the same answer as the native
// `names::safe_component`, so a name cleaned here reaches the disk unchanged.
import type { FolderNode } from "../create/folderNode";

const MAX_CODE_POINTS = 120;
// The nine characters no file name may hold on Windows, and every control character (Cc).
const RESERVED = /[<>:"/\\|?*\p{Cc}]/gu;
const WHITE_RUN = /\p{White_Space}+/gu;
const EDGE_WHITE = /^\p{White_Space}+|\p{White_Space}+$/gu;
const DEVICE_NAME = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

function dropTrailingDotsAndSpaces(text: string): string {
  return text.replace(/[. ]+$/u, "");
}

/** A usable folder name, or "" when nothing usable is left. Never throws. */
export function sanitizeFolderName(name: string): string {
  if (typeof name !== "string") return "";
  let text = name.replace(RESERVED, " ").replace(WHITE_RUN, " ").replace(EDGE_WHITE, "");
  text = dropTrailingDotsAndSpaces(text).replace(EDGE_WHITE, "");
  if (text === "" || text === "." || text === "..") return "";
  const dot = text.indexOf(".");
  const stem = (dot < 0 ? text : text.slice(0, dot)).replace(EDGE_WHITE, "");
  if (DEVICE_NAME.test(stem)) text += "_";
  const points = Array.from(text);
  if (points.length > MAX_CODE_POINTS) text = points.slice(0, MAX_CODE_POINTS).join("");
  return dropTrailingDotsAndSpaces(text);
}

/** Every name cleaned; a folder whose name cleans to nothing goes with its whole sub-tree. */
export function sanitizeFolderTree<T extends FolderNode>(folders: readonly T[]): T[] {
  const out: T[] = [];
  for (const node of folders) {
    const name = sanitizeFolderName(node.name);
    if (!name) continue;
    const copy: T = { ...node, name };
    const children = Array.isArray(node.children) ? sanitizeFolderTree(node.children) : [];
    if (children.length > 0) copy.children = children;
    else delete copy.children;
    out.push(copy);
  }
  return out;
}
