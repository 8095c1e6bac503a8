// Reusing an existing structure: which of the user's folders suits a file best. A folder draws a
// file only for a reason: its name says what it holds, or its own files are mostly that kind of
// file. An empty folder, a program's folder or one whose name says nothing draws nothing.
import type { FileClassification, Level1Category } from "./classification";
import { fold } from "./names";

const ALL: readonly Level1Category[] = ["Images", "Documents", "Audio", "Vidéos", "Archives", "Exécutables", "Autres"];

interface Purpose {
  categories: readonly Level1Category[];
  keywords: readonly string[];
}

const whole = (...names: string[]) => (f: string) => names.includes(f);
const contains = (...parts: string[]) => (f: string) => parts.some((p) => f.includes(p));
const either = (a: (f: string) => boolean, b: (f: string) => boolean) => (f: string) => a(f) || b(f);
const AI_WORD = /(?:^|[^a-z0-9])(?:ai|ia)(?![a-z0-9])/;

const PURPOSES: readonly [(f: string) => boolean, Purpose][] = [
  [
    either(
      whole("image", "images", "photo", "photos", "capture", "captures", "screenshot", "screenshots", "visuel", "visuels", "illustration", "illustrations", "graphique", "graphics", "pictur", "galerie", "media", "medias", "pics"),
      contains("image", "photo", "capture", "screenshot", "visuel", "illustration", "galerie"),
    ),
    { categories: ["Images"], keywords: ["image", "photo", "capture", "visuel"] },
  ],
  [
    either(
      whole("document", "documents", "doc", "docs", "fichier", "fichiers", "texte", "textes", "bureautique", "paperasse", "correspondance", "courrier", "lettre", "lettres"),
      contains("document", "fichier", "texte", "bureautique", "papier"),
    ),
    { categories: ["Documents"], keywords: ["document", "texte", "pdf"] },
  ],
  [contains("factur", "invoice", "compta", "comptabilit", "billing", "receipt", "recu"), { categories: ["Documents"], keywords: ["facture", "comptabilite"] }],
  [
    contains("admin", "juridique", "legal", "rh", "paie", "fiscal", "impot", "assurance", "banque", "officiel"),
    { categories: ["Documents"], keywords: ["administratif", "juridique", "officiel"] },
  ],
  [contains("contrat", "contract", "accord", "convention"), { categories: ["Documents"], keywords: ["contrat"] }],
  [contains("projet", "project", "client", "travail", "work", "mission", "chantier"), { categories: ["Documents", "Images"], keywords: ["projet", "client"] }],
  [
    either(whole("audio", "musique", "music", "son", "sons", "podcast", "podcasts", "enregistrement", "recording"), contains("audio", "musique", "music", "podcast", "enregistrement")),
    { categories: ["Audio"], keywords: ["audio", "musique"] },
  ],
  [contains("video", "film", "clip", "montage", "rush"), { categories: ["Vidéos"], keywords: ["video", "film"] }],
  [
    either(whole("archive", "archives", "backup", "sauvegarde", "old", "ancien"), contains("archive", "backup", "sauvegarde")),
    { categories: ["Archives"], keywords: ["archive", "sauvegarde"] },
  ],
  [contains("logiciel", "software", "install", "programme", "app", "setup", "exe"), { categories: ["Exécutables"], keywords: ["logiciel", "installation"] }],
  [contains("telechargement", "download"), { categories: ["Documents", "Images", "Archives"], keywords: ["telechargement"] }],
  [
    (f) => AI_WORD.test(f) || /chatgpt|midjourney|dalle|gemini|stable.?diffusion|leonardo/.test(f),
    { categories: ["Images"], keywords: ["ia", "ai", "genere"] },
  ],
  [contains("scan", "numer"), { categories: ["Documents"], keywords: ["scan", "numerise"] }],
];

export function detectFolderPurpose(name: string): Purpose {
  return namedPurpose(name) ?? { categories: ALL, keywords: [] };
}

/** The purpose the name itself states, or null for a name that says nothing ("Nouveau dossier"). */
function namedPurpose(name: string): Purpose | null {
  const f = fold(name).trim();
  for (const [test, purpose] of PURPOSES) if (test(f)) return purpose;
  return null;
}

