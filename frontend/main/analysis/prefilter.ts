// Skips a pattern search when the text cannot hold the plain text the pattern requires.
// Each source gives the runs of plain characters every match must contain; one automaton over
// all runs marks, in a single pass over a text, which runs occur in it, and a pattern is searched
// only when all of its runs occur. The answer of a search never changes, only whether it is run.

// a-z, 0-9, space, apostrophe, dot, hyphen, and one bucket for everything else: a run found
// with buckets merged is only a candidate, which is all a filter needs. An automaton that knows
// word boundaries also reads one between every word character and the next other character (the
// text's ends count as other characters): a run holds one wherever a pattern's "\b" or its own
// characters say there is one, so a whole word is not found inside a longer one.
const SYMBOLS = 42;
const BOUNDARY = 41;
/** Stands for a word boundary in a run's text. */
export const BOUNDARY_MARK = "\u0008";

function isWordCode(code: number): boolean {
  return (code >= 97 && code <= 122) || (code >= 65 && code <= 90) || (code >= 48 && code <= 57) || code === 95;
}
const WORD_CODES = Uint8Array.from({ length: 128 }, (_, code) => (isWordCode(code) ? 1 : 0));

function symbol(code: number): number {
  if (code >= 97 && code <= 122) return code - 97;
  if (code >= 48 && code <= 57) return code - 22;
  if (code === 32) return 36;
  if (code === 39) return 37;
  if (code === 46) return 38;
  if (code === 45) return 39;
  return 40;
}

/** The symbol of each ASCII character, each read through `read` first. */
function asciiSymbols(read?: (ch: string) => string): Uint8Array {
  return Uint8Array.from({ length: 128 }, (_, code) => symbol(read ? read(String.fromCharCode(code)).charCodeAt(0) : code));
}

/** Aho-Corasick automaton over the runs, with every transition resolved. */
export class RunMatcher {
  private readonly next: Int32Array | Uint16Array;
  private readonly fail: Int32Array;
  private readonly terminal: Int32Array;
  private readonly seen: Uint32Array;
  private readonly symbols: Uint8Array;
  private stamp = 0;

  /**
   * `read` maps each ASCII character to one character: a scan then finds the runs in the text
   * as mapped, without the mapped text being made.
   */
  constructor(runs: readonly string[], read?: (ch: string) => string, private readonly boundaries = false) {
    if (boundaries && read) throw new Error("word boundaries in a text read through another");
    this.symbols = asciiSymbols(read);
    const children: Array<Map<number, number>> = [new Map()];
    this.terminal = new Int32Array(runs.length);
    runs.forEach((run, id) => {
      let node = 0;
      for (let i = 0; i < run.length; i++) {
        const code = run.charCodeAt(i);
        const c = code === 8 && boundaries ? BOUNDARY : symbol(code);
        let child = children[node].get(c);
        if (child === undefined) {
          child = children.length;
          children.push(new Map());
          children[node].set(c, child);
        }
        node = child;
      }
      this.terminal[id] = node;
    });
    const count = children.length;
    // Half the table's size keeps more of it in the cache during a scan.
    this.next = count <= 0xffff ? new Uint16Array(count * SYMBOLS) : new Int32Array(count * SYMBOLS);
    this.fail = new Int32Array(count);
    this.seen = new Uint32Array(count);
    const queue: number[] = [];
    for (let c = 0; c < SYMBOLS; c++) {
      const child = children[0].get(c);
      this.next[c] = child ?? 0;
      if (child !== undefined) queue.push(child);
    }
    for (let head = 0; head < queue.length; head++) {
      const node = queue[head];
      for (let c = 0; c < SYMBOLS; c++) {
        const child = children[node].get(c);
        const viaFail = this.next[this.fail[node] * SYMBOLS + c];
        if (child === undefined) {
          this.next[node * SYMBOLS + c] = viaFail;
        } else {
          this.next[node * SYMBOLS + c] = child;
          this.fail[child] = viaFail;
          queue.push(child);
        }
      }
    }
  }

  /** Marks the runs that occur in `text`; read them with `presence` until the next scan. */
  scan(text: string): this {
    return this.scanAlong(text, null);
  }

