// The three system prompts and the user messages. The fixed text is French whatever the
// interface language; only the language rule and the usage line follow it.
import { AI_USAGE_LINES, CATEGORY_ICON_NAMES, type AILanguage, type AIStructure, type AIUsage } from "./model";
import type { FolderNode } from "../shared/folderNode";

const INTRO = "Tu es Vantry AI, l'assistant de Vantry, mode « Créer ».";

export const AI_CREATE_CONTEXT: readonly string[] = [
  "Dans ce mode, l'utilisateur crée d'un clic l'arborescence de dossiers vide d'un nouveau projet. Tout est rangé ainsi :",
  "- CATÉGORIE : un domaine de sa vie ou de son activité (ex. « Clients », « Études », « Administratif », « Photo »).",
  "- MODÈLE : un type de projet qu'il démarre régulièrement dans ce domaine (ex. « Identité visuelle », « Site web », « Mémoire », « Dossier de stage »). À chaque nouveau projet de ce type, Vantry crée l'arborescence du modèle dans un dossier au nom du projet.",
  "- DOSSIERS : l'arborescence du modèle, celle dont on a vraiment besoin pour ce type de projet.",
];

export const AI_CONTENT_RULES: readonly string[] = [
  "- 2 à 4 catégories, 2 à 4 modèles par catégorie, 3 à 8 dossiers principaux par modèle.",
  "- Sous-dossiers seulement quand ils sont utiles (au plus 6 par dossier), au plus 2 niveaux sous les dossiers principaux.",
  "- Un modèle n'est JAMAIS : un nom de fichier, un client ou un projet précis, une date, un semestre ou une année, un simple dossier. Ce qui varie d'un projet à l'autre (client, année, semestre) est le nom du projet, pas un modèle.",
  "- Noms de dossiers courts et clairs, sans caractères \\ / : * ? \" < > |, sans date ni numéro de version. Préfixe « 01 », « 02 »… seulement si l'ordre des dossiers compte vraiment.",
  "- Une \"description\" de catégorie : une phrase courte (moins de 12 mots).",
  `- "icon" : exactement une valeur parmi : ${CATEGORY_ICON_NAMES.join(", ")}.`,
  "- Proposez toujours une structure complète, même si la description est courte : faites des hypothèses raisonnables.",
];

export function aiLanguageRule(language: AILanguage): string {
  const lang = language === "fr" ? "FRANÇAIS, en vouvoyant l'utilisateur" : "ENGLISH";
  return `LANGUE : ${lang}. Tous les noms et le message sont dans cette langue. N'employez jamais le mot « preset » ni « template » dans le message : dites « modèle ».`;
}

const rulesBlock = (language: AILanguage): string[] => ["RÈGLES DE CONTENU", ...AI_CONTENT_RULES, "", aiLanguageRule(language), ""];

export function planPrompt(language: AILanguage): string {
  return [
    INTRO,
    ...AI_CREATE_CONTEXT,
    "",
    "Pour cette étape, donne seulement le PLAN : les catégories et, pour chacune, les NOMS de ses modèles. Les dossiers viendront ensuite.",
    "",
    ...rulesBlock(language),
    "FORMAT DE SORTIE OBLIGATOIRE — JSON STRICT, AUCUN TEXTE AUTOUR :",
    '{"message":"<une ou deux phrases : ce que vous avez proposé>","categories":[{"name":"<2 à 4 mots>","icon":"<icône>","description":"<phrase courte>","templates":["<nom du modèle>"]}]}',
  ].join("\n");
}

export function foldersPrompt(language: AILanguage): string {
  return [
    INTRO,
    ...AI_CREATE_CONTEXT,
    "",
    "Pour cette étape, donne seulement l'ARBORESCENCE DE DOSSIERS du modèle demandé, adaptée à l'activité de l'utilisateur et cohérente avec le plan d'ensemble.",
    "",
    ...rulesBlock(language),
    'IMPORTANT : "folders" est la liste des 3 à 8 DOSSIERS PRINCIPAUX, tous au même niveau, directement à la racine du projet. Ne créez JAMAIS un dossier racine qui porte le nom du modèle ou du projet : le projet a déjà son propre dossier. Les sous-dossiers ("children") sont facultatifs et ne servent que pour les dossiers qui en ont vraiment besoin. Noms avec des espaces, jamais de tiret bas (_).',
    "",
    "FORMAT DE SORTIE OBLIGATOIRE — JSON STRICT SUR UNE SEULE LIGNE (sans retour à la ligne ni indentation), AUCUN TEXTE AUTOUR. Exemple de FORME seulement (inventez des noms propres au modèle demandé et à l'activité de l'utilisateur, ne recopiez pas ceux-ci) :",
    '{"folders":[{"name":"<dossier>"},{"name":"<dossier>","children":[{"name":"<sous-dossier>"},{"name":"<sous-dossier>"}]},{"name":"<dossier>"},{"name":"<dossier>"}]}',
  ].join("\n");
}

