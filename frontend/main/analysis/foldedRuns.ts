// The catalogue's patterns and the well-known organisations' are searched in the same folded
// text: one automaton over the plain runs of both, and one scan of each text for both.
import { DOCUMENT_TYPES } from "./catalogueData";
import { ORGANISATIONS } from "./organisations";
import { RunMatcher, RunRegistry } from "./prefilter";

let shared: { registry: RunRegistry; matcher: RunMatcher } | null = null;
let lastText: string | null = null;
let lastPresent: Uint8Array | null = null;

function built() {
  if (!shared) {
    // Many patterns are short whole words ("\\bans\\b") found inside longer ones: their runs hold the boundaries.
    const registry = new RunRegistry(true);
    for (const type of DOCUMENT_TYPES) {
      for (const src of [...type.strong, ...type.weak, ...type.against]) registry.addAlternatives(src);
    }
    for (const organisation of ORGANISATIONS) registry.addAlternatives(organisation.pattern);
    shared = { registry, matcher: new RunMatcher(registry.runs, undefined, true) };
  }
  return shared;
}

/** Ids of the runs `src` requires, under the shared numbering. */
export function foldedRunIds(src: string): Int32Array {
  return known(built().registry, (registry) => registry.add(src));
}

/** The text of each shared run, by number. */
export function foldedRunTexts(): readonly string[] {
  return built().registry.runs;
}

/** The runs of each top-level alternative of `src`, under the shared numbering. */
export function foldedAlternativeIds(src: string): Int32Array[] {
  return known(built().registry, (registry) => registry.addAlternatives(src));
}

// A source outside both lists would add runs the automaton was not built with.
function known<T>(registry: RunRegistry, add: (registry: RunRegistry) => T): T {
  const before = registry.runs.length;
  const ids = add(registry);
  if (registry.runs.length !== before) throw new Error("a pattern outside the shared lists");
  return ids;
}

/** One flag per shared run: 1 when the folded text holds it. The last text's answer is kept. */
export function foldedPresence(folded: string): Uint8Array {
  return foldedPresenceAlong(folded, null);
}

/** The same, with `other` scanned over the same text (in the same pass when the text is new). */
export function foldedPresenceAlong(folded: string, other: RunMatcher | null): Uint8Array {
  if (folded !== lastText || !lastPresent) {
    lastPresent = built().matcher.scanAlong(folded, other).presence();
    lastText = folded;
  } else if (other) {
    other.scan(folded);
  }
  return lastPresent;
}