  /**
   * The same, and `other` scanned in the same pass: one read of the text, and the two tables'
   * look-ups overlap.
   */
  scanAlong(text: string, other: RunMatcher | null): this {
    if (other?.boundaries) throw new Error("a matcher with word boundaries scanned along another");
    if (this.boundaries) return this.scanWords(text, other);
    this.restamp();
    const { next, fail, seen, stamp, symbols } = this;
    let node = 0;
    if (!other) {
      for (let i = 0; i < text.length; i++) {
        const code = text.charCodeAt(i);
        node = next[node * SYMBOLS + (code < 128 ? symbols[code] : 40)];
        // A visited node also holds every run that ends its path: follow the failure chain.
        for (let n = node; n !== 0 && seen[n] !== stamp; n = fail[n]) seen[n] = stamp;
      }
      return this;
    }
    other.restamp();
    const { next: next2, fail: fail2, seen: seen2, stamp: stamp2, symbols: symbols2 } = other;
    let node2 = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      node = next[node * SYMBOLS + (code < 128 ? symbols[code] : 40)];
      node2 = next2[node2 * SYMBOLS + (code < 128 ? symbols2[code] : 40)];
      for (let n = node; n !== 0 && seen[n] !== stamp; n = fail[n]) seen[n] = stamp;
      for (let n = node2; n !== 0 && seen2[n] !== stamp2; n = fail2[n]) seen2[n] = stamp2;
    }
    return this;
  }

  /** The scan of an automaton that reads word boundaries, with `other` (which does not) along. */
  private scanWords(text: string, other: RunMatcher | null): this {
    this.restamp();
    const { next, fail, seen, stamp, symbols } = this;
    const none = other === null;
    const alongside = other ?? this;
    if (!none) alongside.restamp();
    const { next: next2, fail: fail2, seen: seen2, stamp: stamp2, symbols: symbols2 } = alongside;
    let node = 0;
    let node2 = 0;
    let word = false;
    for (let i = 0; i <= text.length; i++) {
      const code = i < text.length ? text.charCodeAt(i) : 32;
      const isWord = code < 128 && WORD_CODES[code] === 1;
      if (isWord !== word) {
        word = isWord;
        node = next[node * SYMBOLS + BOUNDARY];
        for (let n = node; n !== 0 && seen[n] !== stamp; n = fail[n]) seen[n] = stamp;
      }
      if (i === text.length) break;
      node = next[node * SYMBOLS + (code < 128 ? symbols[code] : 40)];
      for (let n = node; n !== 0 && seen[n] !== stamp; n = fail[n]) seen[n] = stamp;
      if (none) continue;
      node2 = next2[node2 * SYMBOLS + (code < 128 ? symbols2[code] : 40)];
      for (let n = node2; n !== 0 && seen2[n] !== stamp2; n = fail2[n]) seen2[n] = stamp2;
    }
    return this;
  }

  private restamp(): void {
    if (++this.stamp === 0xffffffff) {
      this.seen.fill(0);
      this.stamp = 1;
    }
  }

  /** One flag per run, in registry order: 1 when the last scanned text holds it. */
  presence(): Uint8Array {
    const flags = new Uint8Array(this.terminal.length);
    for (let id = 0; id < flags.length; id++) flags[id] = this.seen[this.terminal[id]] === this.stamp ? 1 : 0;
    return flags;
  }
}

function skipClass(src: string, i: number): number {
  for (i++; i < src.length; i++) {
    if (src[i] === "\\") i++;
    else if (src[i] === "]") return i + 1;
  }
  return i;
}

function skipGroup(src: string, i: number): number {
  let depth = 0;
  for (; i < src.length; i++) {
    const ch = src[i];
    if (ch === "\\") i++;
    else if (ch === "[") i = skipClass(src, i) - 1;
    else if (ch === "(") depth++;
    else if (ch === ")" && --depth === 0) return i + 1;
  }
  return i;
}

