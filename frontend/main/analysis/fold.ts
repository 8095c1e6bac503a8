// Text forms every rule works on.

const COMBINING = /[\u0300-\u036f]/g;
const APOSTROPHES = /[\u2018\u2019\u02bc`\u00b4]/g;
const ODD_SPACES = /[\u00a0\u202f\u2007\u2009]/g;
const SPACE_RUNS = /[ \t]+/g;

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
const foldedChars = new Map<number, string>();

function foldChar(code: number): string {
  let folded = foldedChars.get(code);
  if (folded === undefined) {
    folded = foldWhole(String.fromCharCode(code));
    foldedChars.set(code, folded);
  }
  return folded;
}

// One analysis folds the same excerpt several times, with names folded in between: the last
// long text's answer is kept.
const MEMO_FROM = 256;
let lastInput = "";
let lastOutput = "";

/** Lower case, no accents, one kind of apostrophe and space; line breaks kept. */
export function foldText(text: string): string {
  if (text.length < MEMO_FROM) return foldFresh(text);
  if (text === lastInput) return lastOutput;
  const folded = foldFresh(text);
  lastInput = text;
  lastOutput = folded;
  return folded;
}

function foldFresh(text: string): string {
  if (NEEDS_WHOLE.test(text)) return foldWhole(text);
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

/** Unified line ends and spaces; case and accents kept. */
export function normalizeLines(text: string): string {
  return text.replace(/\r\n?/g, "\n").replace(ODD_SPACES, " ").replace(SPACE_RUNS, " ");
}

/** Look-alike characters of recognised text read as the letters they stand for. */
export function ocrFold(text: string): string {
  return text.replace(/[l1|!]/g, "i").replace(/0/g, "o").replace(/5/g, "s");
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
