// The answers of the first-start questionnaire and the tables its screens offer: the file
// families of the sort path and the project kinds of the create path.
import type { FamilyId } from "../tidy";

export type SortFolderChoice = "desktop" | "downloads" | "documents" | "other";
export type SortStyle = "type" | "year" | "month" | "year-month";
export type DateStyle = Exclude<SortStyle, "type">;
export type Organisation = "simple" | "numbered";

export interface SortAnswers {
  /** In the order they were ticked. */
  folders: SortFolderChoice[];
  otherPath: string;
  contents: FamilyId[];
  style: SortStyle;
  grouped: boolean;
}

export interface CreateAnswers {
  kind: ProjectKindKey;
  /** Positions in the kind's item list, ascending. */
  items: number[];
  org: Organisation;
  byYear: boolean;
  /** None when the user decides later, or when the known folder was not found. */
  destination: string | null;
}

/** The questionnaire's label of each family, as dictionary keys. */
export const CONTENT_LABEL_KEYS: Readonly<Record<FamilyId, string>> = {
  images: "onbContentImages",
  videos: "onbContentVideos",
  musique: "onbContentMusique",
  documents: "onbContentDocuments",
  archives: "onbContentArchives",
  programmes: "onbContentProgrammes",
};

export const ORG_LABEL_KEYS: Readonly<Record<Organisation, string>> = {
  simple: "onbOrgSimple",
  numbered: "onbOrgNumbered",
};

/** Window width while the questionnaire shows. */
export const QUESTIONNAIRE_WIDTH = 572;
/** The title bar without its mode switch, then the spacing above and below the card. */
export const QUESTIONNAIRE_CHROME_HEIGHT = 40 + 2 + 8;

export type ProjectKindKey = "photos" | "papers" | "studies" | "personal" | "work" | "creative" | "music" | "games" | "dev";

export interface ProjectKind {
  icon: string;
  label: { fr: string; en: string };
  items: readonly { fr: string; en: string }[];
  /** How many of the first items are ticked at the start. */
  preset: number;
  org: Organisation;
  byYear: boolean;
}

const item = (fr: string, en: string) => ({ fr, en });

export const PROJECT_KINDS: Readonly<Record<ProjectKindKey, ProjectKind>> = {
  photos: {
    icon: "Camera",
    label: { fr: "Photos et souvenirs", en: "Photos and memories" },
    items: [
      item("Vacances", "Holidays"),
      item("Famille", "Family"),
      item("Événements", "Events"),
      item("Amis", "Friends"),
      item("Animaux", "Pets"),
      item("Vidéos", "Videos"),
      item("Captures d'écran", "Screenshots"),
      item("À trier", "To sort"),
    ],
    preset: 4,
    org: "simple",
    byYear: true,
  },
  papers: {
    icon: "FileText",
    label: { fr: "Papiers et administratif", en: "Paperwork" },
    items: [
      item("Banque", "Bank"),
      item("Impôts", "Taxes"),
      item("Santé", "Health"),
      item("Maison", "Home"),
      item("Factures", "Bills"),
      item("Assurances", "Insurance"),
      item("Voiture", "Car"),
      item("Travail", "Work"),
    ],
    preset: 6,
    org: "simple",
    byYear: false,
  },
  studies: {
    icon: "Book",
    label: { fr: "Études et cours", en: "Studies" },
    items: [
      item("Cours", "Lessons"),
      item("Devoirs", "Homework"),
      item("Examens", "Exams"),
      item("Notes", "Notes"),
      item("Projets", "Projects"),
      item("Ressources", "Resources"),
    ],
    preset: 4,
    org: "simple",
    byYear: false,
  },
  personal: {
    icon: "Heart",
    label: { fr: "Projet personnel", en: "Personal project" },
    items: [
      item("Idées", "Ideas"),
      item("Documents", "Documents"),
      item("Images", "Images"),
      item("Notes", "Notes"),
      item("Budget", "Budget"),
      item("Archives", "Archives"),
    ],
    preset: 4,
    org: "simple",
    byYear: false,
  },
  work: {
    icon: "Briefcase",
    label: { fr: "Travail ou client", en: "Work or client" },
    items: [
      item("Brief", "Brief"),
      item("Devis et factures", "Quotes and invoices"),
      item("Échanges", "Correspondence"),
      item("Documents", "Documents"),
      item("Images", "Images"),
      item("Livrables", "Deliverables"),
      item("Archives", "Archives"),
    ],
    preset: 6,
    org: "numbered",
    byYear: false,
  },
  creative: {
    icon: "Palette",
    label: { fr: "Photo, vidéo, design", en: "Photo, video, design" },
    items: [
      item("Inspirations", "Inspiration"),
      item("Sources", "Sources"),
      item("Projets", "Projects"),
      item("Exports", "Exports"),
      item("Musiques", "Music"),
      item("Archives", "Archives"),
    ],
    preset: 4,
    org: "numbered",
    byYear: false,
  },
  music: {
    icon: "Music",
    label: { fr: "Musique", en: "Music" },
    items: [
      item("Projets", "Projects"),
      item("Samples", "Samples"),
      item("Enregistrements", "Recordings"),
      item("Mixages", "Mixes"),
      item("Masters", "Masters"),
      item("Paroles", "Lyrics"),
    ],
    preset: 5,
    org: "numbered",
    byYear: false,
  },
  games: {
    icon: "Star",
    label: { fr: "Jeux vidéo", en: "Video games" },
    items: [
      item("Sauvegardes", "Saves"),
      item("Mods", "Mods"),
      item("Captures", "Screenshots"),
      item("Vidéos", "Videos"),
      item("Installateurs", "Installers"),
      item("Guides", "Guides"),
    ],
    preset: 4,
    org: "simple",
    byYear: false,
  },
  dev: {
    icon: "Code",
    label: { fr: "Développement", en: "Development" },
    items: [
      item("Code", "Code"),
      item("Documentation", "Documentation"),
      item("Assets", "Assets"),
      item("Tests", "Tests"),
      item("Builds", "Builds"),
      item("Notes", "Notes"),
    ],
    preset: 4,
    org: "numbered",
    byYear: false,
  },
};

export const PROJECT_KIND_ORDER: readonly ProjectKindKey[] = ["photos", "papers", "studies", "personal", "work", "creative", "music", "games", "dev"];

/** The first `preset` positions of a kind. */
export function presetItems(kind: ProjectKindKey): number[] {
  return Array.from({ length: PROJECT_KINDS[kind].preset }, (_, i) => i);
}