const ESCAPED_LITERAL = /[.\-/\\()[\]{}?*+|^$'"]/;

/** A run with a boundary mark between each word character and the next other character. */
function markBoundaries(run: string): string {
  let out = "";
  for (let i = 0; i < run.length; i++) {
    const code = run.charCodeAt(i);
    const before = i > 0 ? run.charCodeAt(i - 1) : 8;
    if (code !== 8 && before !== 8 && isWordCode(code) !== isWordCode(before)) out += BOUNDARY_MARK;
    out += run[i];
  }
  return out;
}

/**
 * Runs of plain characters every match of `src` contains; null when none can be told. With
 * `boundaries`, each run also holds the word boundaries every match has in it or at its ends.
 */
export function requiredRuns(src: string, boundaries = false): string[] | null {
  const runs: string[] = [];
  let run = "";
  // A "\b" right before the run being started.
  let boundaryFirst = false;
  const end = () => {
    const plain = boundaries ? run.replaceAll(BOUNDARY_MARK, "") : run;
    if (plain.length >= 2) runs.push(boundaries ? markBoundaries(run) : run);
    run = "";
  };
  let i = 0;
  while (i < src.length) {
    const ch = src[i];
    let literal: string | null = null;
    let next = i + 1;
    if (ch === "|") return null;
    if (boundaries && ch === "\\" && src[i + 1] === "b") {
      if (run) {
        run += BOUNDARY_MARK;
        end();
      }
      boundaryFirst = true;
      i += 2;
      continue;
    }
    if (ch === "\\") {
      const escaped = src[i + 1] ?? "";
      next = i + 2;
      if (ESCAPED_LITERAL.test(escaped)) literal = escaped;
    } else if (ch === "[") {
      next = skipClass(src, i);
    } else if (ch === "(") {
      next = skipGroup(src, i);
    } else if (!".^$".includes(ch)) {
      literal = ch;
    }
    const quantifier = src[next];
    if (literal !== null && run === "" && boundaryFirst && !"?*{".includes(quantifier ?? "x")) run = BOUNDARY_MARK;
    boundaryFirst = false;
    if (literal === null) {
      end();
    } else if (quantifier === "?" || quantifier === "*" || (quantifier === "{" && /^\{0[,}]/.test(src.slice(next)))) {
      end();
    } else if (quantifier === "+" || quantifier === "{") {
      run += literal;
      end();
    } else {
      run += literal;
    }
    // Skip the quantifier itself (and a lazy mark).
    if (quantifier === "{") next = src.indexOf("}", next) + 1 || src.length;
    else if (quantifier === "?" || quantifier === "*" || quantifier === "+") next++;
    if ("?*+{".includes(quantifier ?? "x") && src[next] === "?") next++;
    i = next;
  }
  end();
  return runs;
}

/** Splits a source at its top-level "|"; null when a group or class is left open. */
export function topLevelAlternatives(src: string): string[] {
  const parts: string[] = [];
  let start = 0;
  for (let i = 0; i < src.length; i++) {
    const ch = src[i];
    if (ch === "\\") i++;
    else if (ch === "[") i = skipClass(src, i) - 1;
    else if (ch === "(") i = skipGroup(src, i) - 1;
    else if (ch === "|") {
      parts.push(src.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(src.slice(start));
  return parts;
}

/** Collects the runs of many sources under one numbering for a `RunMatcher`. */
export class RunRegistry {
  readonly runs: string[] = [];
  private readonly ids = new Map<string, number>();

  /** `boundaries`: the runs hold word boundaries, for a matcher that reads them. */
  constructor(private readonly boundaries = false) {}

  /** Ids of the runs `src` requires (runs of 2 characters or more); empty when none. */
  add(src: string): Int32Array {
    const ids = new Set<number>();
    for (const run of requiredRuns(src, this.boundaries) ?? []) {
      let id = this.ids.get(run);
      if (id === undefined) {
        id = this.runs.length;
        this.runs.push(run);
        this.ids.set(run, id);
      }
      ids.add(id);
    }
    return Int32Array.from(ids);
  }

  /** For a source with top-level alternatives: the runs of each; it can match when one list is all present. */
  addAlternatives(src: string): Int32Array[] {
    return topLevelAlternatives(src).map((part) => this.add(part));
  }
}
