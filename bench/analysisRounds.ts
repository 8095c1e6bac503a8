// Documents per second of each analysis given, in interleaved rounds over the bench texts (the
// order of the sides turns each round), as medians with the slowest and fastest round.
import { buildAnalysisCorpus } from "./analysisCorpus";

export type Side = [name: string, analyze: (text: string) => unknown];

export function measureRounds(sides: readonly Side[], rounds = 9): string {
  const corpus = buildAnalysisCorpus();
  for (const [, analyze] of sides) for (const text of corpus) analyze(text); // warm-up
  const rates = sides.map(() => [] as number[]);
  for (let r = 0; r < rounds; r++) {
    for (let k = 0; k < sides.length; k++) {
      const at = (k + r) % sides.length;
      const start = performance.now();
      for (const text of corpus) sides[at][1](text);
      rates[at].push(corpus.length / ((performance.now() - start) / 1000));
    }
  }
  const medians = rates.map((list) => [...list].sort((a, b) => a - b)[list.length >> 1]);
  const parts = sides.map(([name], k) =>
    `${name}=${Math.round(medians[k])}/s (${Math.round(Math.min(...rates[k]))}-${Math.round(Math.max(...rates[k]))})`);
  if (sides.length > 1) parts.push(`ratio=${(medians[0] / medians[1]).toFixed(2)}`);
  return `${parts.join(" ")} rounds=${rounds}`;
}
