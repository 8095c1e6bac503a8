// Pattern matches whose start is checked in code rather than by a lookbehind in the pattern:
// the web view's engine runs patterns with a lookbehind in a slow interpreter. The matches are the
// same as those of the pattern with the lookbehind in front.

export type StartTest = (text: string, index: number) => boolean;

/** The start is not right after one of the characters `set` matches. */
export function notAfter(set: RegExp): StartTest {
  return (text, index) => index === 0 || !set.test(text[index - 1]);
}

/** Every match of the global pattern `re` whose start passes `startOk`, in text order. */
export function matchesWhere(re: RegExp, text: string, startOk: StartTest): RegExpExecArray[] {
  const found: RegExpExecArray[] = [];
  re.lastIndex = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    if (startOk(text, m.index)) {
      found.push(m);
      if (m[0].length === 0) re.lastIndex++;
    } else {
      re.lastIndex = m.index + 1;
    }
  }
  return found;
}

/** The first such match, or null. */
export function firstWhere(re: RegExp, text: string, startOk: StartTest): RegExpExecArray | null {
  re.lastIndex = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    if (startOk(text, m.index)) return m;
    re.lastIndex = m.index + 1;
  }
  return null;
}

/** Where any of the plain `words` occurs in `text`, in text order, each place once. */
export function occurrences(text: string, words: readonly string[]): number[] {
  const starts: number[] = [];
  for (const word of words) for (let i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1)) starts.push(i);
  return starts.sort((a, b) => a - b).filter((start, k) => k === 0 || start !== starts[k - 1]);
}

/**
 * What matchesWhere finds with the global form of the sticky pattern `sticky`, given every place
 * a match of it can start (`starts`, in text order): a search tried only there.
 */
export function matchesAt(sticky: RegExp, text: string, starts: readonly number[], startOk: StartTest = () => true): RegExpExecArray[] {
  const found: RegExpExecArray[] = [];
  let next = 0;
  for (const start of starts) {
    if (start < next) continue;
    sticky.lastIndex = start;
    const m = sticky.exec(text);
    if (!m || !startOk(text, start)) continue;
    found.push(m);
    next = start + Math.max(1, m[0].length);
  }
  return found;
}

const PLAIN_LEAD = /^[a-z0-9 ]/i;
const QUANTIFIER = /^[?*+{]/;

/**
 * The alternatives `a|b|…` with those opening on the same plain character written once
 * ("j(?:anvier|uin)"): the web view's engine tries every alternative at every position, this way
 * one test per leading character. The order of alternatives that can match at one place is kept,
 * so the matches are the same. Alternatives may hold no capturing group.
 */
export function byFirstCharacter(alternatives: readonly string[]): string {
  const out: string[] = [];
  let groups = new Map<string, string[]>();
  const flush = () => {
    for (const [lead, rests] of groups) out.push(rests.length === 1 ? lead + rests[0] : `${lead}(?:${rests.join("|")})`);
    groups = new Map();
  };
  for (const alternative of alternatives) {
    if (/\((?!\?)/.test(alternative.replace(/\\./g, ""))) throw new Error(`capturing group in ${alternative}`);
    if (!PLAIN_LEAD.test(alternative) || QUANTIFIER.test(alternative.slice(1))) {
      // Anything else may match where a grouped one does: the groups before it stay before it.
      flush();
      out.push(alternative);
      continue;
    }
    const lead = alternative[0];
    for (const other of groups.keys()) {
      if (other !== lead && other.toLowerCase() === lead.toLowerCase()) throw new Error(`leads ${other} and ${lead}`);
    }
    const rests = groups.get(lead);
    if (rests) rests.push(alternative.slice(1));
    else groups.set(lead, [alternative.slice(1)]);
  }
  flush();
  return out.join("|");
}
