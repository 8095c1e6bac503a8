// The icon names a category or Tidy folder may carry. The stored value is the name; the
// drawing is a line icon of that subject.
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
  FolderOpen,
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

export interface IconChoice {
  readonly name: string;
  readonly fr: string;
  readonly en: string;
  readonly icon: LucideIcon;
}

export const ICON_CHOICES: readonly IconChoice[] = [
  { name: "Folder", fr: "Dossier", en: "Folder", icon: Folder },
  { name: "FolderOpen", fr: "Dossier ouvert", en: "Open folder", icon: FolderOpen },
  { name: "Palette", fr: "Création", en: "Creative", icon: Palette },
  { name: "Code", fr: "Développement", en: "Development", icon: Code },
  { name: "FileText", fr: "Document", en: "Document", icon: FileText },
  { name: "Image", fr: "Image", en: "Image", icon: Image },
  { name: "Music", fr: "Musique", en: "Music", icon: Music },
  { name: "Video", fr: "Vidéo", en: "Video", icon: Video },
  { name: "Book", fr: "Livre", en: "Book", icon: Book },
  { name: "Briefcase", fr: "Travail", en: "Work", icon: Briefcase },
  { name: "Camera", fr: "Photo", en: "Photo", icon: Camera },
  { name: "Coffee", fr: "Perso", en: "Personal", icon: Coffee },
  { name: "Heart", fr: "Favori", en: "Favorite", icon: Heart },
  { name: "Star", fr: "Important", en: "Important", icon: Star },
  { name: "Zap", fr: "Rapide", en: "Fast", icon: Zap },
  { name: "Package", fr: "Paquet", en: "Package", icon: Package },
  { name: "Layers", fr: "Calques", en: "Layers", icon: Layers },
  { name: "Grid", fr: "Grille", en: "Grid", icon: Grid3x3 },
  { name: "Box", fr: "Boîte", en: "Box", icon: Box },
  { name: "Archive", fr: "Archive", en: "Archive", icon: Archive },
  { name: "Database", fr: "Données", en: "Data", icon: Database },
];

/** The icons the category dialog offers, in offering order. */
export const DIALOG_ICON_NAMES: readonly string[] = [
  "Folder",
  "Briefcase",
  "Palette",
  "Code",
  "FileText",
  "Image",
  "Video",
  "Star",
];

const BY_NAME = new Map(ICON_CHOICES.map((c) => [c.name, c]));

export function iconChoice(name: string): IconChoice | undefined {
  return BY_NAME.get(name);
}

/** Sidebar rows draw every name of ICON_CHOICES at this size; unknown names draw a folder. */
export const SIDEBAR_ICON_SIZE = 16;

export const SIDEBAR_ICONS: Readonly<Record<string, LucideIcon>> = Object.fromEntries(
  ICON_CHOICES.map((c) => [c.name, c.icon]),
);

export function sidebarIcon(name: string | undefined): LucideIcon {
  return (name !== undefined && Object.hasOwn(SIDEBAR_ICONS, name) ? SIDEBAR_ICONS[name] : undefined) ?? Folder;
}
