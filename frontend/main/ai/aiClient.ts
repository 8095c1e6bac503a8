// Chat-completion requests to the local model server, with one cut retry for answers too
// long for the context and one restart retry when the server went away.
import { commands } from "../../appShell/commands";
import { fetch as shellFetch } from "../../appShell/services/http";
import { AIError, LocalAIError } from "./errors";
import { ensureLocalAI } from "./localAI";

export interface ChatMessage {
  role: "system" | "user";
  content: string;
}

export interface ChatOptions {
  messages: ChatMessage[];
  temperature?: number;
  maxTokens?: number;
  jsonMode?: boolean;
  signal?: AbortSignal;
  debug?: boolean;
}

export interface ChatUsage {
  promptTokens: number;
  completionTokens: number;
  totalTokens: number;
}

export interface ChatResult {
  content: string;
  usage?: ChatUsage;
}

interface Settings {
  temperature: number;
  maxTokens: number;
  jsonMode?: boolean;
  signal?: AbortSignal;
  debug?: boolean;
}

export const MAX_ANSWER_BYTES = 1024 * 1024;
const CUT_LENGTH = 8000;
const CUT_MARKER = "\n[...troncature dans aiClient]";
const CONTEXT_OVERFLOW = /context|too large|exceed/i;

function requestBody(messages: readonly ChatMessage[], s: Settings): string {
  return JSON.stringify({
    model: "vantry-local",
    messages,
    temperature: s.temperature,
    max_tokens: s.maxTokens,
    stream: false,
    chat_template_kwargs: { enable_thinking: false },
    ...(s.jsonMode ? { response_format: { type: "json_object" } } : {}),
  });
}

/** The answer's text up to `limit` bytes; null (and the body dropped) beyond. */
async function readLimited(response: Response, limit: number): Promise<string | null> {
  if (!response.body) return "";
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      void reader.cancel().catch(() => undefined);
      return null;
    }
    chunks.push(value);
  }
  const all = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    all.set(c, at);
    at += c.byteLength;
  }
  return new TextDecoder().decode(all);
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// A body that is not JSON throws, as a dropped connection does: the caller restarts the server
// once and asks again. JSON of another shape reads as an empty answer.
function parseAnswer(text: string | null): ChatResult {
  if (text === null) throw new Error(`answer over ${MAX_ANSWER_BYTES} bytes`);
  const data: unknown = JSON.parse(text);
  if (!data || typeof data !== "object" || Array.isArray(data)) return { content: "" };
  const record = data as { choices?: unknown; usage?: unknown };
  const first = Array.isArray(record.choices) ? (record.choices[0] as { message?: { content?: unknown } } | undefined) : undefined;
  const content = first?.message?.content;
  const result: ChatResult = { content: typeof content === "string" ? content : "" };
  const usage = record.usage;
  if (usage && typeof usage === "object") {
    const u = usage as Record<string, unknown>;
    result.usage = {
      promptTokens: count(u.prompt_tokens),
      completionTokens: count(u.completion_tokens),
      totalTokens: count(u.total_tokens),
    };
  }
  return result;
}

export async function postChatCompletion(port: number, messages: readonly ChatMessage[], s: Settings): Promise<ChatResult> {
  const address = `http://127.0.0.1:${port}/v1/chat/completions`;
  if (s.debug) console.log("[aiClient] →", address, { temperature: s.temperature, maxTokens: s.maxTokens });
  let key = "";
  try {
    const k = await commands.local_ai_key();
    if (typeof k === "string") key = k;
  } catch {
    /* no key: the request goes without one */
  }
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (key) headers.Authorization = `Bearer ${key}`;
  const response = await shellFetch(address, { method: "POST", headers, body: requestBody(messages, s), signal: s.signal });
  if (s.debug) console.log("[aiClient] ←", response.status);
  if (response.status < 200 || response.status > 299) {
    let body = "";
    try {
      body = (await readLimited(response, MAX_ANSWER_BYTES)) ?? "";
    } catch {
      body = "";
    }
    throw new AIError(response.status, body);
  }
  return parseAnswer(await readLimited(response, MAX_ANSWER_BYTES));
}

/** A copy where the last long user message keeps its first 8000 characters and a marker. */
function cutLastLongUserMessage(messages: readonly ChatMessage[]): ChatMessage[] {
  const copy = messages.map((m) => ({ ...m }));
  for (let i = copy.length - 1; i >= 0; i--) {
    const m = copy[i];
    if (m.role === "user" && typeof m.content === "string" && m.content.length > CUT_LENGTH) {
      copy[i] = { ...m, content: m.content.slice(0, CUT_LENGTH) + CUT_MARKER };
      break;
    }
  }
  return copy;
}

/** The one entry point for model questions. */
export async function callAI(options: ChatOptions): Promise<ChatResult> {
  const settings: Settings = {
    temperature: options.temperature ?? 0.7,
    maxTokens: options.maxTokens ?? 1000,
    jsonMode: options.jsonMode,
    signal: options.signal,
    debug: options.debug,
  };
  let port = await ensureLocalAI();
  let messages: readonly ChatMessage[] = options.messages;
  let cut = false;
  let restarted = false;
  for (;;) {
    try {
      return await postChatCompletion(port, messages, settings);
    } catch (error) {
      if (error instanceof AIError) {
        if (!cut && (error.status === 400 || error.status === 413) && CONTEXT_OVERFLOW.test(error.body)) {
          cut = true;
          messages = cutLastLongUserMessage(messages);
          continue;
        }
        throw error;
      }
      if (error instanceof LocalAIError || restarted || settings.signal?.aborted) throw error;
      restarted = true;
      port = await ensureLocalAI();
    }
  }
}
