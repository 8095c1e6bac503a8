// The text the analysis is given: a document's extracted text as the native excerpt command
// finishes it (NUL characters dropped, every run of Unicode white space one space, the first
// `maxChars` code points, trimmed). The browser tests check it against the real command.

const WHITE = /[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/gu;

export const EXCERPT_CHARS = 2000;

export function excerptOf(raw: string, maxChars = EXCERPT_CHARS): string {
  const collapsed = raw.replace(/\0/g, "").replace(WHITE, " ").replace(/^ /, "");
  return Array.from(collapsed).slice(0, maxChars).join("").replace(/ $/, "");
}
