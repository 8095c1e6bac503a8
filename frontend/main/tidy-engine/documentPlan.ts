// The folders of read documents inside "Documents": a top folder by life domain or business
// area, then, in the detailed plan, person, issuer, project, design-kind and year folders.
import { sanitizeFolderName } from "./folderNameCleaner";
import { ISSUED_INVOICES_FOLDER, areaLabels, businessArea, domainLabels, text } from "./domains";
import { fold } from "./names";
import type { DocumentFacts, RuleAnalysisPieces } from "./readerTypes";
import { versionKey } from "./versions";

export interface PlanDocument {
  /** The file path. */
  key: string;
  facts: DocumentFacts;
}

export interface PlanOptions {
  profile: "personal" | "pro";
  lang: "fr" | "en";
  ownCompany?: string;
  detailed: boolean;
  years: boolean;
  existingFolders: readonly string[];
  owner: string | null;
}

/** The key under which an existing folder name is recognised as a plan folder. */
export function folderMatchKey(name: string): string {
  return fold(name)
    .replace(/^\s*\d{1,3}\s*[-._)]?\s*/, "")
    .replace(/[^a-z0-9]+/g, " ")
    .trim()
    .split(" ")
    .map((w) => (w.length > 3 ? w.replace(/[sx]$/, "") : w))
    .join(" ");
}

function existingFolderKeys(names: readonly string[]): Map<string, string> {
  const existing = new Map<string, string>();
  for (const name of names) {
    const key = folderMatchKey(String(name ?? ""));
    if (key && !existing.has(key)) existing.set(key, name);
  }
  return existing;
}

function pickExisting(candidates: readonly string[], existing: ReadonlyMap<string, string>): string | null {
  if (existing.size === 0) return null;
  for (const candidate of candidates) {
    const name = existing.get(folderMatchKey(candidate));
    if (name) return name;
  }
  return null;
}

/** The first existing folder that means one of the candidate names, in the user's spelling. */
export function pickExistingFolderName(candidates: readonly string[], existingFolders: readonly string[]): string | null {
  return pickExisting(candidates, existingFolderKeys(existingFolders));
}

function mostFrequent(values: readonly string[]): string | null {
  const counts = new Map<string, number>();
  let best: string | null = null;
  let bestCount = 0;
  for (const v of values) {
    const n = (counts.get(v) ?? 0) + 1;
    counts.set(v, n);
    if (n > bestCount) [best, bestCount] = [v, n];
  }
  return best;
}

const lastSegment = (path: string) => path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
const PERSON_DOMAINS = new Set(["identity", "health", "education"]);

function personKey(person: string): string {
  return fold(person)
    .split(/[^a-z0-9]+/)
    .filter((w) => w.length >= 2)
    .sort()
    .join(" ");
}