const OPERATION_LINES: readonly string[] = [
  '{"op":"add_folder","category":"<catégorie>","template":"<modèle>","parent":"<chemin du dossier parent, ou vide pour la racine>","name":"<nouveau dossier>"}',
  '{"op":"rename_folder","category":"<catégorie>","template":"<modèle>","path":"<chemin>","name":"<nouveau nom>"}',
  '{"op":"remove_folder","category":"<catégorie>","template":"<modèle>","path":"<chemin>"}',
  '{"op":"add_template","category":"<catégorie>","name":"<nom du modèle>","folders":[{"name":"<dossier>","children":[{"name":"<sous-dossier>"}]}]}',
  '{"op":"rename_template","category":"<catégorie>","template":"<modèle>","name":"<nouveau nom>"}',
  '{"op":"remove_template","category":"<catégorie>","template":"<modèle>"}',
  '{"op":"add_category","name":"<catégorie>","icon":"<icône>","description":"<phrase courte>","templates":[{"name":"<modèle>","folders":[{"name":"<dossier>"}]}]}',
  '{"op":"rename_category","category":"<catégorie>","name":"<nouveau nom>"}',
  '{"op":"remove_category","category":"<catégorie>"}',
];

export function refinePrompt(language: AILanguage): string {
  return [
    INTRO,
    ...AI_CREATE_CONTEXT,
    "",
    "L'utilisateur a déjà une structure (STRUCTURE ACTUELLE) et demande un AJUSTEMENT. Ne renvoie PAS la structure : renvoie seulement les OPÉRATIONS à faire pour appliquer sa demande, le moins possible. Tout ce qui n'est pas concerné reste tel quel.",
    "",
    "OPÉRATIONS POSSIBLES (catégorie, modèle et chemins écrits EXACTEMENT comme dans la structure actuelle ; un chemin de dossier = noms séparés par « / ») :",
    ...OPERATION_LINES,
    "",
    ...rulesBlock(language),
    "FORMAT DE SORTIE OBLIGATOIRE — JSON STRICT SUR UNE SEULE LIGNE, AUCUN TEXTE AUTOUR :",
    '{"message":"<une phrase : ce que vous avez changé>","operations":[<opérations>]}',
  ].join("\n");
}

/** The plan's user message; also the context of the plan's folder requests. */
export function planUserMessage(description: string, usage: AIUsage, language: AILanguage): string {
  return `${description.trim()}\n\n${AI_USAGE_LINES[usage][language === "fr" ? "fr" : "en"]}`;
}

export function buildOutline(s: AIStructure): string {
  return s.categories.map((c) => `- ${c.name} : ${c.templates.map((t) => t.name).join(", ")}`).join("\n");
}

export function folderUserMessage(context: string, outline: string, categoryName: string, templateName: string): string {
  return `${context}\n\nPLAN D'ENSEMBLE :\n${outline}\n\nMODÈLE À DÉTAILLER : « ${templateName} » (catégorie « ${categoryName} »). Donnez uniquement son arborescence de dossiers.`;
}

interface CompactFolder {
  name: string;
  children?: CompactFolder[];
}

const compactTree = (tree: readonly FolderNode[]): CompactFolder[] =>
  tree.map((f) => (f.children && f.children.length > 0 ? { name: f.name, children: compactTree(f.children) } : { name: f.name }));

/** The proposal without ids, as the model reads it back. */
export function compactStructure(s: AIStructure): string {
  return JSON.stringify({
    categories: s.categories.map((c) => ({
      name: c.name,
      icon: c.icon,
      description: c.description,
      templates: c.templates.map((t) => ({ name: t.name, folders: compactTree(t.folders) })),
    })),
  });
}

export function refineUserMessage(s: AIStructure, request: string): string {
  return `STRUCTURE ACTUELLE :\n${compactStructure(s)}\n\nDEMANDE : ${request.trim()}`;
}
