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
