// The catalogue's patterns with the plain runs a text must hold for each to match, indexed by
// those runs: the runs a text holds name the few patterns worth searching in it, so the many
// patterns whose words are absent cost nothing per text.
import { topLevelAlternatives } from "./prefilter";

/** A compiled pattern and the plain runs a text must hold for it to match. */
// Every field is set on every pattern: one object shape keeps the checks fast.
export interface CompiledPattern {
  re: RegExp;
  needs: Int32Array;
  /** For a pattern of top-level alternatives: the runs of each; one list all present suffices. */
  anyOf: Int32Array[] | null;
  /** A pattern that is one plain run, all of whose characters the automaton tells apart: the run; else -1. */
  literal: number;
  /** Listed more than once in the catalogue: its answer for a text is kept for the next asker. */
  shared: boolean;
  /** Its place in its index, where a text's flags are kept. */
  id: number;
}

// Characters the run automaton has a symbol of its own for (see prefilter.ts), "." escaped.
const EXACT_LITERAL = /^(?:[a-z0-9 '-]|\\\.)+$/;

export interface RunNumbering {
  add(src: string): Int32Array;
  addAlternatives(src: string): Int32Array[];
}

function holds(present: Uint8Array, needs: Int32Array): boolean {
  for (let i = 0; i < needs.length; i++) if (!present[needs[i]]) return false;
  return true;
}

function mayMatch(present: Uint8Array, pattern: CompiledPattern): boolean {
  if (pattern.literal >= 0) return present[pattern.literal] === 1;
  const { anyOf } = pattern;
  if (!anyOf) return holds(present, pattern.needs);
  for (let i = 0; i < anyOf.length; i++) if (holds(present, anyOf[i])) return true;
  return false;
}

/** Runs packed one list after another: the list of `k` is items[starts[k]] up to items[starts[k + 1]]. */
interface Packed {
  starts: Int32Array;
  items: Int32Array;
}

function pack(lists: readonly number[][]): Packed {
  const starts = new Int32Array(lists.length + 1);
  lists.forEach((list, k) => (starts[k + 1] = starts[k] + list.length));
  return { starts, items: Int32Array.from(lists.flat()) };
}

export class PatternIndex {
  readonly patterns: CompiledPattern[] = [];
  private readonly bySource = new Map<string, CompiledPattern>();
  private readonly ownerLists: number[][] = [];
  private owners: Packed | null = null;
  /** Patterns keyed by one run each must hold (one per alternative); `keyRuns[k]` keys list k. */
  private keyRuns = new Int32Array(0);
  private keyed: Packed | null = null;
  /** Patterns with no run to key them by: possible in every text. */
  private always = new Int32Array(0);

  constructor(private readonly numbering: RunNumbering) {}

  /** The pattern of `src` for the owner numbered `owner`; a source listed again is compiled once. */
  compile(src: string, owner: number): CompiledPattern {
    let pattern = this.bySource.get(src);
    if (pattern) {
      pattern.shared = true;
    } else {
      const needs = this.numbering.add(src);
      const anyOf = topLevelAlternatives(src).length > 1 ? this.numbering.addAlternatives(src) : null;
      const literal = !anyOf && EXACT_LITERAL.test(src) && needs.length === 1 ? needs[0] : -1;
      pattern = { re: new RegExp(src), needs, anyOf, literal, shared: false, id: this.patterns.length };
      this.patterns.push(pattern);
      this.ownerLists.push([]);
      this.bySource.set(src, pattern);
    }
    const owners = this.ownerLists[pattern.id];
    if (!owners.includes(owner)) owners.push(owner);
    return pattern;
  }

  /** Builds the index once every pattern is compiled; `runs` are the texts of the run numbers. */
  seal(runs: readonly string[]): void {
    const byRun = new Map<number, number[]>();
    const always: number[] = [];
    for (const pattern of this.patterns) {
      const lists = pattern.anyOf ?? [pattern.needs];
      if (lists.some((needs) => needs.length === 0)) {
        always.push(pattern.id);
        continue;
      }
      // The longest run of each list is the likeliest to be absent.
      for (const needs of lists) {
        const key = needs.reduce((best, id) => (runs[id].length > runs[best].length ? id : best));
        const list = byRun.get(key);
        if (!list) byRun.set(key, [pattern.id]);
        else if (!list.includes(pattern.id)) list.push(pattern.id);
      }
    }
    this.keyRuns = Int32Array.from(byRun.keys());
    this.keyed = pack([...byRun.values()]);
    this.always = Int32Array.from(always);
    this.owners = pack(this.ownerLists);
  }

  /**
   * One flag per pattern, 1 when a text holding the runs flagged in `present` may match it; the
   * owners of those patterns are flagged in `touched`.
   */
  mark(present: Uint8Array, touched: Uint8Array): Uint8Array {
    const flags = new Uint8Array(this.patterns.length);
    const { keyRuns, always, patterns } = this;
    const keyed = this.keyed!;
    for (let i = 0; i < always.length; i++) flags[always[i]] = 1;
    for (let k = 0; k < keyRuns.length; k++) {
      if (!present[keyRuns[k]]) continue;
      for (let j = keyed.starts[k]; j < keyed.starts[k + 1]; j++) {
        const id = keyed.items[j];
        if (!flags[id] && mayMatch(present, patterns[id])) flags[id] = 1;
      }
    }
    const owners = this.owners!;
    for (let id = 0; id < flags.length; id++) {
      if (!flags[id]) continue;
      for (let j = owners.starts[id]; j < owners.starts[id + 1]; j++) touched[owners.items[j]] = 1;
    }
    return flags;
  }
}
