// Folder names typed by people or taken from documents become one safe path segment.

// < > : " / \ | ? * and the control characters.
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f]/g;
const DEVICE = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;
const MAX_FOLDER_NAME = 120;

function trimEnd(text: string): string {
  return text.replace(/[. ]+$/, "").trim();
}

/** One folder name, or "" when nothing usable is left (".", "..", only dots and spaces). */
export function sanitizeFolderName(name: string): string {
  let text = trimEnd(String(name ?? "").replace(UNSAFE, " ").replace(/\s+/g, " ").trim());
  if (text === "." || text === "..") return "";
  if (DEVICE.test(text.split(".")[0].trim())) text += "_";
  // Cut by code points so no half of a character beyond the basic plane is kept.
  const points = Array.from(text);
  if (points.length > MAX_FOLDER_NAME) text = points.slice(0, MAX_FOLDER_NAME).join("");
  return trimEnd(text);
}

export interface SanitizableFolder {
  id: string;
  name: string;
  children?: SanitizableFolder[];
}

/** Cleans every name; a node whose name cleans to nothing goes with its children. */
export function sanitizeFolderTree<T extends SanitizableFolder>(nodes: readonly T[]): T[] {
  const out: T[] = [];
  for (const node of nodes) {
    const name = sanitizeFolderName(node.name);
    if (!name) continue;
    const children = node.children ? sanitizeFolderTree(node.children) : [];
    const copy = { ...node, name } as T;
    if (children.length > 0) copy.children = children;
    else delete copy.children;
    out.push(copy);
  }
  return out;
}