function personSpelling(person: string): string {
  const isCapitals = person === person.toUpperCase() && person !== person.toLowerCase();
  if (!isCapitals) return person;
  return person.toLowerCase().replace(/(^|[\s'’-])(\p{L})/gu, (_m, before: string, letter: string) => before + letter.toUpperCase());
}

function bump<K>(map: Map<K, number>, key: K): void {
  map.set(key, (map.get(key) ?? 0) + 1);
}

/** For each document path, its folder names below "Documents" ([] for "Documents" itself). */
export function planDocumentFolders(
  documents: readonly PlanDocument[],
  options: PlanOptions,
  rules: Pick<RuleAnalysisPieces, "namesMatch" | "DESIGN_KIND_FOLDERS">,
): Map<string, string[]> {
  const personal = options.profile !== "pro";
  const lang = options.lang === "en" ? "en" : "fr";
  const docs = documents.map((d) => ({ key: d.key, facts: { ...(d.facts ?? {}) } as DocumentFacts }));

  // Versions of one document are filed alike.
  const byVersion = new Map<string, DocumentFacts[]>();
  for (const d of docs) {
    const version = versionKey(lastSegment(d.key));
    if (!version) continue;
    const group = byVersion.get(version.key);
    if (group) group.push(d.facts);
    else byVersion.set(version.key, [d.facts]);
  }
  for (const group of byVersion.values()) {
    if (group.length < 2) continue;
    const domain = mostFrequent(group.map((f) => text(f.domain)).filter((v) => v !== "" && v !== "other"));
    const project = mostFrequent(group.map((f) => text(f.project)).filter((v) => v !== ""));
    for (const f of group) {
      if (domain) f.domain = domain as DocumentFacts["domain"];
      if (project) f.project = project;
    }
  }

  // A health professional's patients' files are client files.
  if (!personal) {
    const health = docs.filter((d) => d.facts.domain === "health" && d.facts.emitted !== true);
    if (health.length >= 5 && health.length >= 0.25 * docs.length) {
      for (const d of health) {
        if (options.owner && rules.namesMatch(text(d.facts.person), options.owner)) continue;
        d.facts.domain = "projects";
        d.facts.project = null;
      }
    }
  }

  const existing = existingFolderKeys(options.existingFolders);
  const topOf = (facts: DocumentFacts): string | null => {
    const found = personal ? domainLabels(facts.domain) : areaLabels(businessArea(facts, options.ownCompany));
    if (!found) return null;
    return pickExisting([found.labels.fr, found.labels.en, ...found.synonyms], existing) ?? found.labels[lang];
  };
  const tops = docs.map((d) => topOf(d.facts));

  const plan = new Map<string, string[]>();
  const finish = (key: string, names: (string | null)[]) =>
    plan.set(key, names.map((n) => sanitizeFolderName(n ?? "")).filter((n) => n !== ""));
  if (!options.detailed) {
    docs.forEach((d, i) => finish(d.key, tops[i] ? [tops[i]] : []));
    return plan;
  }

  // Person folders, per top folder: the first spelling of each person.
  const persons = new Map<string, Map<string, string>>();
  const personOf = docs.map((d, i) => {
    const person = text(d.facts.person).trim();
    if (!personal || !tops[i] || !person || !PERSON_DOMAINS.has(text(d.facts.domain))) return null;
    const key = personKey(person);
    if (!key) return null;
    let spellings = persons.get(tops[i]!);
    if (!spellings) persons.set(tops[i]!, (spellings = new Map()));
    if (!spellings.has(key)) spellings.set(key, personSpelling(person));
    return key;
  });

  // Issuer or project candidates and design kinds, counted per top folder.
  const candidateCounts = new Map<string, number>();
  const firstCandidate = new Map<string, string>();
  const kindCounts = new Map<string, number>();
  const candidates = docs.map((d, i) => {
    const top = tops[i];
    if (!top) return null;
    const f = d.facts;
    const domain = text(f.domain);
    if (domain === "creative" && text(f.designKind)) bump(kindCounts, `${top}\u0000${text(f.designKind)}`);
    let candidate: { name: string; project: boolean } | null = null;
    const project = text(f.project).trim();
    const issuer = text(f.issuer).trim();
    if (domain === "projects" && project) candidate = { name: project, project: true };
    else if (issuer) {
      const named = personal
        ? domain !== "projects" && domain !== "letters"
        : ["bank", "insurance", "invoices"].includes(businessArea(f, options.ownCompany) ?? "");
      if (named) candidate = { name: issuer, project: false };
    }
    if (!candidate) return null;
    const key = `${top}\u0000${candidate.name.toLowerCase()}`;
    bump(candidateCounts, key);
    if (!firstCandidate.has(key)) firstCandidate.set(key, candidate.name);
    return { key, project: candidate.project };
  });

  const lists = docs.map((d, i): string[] => {
    const top = tops[i];
    const f = d.facts;
    const domain = text(f.domain);
    if (!top) return [];
    if (personal && f.emitted === true) return [top, ISSUED_INVOICES_FOLDER[lang]];
    const person = personOf[i];
    const spellings = persons.get(top);
    if (person && spellings && spellings.size >= 2) return [top, spellings.get(person)!];
    if (domain === "creative") {
      const kind = text(f.designKind);
      const folder = Object.prototype.hasOwnProperty.call(rules.DESIGN_KIND_FOLDERS, kind) ? rules.DESIGN_KIND_FOLDERS[kind] : null;
      return folder && (kindCounts.get(`${top}\u0000${kind}`) ?? 0) >= 2 ? [top, folder[lang]] : [top];
    }
    const candidate = candidates[i];
    if (candidate) {
      const min = candidate.project ? 2 : personal ? 5 : 2;
      if ((candidateCounts.get(candidate.key) ?? 0) >= min) return [top, firstCandidate.get(candidate.key)!];
    }
    return [top];
  });

  // Year folders where the documents of one folder span several years.
  if (options.years) {
    const yearsOf = new Map<string, Set<string>>();
    const yearOfDoc = docs.map((d, i) => {
      const year = text(d.facts.date).slice(0, 4);
      if (!/^\d{4}$/.test(year) || lists[i].length === 0) return null;
      const key = lists[i].join("\u0000");
      let set = yearsOf.get(key);
      if (!set) yearsOf.set(key, (set = new Set()));
      set.add(year);
      return year;
    });
    docs.forEach((d, i) => {
      const year = yearOfDoc[i];
      if (!year || (yearsOf.get(lists[i].join("\u0000"))?.size ?? 0) < 2) return;
      if ((personal && lists[i].length >= 2) || text(d.facts.domain) === "creative") return;
      lists[i] = [...lists[i], year];
    });
  }
  docs.forEach((d, i) => finish(d.key, lists[i]));
  return plan;
}
