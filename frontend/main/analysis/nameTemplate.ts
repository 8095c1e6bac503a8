// File names from a template such as "{client} – {type} – {date}".
import { DOCUMENT_TYPE_GROUPS } from "./catalogueData";
import type { DocumentAnalysis } from "./analyze";

export interface NameTemplateContext {
  analysis: DocumentAnalysis;
  /** The file's current name without its extension. */
  original: string;
  language: "fr" | "en";
  clientName?: string | null;
}

const MAX_LENGTH = 150;

function values(context: NameTemplateContext): Record<string, string> {
  const { analysis, language } = context;
  const date = analysis.date ?? "";
  const group = analysis.type && DOCUMENT_TYPE_GROUPS.find((g) => g.id === analysis.type!.group);
  const amount = analysis.amount;
  return {
    client: context.clientName || analysis.client.best?.name || analysis.people[0]?.name || "",
    type: analysis.type ? analysis.type[language] : "",
    group: group ? group[language] : "",
    date,
    year: date.slice(0, 4),
    month: date.slice(5, 7),
    amount: amount && Number.isFinite(amount.value) ? `${amount.value.toFixed(2).replace(".", ",")} ${amount.currency}` : "",
    reference: analysis.reference ?? "",
    original: context.original,
  };
}

// Characters no file name may hold, and the control characters.
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f]/g;

/** Cuts to `max` UTF-16 units without leaving half of a surrogate pair. */
function cut(text: string, max: number): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

/** A file-name base from the template, or null when every segment misses a value. */
export function renderNameTemplate(template: string, context: NameTemplateContext): string | null {
  const table = values(context);
  const kept: string[] = [];
  for (const segment of template.split(/(?<=\s)[–-](?=\s)/)) {
    let incomplete = false;
    // One pass: a value that itself holds "{date}" is never substituted again.
    const filled = segment.replace(/\{(\w+)\}/g, (_, word: string) => {
      if (!Object.hasOwn(table, word)) return "";
      const value = table[word];
      if (!value) incomplete = true;
      return value;
    });
    // A leading dot would hide the file; "../" pieces are only dots once the slashes are gone.
    const clean = filled.replace(UNSAFE, " ").replace(/\s+/g, " ").trim().replace(/^[.\s]+/, "");
    if (!incomplete && clean) kept.push(clean);
  }
  const joined = kept.join(" – ").replace(/[.\s]+$/, "");
  const result = cut(joined, MAX_LENGTH).trim();
  return result || null;
}
