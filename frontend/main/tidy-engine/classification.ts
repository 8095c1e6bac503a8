// What each file is: its category folder, second-level folder, document type, whether it
// must stay where it is, and a better name when its own says nothing.
import type { TidyItem } from "../shared/tidyItems";
import type { DocumentFacts } from "./readerTypes";
import { AI_GENERATED_PATTERNS, THUMBNAIL_PATTERNS, familyOfExtension, type UsageType } from "./families";
import { buildSuggestedRename, getRelativeParts, itemExtension, stemOf } from "./names";

export type Level1Category = "Images" | "Documents" | "Audio" | "Vidéos" | "Archives" | "Exécutables" | "Autres";

export interface FileClassification {
  file: TidyItem;
  level1Category: Level1Category;
  level2Category: string | null;
  detectedDocType: string;
  shouldNotMove: boolean;
  suggestedRename?: string;
  aiFolder?: string;
  aiTitle?: string;
  facts?: DocumentFacts;
  contentRead?: boolean;
  contentSure?: boolean;
}

export function detectUsageType(item: TidyItem): UsageType {
  const name = String(item.name ?? "");
  const stem = stemOf(name);
  if (AI_GENERATED_PATTERNS.some((p) => p.test(stem))) return "ia_generated";
  if (THUMBNAIL_PATTERNS.some((p) => p.test(name))) return "thumbnail";
  return familyOfExtension(itemExtension(item));
}

