// Shows folder names of the built-in trees in the interface language. Display and editing only:
// nothing stored is rewritten, and names outside the table stay as they are.
import type { Language } from "../../appShell/i18n";
import type { FolderNode } from "../shared/folderNode";
import { FOLDER_NAME_TRANSLATIONS } from "./folderNameTable";

export { FOLDER_NAME_TRANSLATIONS } from "./folderNameTable";

const toEnglish = new Map<string, string>();
const toFrench = new Map<string, string>();
for (const [fr, en] of FOLDER_NAME_TRANSLATIONS) {
  if (!toEnglish.has(fr)) toEnglish.set(fr, en);
  toFrench.set(en, fr); // the later pair wins ("Accounting" -> "Comptabilité")
}

/** Exact-match translation (case, accents and spaces count); unknown names come back unchanged. */
export function translateFolderName(name: string, language: Language | string): string {
  const table = language === "en" ? toEnglish : toFrench;
  return table.get(name) ?? name;
}

/** A new tree of the same shape with every name translated; ids and other fields are kept. */
export function translateFolderTree<T extends FolderNode>(folders: readonly T[], language: Language | string): T[] {
  return folders.map((node) => {
    const copy = { ...node, name: translateFolderName(node.name, language) };
    if (node.children) copy.children = translateFolderTree(node.children, language);
    return copy;
  });
}
