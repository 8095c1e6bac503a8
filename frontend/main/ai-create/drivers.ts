// The generation and refine runs. `callAI` is passed in: the program gives the real client,
// tests a scripted one. No cancellation signal is passed on: a request in flight always runs
// to its end, and the run stops between templates.
import type { FolderNode } from "../shared/folderNode";
import { AICreateError, type AILanguage, type AIStructure, type AIStructureCategory, type AIStructureTemplate, type AIUsage, type PlanProgress } from "./model";
import { buildOutline, folderUserMessage, foldersPrompt, planPrompt, planUserMessage, refinePrompt, refineUserMessage } from "./prompts";
import { parseFolderAnswer, parseOperations, parsePlan } from "./parse";
import { applyOperations, cloneStructure } from "./operations";
import { keepFilled } from "./proposalEdits";

export interface AIRequest {
  messages: { role: "system" | "user"; content: string }[];
  temperature: number;
  maxTokens: number;
  jsonMode: boolean;
}

export type CallAI = (request: AIRequest) => Promise<{ content: string }>;

/** Errors of the local runtime go to the install dialog, never retried here. */
export const isLocalAIError = (e: unknown): boolean => e instanceof Error && e.name === "LocalAIError";

const ask = (callAI: CallAI, system: string, user: string, temperature: number, maxTokens: number) =>
  callAI({ messages: [{ role: "system", content: system }, { role: "user", content: user }], temperature, maxTokens, jsonMode: true });

export async function generateTemplateFolders(
  callAI: CallAI,
  context: string,
  outline: string,
  category: Pick<AIStructureCategory, "name">,
  template: Pick<AIStructureTemplate, "name">,
  language: AILanguage,
  isCancelled?: () => boolean,
): Promise<FolderNode[]> {
  for (let attempt = 0; attempt < 2; attempt++) {
    if (isCancelled?.()) return [];
    try {
      const answer = await ask(callAI, foldersPrompt(language), folderUserMessage(context, outline, category.name, template.name), 0.5, 1800);
      const tree = parseFolderAnswer(answer?.content, template.name);
      if (tree.length > 0) return tree;
    } catch (e) {
      if (isLocalAIError(e)) throw e;
    }
  }
  return [];
}

export async function generatePlan(
  callAI: CallAI,
  description: string,
  usage: AIUsage,
  language: AILanguage,
  onProgress: (p: PlanProgress) => void,
  isCancelled?: () => boolean,
): Promise<{ message: string; structure: AIStructure }> {
  const context = planUserMessage(description, usage, language);
  const answer = await ask(callAI, planPrompt(language), context, 0.5, 1500);
  const plan = parsePlan(answer?.content);
  if (!plan) throw new AICreateError("invalid_response");
  const structure: AIStructure = { categories: plan.categories };
  const total = structure.categories.reduce((n, c) => n + c.templates.length, 0);
  const outline = buildOutline(structure);
  onProgress({ type: "outline", structure: cloneStructure(structure), total });
  let done = 0;
  for (const category of structure.categories) {
    for (const template of category.templates) {
      if (isCancelled?.()) throw new AICreateError("cancelled");
      const folders = await generateTemplateFolders(callAI, context, outline, category, template, language, isCancelled);
      done++;
      if (folders.length > 0) {
        template.folders = folders;
        onProgress({ type: "template", categoryId: category.id, templateId: template.id, folders, done, total });
      } else {
        onProgress({ type: "template-failed", categoryId: category.id, templateId: template.id, done, total });
      }
    }
  }
  const result = keepFilled(structure);
  if (result.categories.length === 0) throw new AICreateError("invalid_response");
  return { message: plan.message, structure: result };
}

export async function refineStructure(
  callAI: CallAI,
  structure: AIStructure,
  request: string,
  language: AILanguage,
): Promise<{ message: string; structure: AIStructure }> {
  const answer = await ask(callAI, refinePrompt(language), refineUserMessage(structure, request), 0.3, 1500);
  const parsed = parseOperations(answer?.content);
  if (!parsed) throw new AICreateError("invalid_response");
  const { structure: next, applied } = applyOperations(structure, parsed.ops);
  if (applied === 0) throw new AICreateError("no_change");
  const outline = buildOutline(next);
  const context = request.trim();
  for (const category of next.categories) {
    for (const template of category.templates) {
      if (template.folders.length > 0) continue;
      template.folders = await generateTemplateFolders(callAI, context, outline, category, template, language);
    }
  }
  const result = keepFilled(next);
  if (result.categories.length === 0) throw new AICreateError("invalid_response");
  return { message: parsed.message, structure: result };
}
