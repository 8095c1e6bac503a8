// Reusing an existing structure: which of the user's folders suits a file best.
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
      contains("document", "fichier", "texte", "bureautique"),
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
  const f = fold(name).trim();
  for (const [test, purpose] of PURPOSES) if (test(f)) return purpose;
  return { categories: ALL, keywords: [] };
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

/** The allowed folder that suits a file best, or null when none scores. */
export function findBestExistingFolder(c: FileClassification, allowed: readonly string[]): string | null {
  const docType = c.detectedDocType.toLowerCase();
  const level2 = (c.level2Category ?? "").toLowerCase();
  let best: string | null = null;
  let bestScore = 0;
  for (const name of allowed) {
    const f = fold(name).trim();
    const purpose = detectFolderPurpose(name);
    let score = purpose.categories.includes(c.level1Category) ? 10 : 0;
    for (const k of purpose.keywords) {
      if (docType.includes(k) || k.includes(docType)) score += 20;
      if (level2.includes(k)) score += 15;
    }
    const typed = Object.prototype.hasOwnProperty.call(DOC_TYPE_WORDS, docType) ? DOC_TYPE_WORDS[docType] : null;
    if (typed && typed[1](f)) score += typed[0];
    if (CATCH_ALL.test(f)) score = Math.max(0, score - 20);
    if (score > bestScore) [best, bestScore] = [name, score];
  }
  return best;
}

/** The allowed folder named like `name`, else "Autres", else the first one. */
export function pickAllowedOrFallback(name: string, allowed: readonly string[]): string {
  const lower = name.toLowerCase();
  return allowed.find((a) => a.toLowerCase() === lower) ?? allowed.find((a) => a.toLowerCase() === "autres") ?? allowed[0];
}