// Word boundaries where letters and digits of any script (and "_") are word characters, so
// that "santé" or "relevé" followed by a space are whole words. Every test begins with a word
// character, so its leading boundary only needs no word character before it; the tests of one
// rule share that boundary in one expression.
const W = "[\\p{L}\\p{M}\\p{N}_]";
const BOUNDARY = `(?:(?<=${W})(?!${W})|(?<!${W})(?=${W}))`;
const words = (...sources: string[]): RuleTest => {
  const bodies = sources.map((s) => s.replace(/^\\b/, "").replace(/\\b/g, BOUNDARY));
  // The literal start of each test: a text holding none of them cannot match, and most names don't.
  const starts = sources.map((s) => {
    const m = /^\\b([^\\[(?*+{\\]*)(.?)/.exec(s);
    if (!m) return "";
    return "?*{".includes(m[2]) && m[2] !== "" ? m[1].slice(0, -1) : m[1];
  });
  return { starts: starts.some((p) => p.length < 2) ? null : starts, pattern: new RegExp(`(?<!${W})(?:${bodies.join("|")})`, "u") };
};

interface RuleTest {
  starts: string[] | null;
  pattern: RegExp;
}

function matches(test: RuleTest, text: string): boolean {
  return (test.starts === null || mayHold(text, test.starts)) && test.pattern.test(text);
}

function mayHold(text: string, starts: readonly string[]): boolean {
  for (const start of starts) if (text.includes(start)) return true;
  return false;
}

interface DocRule {
  tests: RuleTest;
  category: string;
  docType: string;
}

const DOC_RULES: readonly DocRule[] = [
  {
    category: "Factures",
    docType: "facture",
    tests: words("\\bfacture\\b", "\\binvoice\\b", "\\bfact[_-]", "\\binv[_-]", "\\btva\\b", "\\breçu\\b", "\\breceipt\\b", "\\bbon\\s*de\\s*commande\\b", "\\bbdc\\b"),
  },
  {
    category: "Devis",
    docType: "devis",
    tests: words("\\bdevis\\b", "\\bquote\\b", "\\bestimation\\b", "\\bproposition\\s*(?:commerciale|tarifaire)\\b", "\\boffre\\s*(?:de\\s*prix|commerciale)\\b"),
  },
  {
    category: "Contrats",
    docType: "contrat",
    tests: words(
      "\\bcontrat\\b", "\\bcontract\\b", "\\bnda\\b", "\\bavenant\\b", "\\bcgv\\b", "\\bcgu\\b",
      "\\bconditions\\s*(?:g[ée]n[ée]rales|particuli[èe]res)\\b", "\\baccord\\s*(?:cadre|de\\s*confidentialit)", "\\bconvention\\b",
    ),
  },
  {
    category: "Administratif",
    docType: "document_administratif",
    tests: words(
      "\\bimp[ôo]t\\b", "\\btaxe\\b", "\\bassurance\\b", "\\bbanque\\b", "\\brib\\b", "\\biban\\b", "\\bsepa\\b",
      "\\bpole\\s*emploi\\b", "\\bcpam\\b", "\\bsant[ée]\\b", "\\bidentit[ée]\\b", "\\bpasseport\\b",
      "\\bcarte\\s*d['’]?identit[ée]\\b", "\\battestation\\b", "\\bdomicile\\b", "\\bcertificat\\b", "\\bdipl[ôo]me\\b",
      "\\bbulletin\\s*(?:de\\s*paie|salaire)\\b", "\\bfiche\\s*de\\s*paie\\b", "\\brelev[ée]\\b",
      "\\bavis\\s*(?:d['’]?imposition|de\\s*situation)\\b", "\\bd[ée]claration\\b", "\\bjustificatif\\b", "\\bkbis\\b",
      "\\bstatuts?\\b", "\\bpi[èe]ce\\s*d['’]?identit[ée]\\b",
    ),
  },
  {
    category: "Scans",
    docType: "scan",
    tests: words("\\bscan\\b", "\\bnuméris", "\\bnumeris", "\\bimg_?\\d{3,}", "\\bscan_?\\d", "\\bcamscanner\\b", "\\badobe\\s*scan\\b", "\\bgenius\\s*scan\\b"),
  },
  {
    category: "Projets",
    docType: "document_projet",
    tests: words(
      "\\bprojet\\b", "\\bproject\\b", "\\bbrief\\b", "\\bcdc\\b", "\\bcahier\\s+des\\s+charges\\b", "\\bspec\\b",
      "\\bsp[ée]cification\\b", "\\bplanning\\b", "\\broadmap\\b", "\\bbacklog\\b", "\\buser\\s*stor(?:y|ies)\\b",
      "\\bcompte[\\s\\-_]*rendu\\b", "\\bcr[_-]\\b",
    ),
  },
  {
    category: "Charte graphique",
    docType: "charte_graphique",
    tests: words("\\bcharte\\s*(?:graphique)?\\b", "\\bbrand\\s*(?:guide|book|identity)\\b", "\\bguideline\\b", "\\bstyle\\s*guide\\b", "\\bidentit[ée]\\s*visuelle\\b", "\\blogo\\s*guide\\b"),
  },
];

const FOLDER_HINTS: readonly [string[], string, string][] = [
  [["factur", "invoice", "compta"], "Factures", "facture"],
  [["devis", "quote"], "Devis", "devis"],
  [["contrat", "contract"], "Contrats", "contrat"],
  [["admin", "juridique", "legal", "rh", "paie"], "Administratif", "document_administratif"],
  [["projet", "project", "client"], "Projets", "document_projet"],
  [["scan", "numer"], "Scans", "scan"],
];

const SPREADSHEETS = new Set(["xls", "xlsx", "ods", "csv"]);
const PRESENTATIONS = new Set(["ppt", "pptx", "odp"]);

/** The second-level folder and document type of a document, from its name, folder and sample. */
export function getDocSemanticCategory(item: TidyItem): { category: string | null; docType: string } {
  const parent = String(item.parentFolder ?? "");
  const text = [item.name ?? "", parent, item.content ?? ""].join(" ").normalize("NFC").toLowerCase();
  for (const rule of DOC_RULES) {
    if (matches(rule.tests, text)) return { category: rule.category, docType: rule.docType };
  }
  const parts = parent.split(/[\\/]/);
  const last = (parts[parts.length - 1] ?? "").toLowerCase();
  for (const [hints, category, docType] of FOLDER_HINTS) {
    if (hints.some((h) => last.includes(h))) return { category, docType };
  }
  const extension = itemExtension(item);
  if (SPREADSHEETS.has(extension)) return { category: null, docType: "tableur" };
  if (PRESENTATIONS.has(extension)) return { category: null, docType: "presentation" };
  return { category: null, docType: "document" };
}

const CAPTURE = /screenshot|capture|ecran|screen/i;

function aiImageFolder(name: string): string {
  const lower = name.toLowerCase();
  if (lower.includes("chatgpt")) return "Créations IA/ChatGPT";
  if (lower.includes("gemini")) return "Créations IA/Gemini";
  if (lower.includes("midjourney")) return "Créations IA/Midjourney";
  return "Créations IA/Autres";
}

export function classifyFile(item: TidyItem, basePath: string): FileClassification {
  const shouldNotMove = getRelativeParts(item.path, basePath).length > 1;
  const name = String(item.name ?? "");
  let level1Category: Level1Category;
  let level2Category: string | null = null;
  let detectedDocType: string;
  switch (detectUsageType(item)) {
    case "ia_generated":
      [level1Category, level2Category, detectedDocType] = ["Images", aiImageFolder(name), "ia_generated"];
      break;
    case "thumbnail":
      [level1Category, detectedDocType] = ["Images", "image"];
      break;
    case "audio":
      [level1Category, detectedDocType] = ["Audio", "audio"];
      break;
    case "video":
      [level1Category, detectedDocType] = ["Vidéos", "video"];
      break;
    case "asset_graphique":
      [level1Category, level2Category, detectedDocType] = ["Images", "Assets graphiques", "asset_graphique"];
      break;
    case "document": {
      const semantic = getDocSemanticCategory(item);
      [level1Category, level2Category, detectedDocType] = ["Documents", semantic.category, semantic.docType];
      break;
    }
    case "archive":
      [level1Category, detectedDocType] = ["Archives", "archive"];
      break;
    case "executable":
      [level1Category, detectedDocType] = ["Exécutables", "executable"];
      break;
    case "image":
      [level1Category, detectedDocType] = ["Images", CAPTURE.test(name) ? "capture" : "image"];
      break;
    default:
      [level1Category, detectedDocType] = ["Autres", "unknown"];
  }
  const classification: FileClassification = { file: item, level1Category, level2Category, detectedDocType, shouldNotMove };
  const suggestion = buildSuggestedRename(item, detectedDocType, false, level2Category);
  if (suggestion !== undefined) classification.suggestedRename = suggestion;
  return classification;
}
