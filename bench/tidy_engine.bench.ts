// The tidy engine on generated folders of 2,000, 20,000 and 100,000 items, hashing answered
// from a precomputed map: classification, the duplicate search, and classification plus the
// three proposals, with reading off and with facts on 900 documents.
// Run: npx vitest bench --run --config bench/vitest.config.ts
import { bench, describe } from "vitest";
import { TidyEngine } from "../frontend/main/tidy-engine/engine";
import type { ContentInfo, DocumentFacts } from "../frontend/main/tidy-engine/readerTypes";
import { rulesWithOwner } from "../frontend/main/tidy-engine/__tests__/rules";
import type { TidyItem } from "../frontend/main/shared/tidyItems";
import { ROOT, generateInventory } from "./tidy_inventory";

const ISSUERS = ["EDF", "Orange", "Crédit Mutuel", "MAIF", "Free", "Total"];
const DOMAINS = ["housing", "bank", "insurance", "health", "tax", "work"] as const;

function readings(items: readonly TidyItem[]): Record<string, ContentInfo> {
  const out: Record<string, ContentInfo> = {};
  let n = 0;
  for (const item of items) {
    if (item.isDir || item.extension !== "pdf" || item.depth !== 1) continue;
    const facts: DocumentFacts = {
      domain: DOMAINS[n % DOMAINS.length],
      typeId: n % 2 ? "invoice" : "bank_statement",
      typeLabel: n % 2 ? "Facture" : "Relevé",
      issuer: ISSUERS[n % ISSUERS.length],
      date: `${2022 + (n % 3)}-0${1 + (n % 9)}-15`,
      person: n % 7 === 0 ? "Jean Dupont" : null,
    };
    out[item.path] = { docType: n % 2 ? "facture" : "administratif", folder: "", facts, sure: true };
    if (++n === 900) break;
  }
  return out;
}

function engineFor(digests: Map<string, string>, read: Record<string, ContentInfo> | null, counter: { calls: number }) {
  return new TidyEngine({
    hashFilesCommand: async (paths) => {
      counter.calls++;
      return paths.map((p) => digests.get(p) ?? null);
    },
    readFile: async () => new Uint8Array(),
    getLanguage: () => "fr",
    reader: read ? { READABLE_EXTENSIONS: ["pdf"], readDocumentContents: async () => read } : null,
    rules: rulesWithOwner(),
    loadLearned: () => [],
  });
}

const once = { iterations: 3, warmupIterations: 1 };

for (const size of [2_000, 20_000, 100_000]) {
  const { items, digests } = generateInventory(size);
  const counter = { calls: 0 };
  describe(`${size} items`, () => {
    bench(
      "classifyAllFiles",
      async () => {
        await engineFor(digests, null, counter).classifyAllFiles(items.map((i) => ({ ...i })), ROOT);
      },
      once,
    );
    bench(
      "duplicate search",
      async () => {
        counter.calls = 0;
        const engine = engineFor(digests, null, counter);
        await engine.classifyAllFiles(items, ROOT);
        await engine.detectStrictDuplicatePaths(
          items.filter((i) => !i.isDir),
          (f) => engine.fileClassifications.get(f.path)?.shouldNotMove ?? false,
        );
      },
      { ...once, teardown: () => console.log(`${size} items: ${counter.calls} hash_files calls`) },
    );
    for (const [label, read] of [["reading off", null], ["facts on 900 documents", readings(items)]] as const) {
      bench(
        `classification + three proposals, ${label}`,
        async () => {
          const engine = engineFor(digests, read, counter);
          const copy = items.map((i) => ({ ...i }));
          await engine.analyzeDirectory(copy, ROOT, { readContent: read !== null });
          engine.setOrganizationContext({ basePath: ROOT, structureChoice: "new", constraints: [] });
          await engine.generateProposals(copy, { dateFolders: "year" });
        },
        once,
      );
    }
  });
}
