// Icons of the Create page header, drawn 20 px square; unknown names draw a folder.
// The header knows every icon a category may carry but the open folder.
import { Folder, type LucideIcon } from "lucide-react";
import { ICON_CHOICES } from "../kit/icons";

export const CATEGORY_ICON_SIZE = 20;

export const CATEGORY_ICONS: Readonly<Record<string, LucideIcon>> = Object.fromEntries(
  ICON_CHOICES.filter((c) => c.name !== "FolderOpen").map((c) => [c.name, c.icon]),
);

export function categoryIcon(name: string | undefined): LucideIcon {
  return name !== undefined && Object.hasOwn(CATEGORY_ICONS, name) ? CATEGORY_ICONS[name]! : Folder;
}
