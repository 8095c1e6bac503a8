// Icons of the Create page header, drawn 20 px square; unknown names draw a folder.
import {
  Archive,
  Book,
  Box,
  Briefcase,
  Camera,
  Code,
  Coffee,
  Database,
  FileText,
  Folder,
  Grid3x3,
  Heart,
  Image,
  Layers,
  Music,
  Package,
  Palette,
  Star,
  Video,
  Zap,
  type LucideIcon,
} from "lucide-react";

export const CATEGORY_ICON_SIZE = 20;

export const CATEGORY_ICONS: Readonly<Record<string, LucideIcon>> = {
  Palette,
  Code,
  FileText,
  Folder,
  Image,
  Music,
  Video,
  Book,
  Briefcase,
  Camera,
  Coffee,
  Heart,
  Star,
  Zap,
  Package,
  Layers,
  Grid: Grid3x3,
  Box,
  Archive,
  Database,
};

export function categoryIcon(name: string | undefined): LucideIcon {
  return name !== undefined && Object.hasOwn(CATEGORY_ICONS, name) ? CATEGORY_ICONS[name] : Folder;
}