/** The kind of file most of a folder's own files are: what its content says it holds. */
export interface FolderContent {
  category: Level1Category;
  docType: string;
}

const DOC_TYPE_WORDS: Readonly<Record<string, [number, (f: string) => boolean]>> = {
  facture: [30, contains("factur", "invoice", "compta")],
  devis: [30, contains("devis", "quote")],
  contrat: [30, contains("contrat", "contract")],
  document_administratif: [30, contains("admin", "juridique", "legal", "rh")],
  document_projet: [30, contains("projet", "project", "client")],
  scan: [30, contains("scan", "numer")],
  ia_generated: [30, (f) => AI_WORD.test(f) || /chatgpt|midjourney|dalle|gemini/.test(f)],
  image: [25, contains("image", "photo", "visuel", "galerie")],
  capture: [25, contains("capture", "screenshot")],
  video: [25, contains("video", "film", "clip", "montage")],
  audio: [25, contains("audio", "musique", "music", "podcast")],
  archive: [25, contains("archive", "backup", "sauvegarde")],
};
const CATCH_ALL = /^(?:autres?|divers|misc|uncategorized|non.class)$/;

/**
 * The allowed folder that suits a file best, or null when none has a reason to take it.
 * `contents` gives what each folder mostly holds, when known.
 */
export function findBestExistingFolder(
  c: FileClassification,
  allowed: readonly string[],
  contents: ReadonlyMap<string, FolderContent | null> = new Map(),
): string | null {
  const docType = c.detectedDocType.toLowerCase();
  const level2 = (c.level2Category ?? "").toLowerCase();
  let best: string | null = null;
  let bestScore = 0;
  for (const name of allowed) {
    const f = fold(name).trim();
    const purpose = namedPurpose(name);
    let score = purpose?.categories.includes(c.level1Category) ? 10 : 0;
    for (const k of purpose?.keywords ?? []) {
      if (docType.includes(k) || k.includes(docType)) score += 20;
      if (level2.includes(k)) score += 15;
    }
    const typed = Object.prototype.hasOwnProperty.call(DOC_TYPE_WORDS, docType) ? DOC_TYPE_WORDS[docType] : null;
    if (typed && typed[1](f)) score += typed[0];
    const content = contents.get(name);
    if (content && content.category === c.level1Category && content.docType === c.detectedDocType) score += 10;
    if (CATCH_ALL.test(f)) score = Math.max(0, score - 20);
    if (score > bestScore) [best, bestScore] = [name, score];
  }
  return best;
}

/**
 * The allowed folder named like the file's own category folder, or, for a file of no known kind,
 * the user's own catch-all folder ("Autres", "Divers"…); else null: the file goes to its new
 * category folder rather than into a folder picked for no reason.
 */
export function pickAllowedOrFallback(name: string, allowed: readonly string[]): string | null {
  const lower = name.toLowerCase();
  const same = allowed.find((a) => a.toLowerCase() === lower);
  if (same !== undefined) return same;
  return name === "Autres" ? (allowed.find((a) => CATCH_ALL.test(fold(a).trim())) ?? null) : null;
}

// Kinds of file too vague to say that a folder holding them wants more of them.
const VAGUE_KINDS: ReadonlySet<string> = new Set(["document", "unknown", "executable"]);
const SHARE = 0.6;

/**
 * What a folder's files say it holds: the kind of at least 60 % of them, when that kind is a
 * definite one (photos, songs, invoices…). None for an empty folder, a mixed one, or one that
 * holds a program (a program's folder is the program's own).
 */
export function folderContent(files: readonly FileClassification[], holdsProgram: boolean): FolderContent | null {
  if (files.length === 0 || holdsProgram) return null;
  const counts = new Map<string, number>();
  let top: FileClassification | null = null;
  let most = 0;
  for (const c of files) {
    const key = `${c.level1Category}\u0000${c.detectedDocType}`;
    const n = (counts.get(key) ?? 0) + 1;
    counts.set(key, n);
    if (n > most) [top, most] = [c, n];
  }
  if (!top || most / files.length < SHARE) return null;
  if (top.level1Category === "Autres" || top.level1Category === "Exécutables" || VAGUE_KINDS.has(top.detectedDocType)) return null;
  return { category: top.level1Category, docType: top.detectedDocType };
}
