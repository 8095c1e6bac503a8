// Text forms every rule works on.

const COMBINING = /[\u0300-\u036f]/g;
const APOSTROPHES = /[\u2018\u2019\u02bc`\u00b4]/g;
const ODD_SPACES = /[\u00a0\u202f\u2007\u2009]/g;
// A lone space is left as it is: replacing it by itself is most of the work on long texts.
const SPACE_RUNS = /[ \t]{2,}|\t/g;

function foldWhole(text: string): string {
  return text
    .normalize("NFD")
    .replace(COMBINING, "")
    .toLowerCase()
    .replace(APOSTROPHES, "'")
    .replace(ODD_SPACES, " ")
    .replace(/œ/g, "oe")
    .replace(/æ/g, "ae")
    .replace(SPACE_RUNS, " ");
}

// Folding character by character gives the same result as folding the whole text unless the
// text holds combining marks (decomposition reorders them) or a capital sigma (its lower case
// depends on the next letter); those texts take the whole-text path.
const NEEDS_WHOLE = /[\p{M}\u03a3]/u;
// No mark or sigma lies below U+0300: only the few characters from there are tested, each code
// point once, instead of the whole text by a Unicode pattern.
const wholeFor = new Map<number, boolean>();

function needsWhole(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    if (text.charCodeAt(i) < 0x300) continue;
    const point = text.codePointAt(i)!;
    let whole = wholeFor.get(point);
    if (whole === undefined) {
      whole = NEEDS_WHOLE.test(String.fromCodePoint(point));
      wholeFor.set(point, whole);
    }
    if (whole) return true;
  }
  return false;
}
const foldedChars = new Map<number, string>();

function foldChar(code: number): string {
  let folded = foldedChars.get(code);
  if (folded === undefined) {
    folded = foldWhole(String.fromCharCode(code));
    foldedChars.set(code, folded);
  }
  return folded;
}

// One analysis folds the same excerpt several times (as read and with its lines unified), with
// names folded in between: the last few long texts' answers are kept.
const MEMO_FROM = 256;
const MEMO_SIZE = 4;
const memoInputs: string[] = [];
const memoOutputs: string[] = [];

/** Lower case, no accents, one kind of apostrophe and space; line breaks kept. */
export function foldText(text: string): string {
  if (text.length < MEMO_FROM) return foldFresh(text);
  for (let i = 0; i < memoInputs.length; i++) {
    if (memoInputs[i].length === text.length && memoInputs[i] === text) return memoOutputs[i];
  }
  const folded = foldFresh(text);
  memoInputs.unshift(text);
  memoOutputs.unshift(folded);
  if (memoInputs.length > MEMO_SIZE) {
    memoInputs.pop();
    memoOutputs.pop();
  }
  return folded;
}

// The whole text and its unified lines are lower-cased by several finders: the last two answers are kept.
const lowerInputs: string[] = [];
const lowerOutputs: string[] = [];

/** `text.toLowerCase()`, of a whole text. */
export function lowerCase(text: string): string {
  for (let i = 0; i < lowerInputs.length; i++) if (lowerInputs[i] === text) return lowerOutputs[i];
  const lower = text.toLowerCase();
  lowerInputs.unshift(text);
  lowerOutputs.unshift(lower);
  if (lowerInputs.length > 2) {
    lowerInputs.pop();
    lowerOutputs.pop();
  }
  return lower;
}

function foldFresh(text: string): string {
  if (needsWhole(text)) return foldWhole(text);
  const lower = text.toLowerCase();
  let out = "";
  let from = 0; // start of the run of characters kept as they are
  let space = false; // the last character kept is a space
  for (let i = 0; i < lower.length; i++) {
    const code = lower.charCodeAt(i);
    if (code === 32 && !space) {
      space = true;
      continue;
    }
    if (code < 128 && code !== 32 && code !== 9 && code !== 96) {
      space = false;
      continue;
    }
    const replacement = code === 32 || code === 9 ? " " : foldChar(code);
    out += lower.slice(from, i);
    from = i + 1;
    if (replacement === " ") {
      if (!space) out += " ";
      space = true;
    } else {
      out += replacement;
      space = false;
    }
  }
  return from === 0 ? lower : out + lower.slice(from);
}

// Runs of spaces, tabs and odd spaces, and a lone tab or odd space: one pass for what replacing
// the odd spaces and then the runs does.
const LINE_SPACES = /[ \t\u00a0\u202f\u2007\u2009]{2,}|[\t\u00a0\u202f\u2007\u2009]/g;

/** Unified line ends and spaces; case and accents kept. */
export function normalizeLines(text: string): string {
  const lines = text.includes("\r") ? text.replace(/\r\n?/g, "\n") : text;
  return lines.replace(LINE_SPACES, " ");
}

// Unicode white space, as the native excerpt command collapses it.
const WHITE_RUN = /[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/g;

/**
 * The text in the excerpt's shape: one line, every run of white space one space, no space at
 * either end. The excerpts are made so; a text given otherwise is read the same way.
 */
export function oneLine(text: string): string {
  return inOneLine(text) ? text : text.replace(WHITE_RUN, " ").trim();
}

/** No white space but single spaces between words: a loop, cheaper than a pattern in the web view's engine. */
function inOneLine(text: string): boolean {
  if (text.charCodeAt(0) === 32 || text.charCodeAt(text.length - 1) === 32) return false;
  let space = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 32) {
      if (space) return false;
      space = true;
      continue;
    }
    space = false;
    if (c < 32 || c === 0x85 || c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 || c === 0x202f || c === 0x205f || c === 0x3000) return false;
  }
  return true;
}

const WHITE = /\s/;

/** True when `text` holds at least `count` characters that are not white space. */
export function hasVisible(text: string, count: number): boolean {
  let found = 0;
  for (let i = 0; i < text.length && found < count; i++) {
    const code = text.charCodeAt(i);
    const white = code <= 32 ? code === 32 || (code >= 9 && code <= 13) : code >= 127 && WHITE.test(text[i]);
    if (!white) found++;
  }
  return found >= count;
}

/** Look-alike characters of recognised text read as the letters they stand for. */
export function ocrFold(text: string): string {
  // One pass, copying the runs between look-alikes.
  let out = "";
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const read = code === 108 || code === 49 || code === 124 || code === 33 ? "i" : code === 48 ? "o" : code === 53 ? "s" : "";
    if (!read) continue;
    out += text.slice(from, i) + read;
    from = i + 1;
  }
  return from === 0 ? text : out + text.slice(from);
}

/** Levenshtein distance by UTF-16 unit, giving up (max + 1) once it exceeds `max`. */
export function boundedEditDistance(a: string, b: string, max = 3): number {
  if (a === b) return 0;
  if (Math.abs(a.length - b.length) > max) return max + 1;
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  let current = new Array<number>(b.length + 1);
  for (let i = 1; i <= a.length; i++) {
    current[0] = i;
    let rowMin = i;
    for (let j = 1; j <= b.length; j++) {
      const cost = a.charCodeAt(i - 1) === b.charCodeAt(j - 1) ? 0 : 1;
      const value = Math.min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost);
      current[j] = value;
      if (value < rowMin) rowMin = value;
    }
    if (rowMin > max) return max + 1;
    [previous, current] = [current, previous];
  }
  return Math.min(previous[b.length], max + 1);
}
