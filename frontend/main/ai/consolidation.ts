// The model places, with the whole folder in view, the documents whose domain rests only on
// its own one-document answer. Only subjects and file names are sent, never document text.
import { detectOwner } from "../analysis/owner";
import { runWithLimit, type ReadingRequest } from "../analysis/facts";
import { callAI } from "./aiClient";
import { correctDocument, folderContext, type ReadingResults } from "./corrections";
import { ensureLocalAI } from "./localAI";
import { aiDomainOf, DOMAIN_GUIDE, fileNameOf } from "./words";

export interface ConsolidationCandidate {
  id: string;
  name: string;
  topic: string;
  domain: string | null;
}

const MIN_CANDIDATES = 6;
const BATCH = 90;
const KNOWN_SHOWN = 40;

function oneLine(text: string): string {
  return text.replace(/[\r\n|]+/g, " ").replace(/\s+/g, " ").trim();
}

function clip(text: string, n: number): string {
  return text.length > n ? `${text.slice(0, n - 1)}…` : text;
}

export function buildConsolidationPrompt(
  candidates: readonly ConsolidationCandidate[],
  context: { known: readonly string[]; owner: string | null },
): { system: string; user: string } {
  const system = [
    "Tu ranges le dossier de documents d'UNE personne, comme elle le ferait elle-même. Réfléchis en deux temps :",
    "1. Lis tous les sujets et le contexte : comprends sa vie (son travail et son employeur, son activité et ses clients, sa santé, son sport, ses voyages…) et repère les grands thèmes que couvre ce dossier.",
    "2. Place chaque document dans le thème qui correspond à ce qu'il EST pour cette personne. Un document lié à son employeur ou à son poste est du travail, même s'il parle de cuisine, d'hôtel ou de voyage. Des documents sur le même sujet vont dans le même thème.",
    `Domaines possibles : ${DOMAIN_GUIDE}`,
    "Réponds UNIQUEMENT ainsi : une première ligne « THEMES: domaine, domaine, … », puis une ligne par document « numéro|domaine », pour TOUS les documents, sans rien d'autre.",
  ].join("\n");
  const user: string[] = [];
  if (context.owner) user.push(`Cette personne s'appelle ${oneLine(context.owner)}.`);
  if (context.known.length > 0) {
    user.push("Déjà reconnus avec certitude (contexte) :");
    for (const label of context.known.slice(0, KNOWN_SHOWN)) user.push(`- ${clip(oneLine(label), 80)}`);
  }
  user.push("Documents à placer (numéro|sujet|nom du fichier) :");
  candidates.forEach((c, i) => user.push(`${i + 1}|${clip(oneLine(c.topic), 90)}|${clip(oneLine(c.name), 60)}`));
  return { system, user: user.join("\n") };
}

const ANSWER_LINE = /^\s*(\d{1,4})\s*[|:\-.)]\s*([a-zA-ZÀ-ÿ_ ]+?)\s*$/;

/** Candidate id → domain id; the first answer for a number wins. */
export function parseConsolidationAnswer(text: unknown, candidates: readonly ConsolidationCandidate[]): Map<string, string> {
  const answers = new Map<string, string>();
  if (typeof text !== "string") return answers;
  for (const raw of text.split(/\r?\n/)) {
    const match = ANSWER_LINE.exec(raw.replace(/[`*]/g, ""));
    if (!match) continue;
    const candidate = candidates[Number(match[1]) - 1];
    const domain = aiDomainOf(match[2]);
    if (candidate && domain && !answers.has(candidate.id)) answers.set(candidate.id, domain);
  }
  return answers;
}

/** The changes, or none when fewer than 80 % of the batch were answered. */
export function acceptConsolidation(
  candidates: readonly ConsolidationCandidate[],
  answers: ReadonlyMap<string, string>,
): Map<string, string> {
  const changes = new Map<string, string>();
  if (candidates.length === 0 || answers.size < Math.ceil(0.8 * candidates.length)) return changes;
  for (const c of candidates) {
    const answer = answers.get(c.id);
    if (!answer) continue;
    if (answer === "other" && c.domain && c.domain !== "other") continue;
    if (answer !== c.domain) changes.set(c.id, answer);
  }
  return changes;
}

export async function consolidateDomains(results: ReadingResults, request: ReadingRequest): Promise<void> {
  const context = folderContext(results);
  const candidates: ConsolidationCandidate[] = [];
  const labels = new Map<string, number>();
  for (const [path, info] of results) {
    const facts = info?.facts;
    if (!facts) continue;
    const topic = typeof facts.topic === "string" ? facts.topic : "";
    if (topic && !correctDocument(path, info, context) && !info.anchored) {
      candidates.push({ id: path, name: fileNameOf(path), topic, domain: info.facts.domain ?? null });
    } else if (info.facts.typeLabel) {
      const label = info.facts.issuer ? `${info.facts.typeLabel} – ${info.facts.issuer}` : info.facts.typeLabel;
      labels.set(label, (labels.get(label) ?? 0) + 1);
    }
  }
  if (candidates.length < MIN_CANDIDATES) return;
  const known = [...labels.entries()]
    .sort((a, b) => b[1] - a[1])
    .map(([label, n]) => (n > 1 ? `${label} (×${n})` : label));
  const owner = request.owner || detectOwner([...results.values()].map((r) => r.facts));
  request.onConsolidating?.();
  await ensureLocalAI("reading");
  const batches: ConsolidationCandidate[][] = [];
  for (let i = 0; i < candidates.length; i += BATCH) batches.push(candidates.slice(i, i + BATCH));
  const cancelled = () => request.isCancelled?.() === true;
  await runWithLimit(batches, 4, async (batch) => {
    const prompt = buildConsolidationPrompt(batch, { known, owner });
    const answer = await callAI({
      messages: [{ role: "system", content: prompt.system }, { role: "user", content: prompt.user }],
      temperature: 0.1,
      maxTokens: 40 + 9 * batch.length,
    });
    const changes = acceptConsolidation(batch, parseConsolidationAnswer(answer.content, batch));
    for (const [path, domain] of changes) {
      const info = results.get(path);
      if (!info) continue;
      if (domain === "creative" && info.facts.domain !== "creative") continue;
      info.facts = { ...info.facts, domain, project: domain === "projects" ? (info.facts.project ?? null) : null };
    }
  }, cancelled);
}
