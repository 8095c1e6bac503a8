// The folder-name cleaner. It must answer exactly as the native one does: the Create page
// hands names cleaned here to the native command, which must not change them again. So
// control characters are Unicode category Cc, white space is Unicode White_Space (not the
// regular-expression \s set, which adds U+FEFF), and the length limit counts code points.
import type { FolderNode } from "../shared/folderNode";

const MAX_CODE_POINTS = 120;
const WHITE_SPACE = "\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000";
const RESERVED = /[<>:"/\\|?*\u0000-\u001f\u007f-\u009f]/g;
const WHITE_RUN = new RegExp(`[${WHITE_SPACE}]+`, "g");
const EDGE_WHITE = new RegExp(`^[${WHITE_SPACE}]+|[${WHITE_SPACE}]+$`, "g");
const TRAILING_DOTS_SPACES = /[. ]+$/;
// Without the u flag, case folding never maps a non-ASCII letter onto an ASCII one.
const DEVICE_NAME = /^(?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$/i;

/** One safe folder-name component, or "" when the name cannot become a folder name. */
export function sanitizeFolderName(name: string): string {
  let s = String(name ?? "").replace(RESERVED, " ");
  s = s.replace(WHITE_RUN, " ").replace(EDGE_WHITE, "");
  s = s.replace(TRAILING_DOTS_SPACES, "").replace(EDGE_WHITE, "");
  if (s === "" || s === "." || s === "..") return "";
  const dot = s.indexOf(".");
  const stem = (dot < 0 ? s : s.slice(0, dot)).replace(EDGE_WHITE, "");
  // A name already marked is left alone, so that cleaning a clean name changes nothing.
  if (DEVICE_NAME.test(stem) && !s.endsWith("_")) s += "_";
  if (s.length > MAX_CODE_POINTS) {
    const points = Array.from(s);
    if (points.length > MAX_CODE_POINTS) s = points.slice(0, MAX_CODE_POINTS).join("");
  }
  return s.replace(TRAILING_DOTS_SPACES, "");
}

/** The tree with every name cleaned; a node whose name cleans to nothing goes with its sub-tree. */
export function sanitizeFolderTree<T extends FolderNode>(nodes: readonly T[]): T[] {
  const out: T[] = [];
  for (const node of nodes ?? []) {
    const name = sanitizeFolderName(node.name);
    if (!name) continue;
    const copy: T = { ...node, name };
    const children = node.children ? sanitizeFolderTree(node.children) : [];
    if (children.length > 0) copy.children = children;
    else delete copy.children;
    out.push(copy);
  }
  return out;
}
