// Checklists of the papers a landlord, a bank or an office asks for, filled from the library and
// copied into a dated folder to send. The originals are never moved or changed.
import { translate, type Language } from "../../appShell";
import { commands } from "../../appShell/commands";
import { joinPath } from "../../appShell/paths";
import * as fs from "../../appShell/services/fs";
import { documentDir, resolveDirectory } from "../../appShell/services/path";
import { sanitizeFolderName } from "../tidy-engine/folderNameCleaner";
import { localIsoDate } from "./deadlines";
import type { LibraryDocument } from "./store";

type Text = { fr: string; en: string };
export interface BundleRequirement {
  id: string;
  label: Text;
  types: readonly string[];
  count: number;
  recentMonths?: number;
  optional?: boolean;
}
export interface DocumentBundle {
  id: string;
  title: Text;
  description: Text;
  requirements: BundleRequirement[];
}
export interface BundleLine {
  req: BundleRequirement;
  docs: LibraryDocument[];
  missing: number;
  stale: boolean;
}

export const BUNDLE_IDENTITY_TYPES = ["identity_card", "passport", "residence_permit", "driving_licence"];
export const ADDRESS_PROOF_TYPES = ["proof_of_address", "rent_receipt", "energy_bill", "telecom_bill", "water_bill", "property_tax"];
export const EMPLOYMENT_PROOF_TYPES = ["employment_contract", "employment_certificate"];

const identity: BundleRequirement = { id: "identity", label: { fr: "Pièce d'identité", en: "Identity document" }, types: BUNDLE_IDENTITY_TYPES, count: 1 };
const address: BundleRequirement = { id: "address", label: { fr: "Justificatif de domicile", en: "Proof of address" }, types: ADDRESS_PROOF_TYPES, count: 1, recentMonths: 3 };
const payslips: BundleRequirement = { id: "payslips", label: { fr: "3 derniers bulletins de paie", en: "Last 3 payslips" }, types: ["payslip"], count: 3, recentMonths: 4 };
const latestTax: BundleRequirement = { id: "tax", label: { fr: "Dernier avis d'imposition", en: "Latest tax notice" }, types: ["tax_notice"], count: 1, recentMonths: 18 };
const job: BundleRequirement = {
  id: "job",
  label: { fr: "Contrat de travail ou attestation employeur", en: "Employment contract or certificate" },
  types: EMPLOYMENT_PROOF_TYPES,
  count: 1,
};

export const BUNDLES: readonly DocumentBundle[] = [
  {
    id: "rental",
    title: { fr: "Dossier de location", en: "Rental application" },
    description: { fr: "Pour louer un logement : identité, domicile, revenus et emploi.", en: "To rent a home: identity, address, income and employment." },
    requirements: [identity, address, payslips, latestTax, job],
  },
  {
    id: "mortgage",
    title: { fr: "Demande de prêt immobilier", en: "Mortgage application" },
    description: { fr: "Ce que la banque demande pour étudier un prêt.", en: "What the bank asks for to study a loan." },
    requirements: [
      identity,
      { id: "family", label: { fr: "Livret de famille ou acte de mariage", en: "Family record book or marriage certificate" }, types: ["family_record_book", "marriage_certificate"], count: 1, optional: true },
      address,
      payslips,
      { id: "tax", label: { fr: "2 derniers avis d'imposition", en: "Last 2 tax notices" }, types: ["tax_notice"], count: 2, recentMonths: 30 },
      { id: "bank", label: { fr: "3 derniers relevés de compte", en: "Last 3 bank statements" }, types: ["bank_statement"], count: 3, recentMonths: 4 },
      job,
      { id: "savings", label: { fr: "Relevé d'épargne", en: "Savings statement" }, types: ["savings_statement", "life_insurance_statement"], count: 1, optional: true },
      { id: "loans", label: { fr: "Prêts en cours", en: "Current loans" }, types: ["loan_agreement"], count: 1, optional: true },
    ],
  },
  {
    id: "admin",
    title: { fr: "Démarche administrative", en: "Administrative application" },
    description: { fr: "Les pièces les plus demandées (CAF, mairie, école…).", en: "The most requested documents (benefits, town hall, school…)." },
    requirements: [
      identity,
      address,
      latestTax,
      { id: "rib", label: { fr: "RIB", en: "Bank details (RIB)" }, types: ["rib"], count: 1 },
      { id: "family", label: { fr: "Livret de famille", en: "Family record book" }, types: ["family_record_book"], count: 1, optional: true },
    ],
  },
];

const docDate = (d: LibraryDocument) => d.facts.date ?? d.facts.expiry ?? "";

/** One line per requirement; a document serves one requirement only. "Today" is the local calendar date. */
export function assembleBundle(bundle: DocumentBundle, docs: readonly LibraryDocument[], now: Date): BundleLine[] {
  const today = localIsoDate(now);
  const used = new Set<string>();
  return bundle.requirements.map((req) => {
    const candidates = docs.filter((d) => d.facts.typeId !== null && req.types.includes(d.facts.typeId) && !used.has(d.path));
    const expired = (d: LibraryDocument) => (d.facts.expiry !== null && d.facts.expiry < today ? 1 : 0);
    candidates.sort((a, b) => expired(a) - expired(b) || (docDate(a) < docDate(b) ? 1 : docDate(a) > docDate(b) ? -1 : 0));
    const chosen = candidates.slice(0, req.count);
    for (const d of chosen) used.add(d.path);
    const monthsOld = (date: string) => (now.getFullYear() - Number(date.slice(0, 4))) * 12 + (now.getMonth() + 1 - Number(date.slice(5, 7)));
    const stale =
      req.recentMonths !== undefined &&
      chosen.some((d) => !d.facts.date || !/^\d{4}-\d{2}/.test(d.facts.date) || monthsOld(d.facts.date) > req.recentMonths!);
    return { req, docs: chosen, missing: req.count - chosen.length, stale };
  });
}

/** Two writings of one name that differ in accents, letter case or word order give one key. */
export function personKey(name: string): string {
  return name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .split(/[^a-z0-9]+/)
    .filter((p) => p.length >= 2)
    .sort()
    .join(" ");
}

export function listBundlePeople(docs: readonly LibraryDocument[]): string[] {
  const people = new Map<string, string>();
  for (const d of docs) {
    if (!d.facts.person || !d.facts.typeId || !BUNDLE_IDENTITY_TYPES.includes(d.facts.typeId)) continue;
    const key = personKey(d.facts.person);
    if (key && !people.has(key)) people.set(key, d.facts.person);
  }
  return [...people.values()].sort((a, b) => a.localeCompare(b));
}

export function filterDocsByPerson(docs: readonly LibraryDocument[], person: string | null): LibraryDocument[] {
  if (!person) return [...docs];
  const key = personKey(person);
  return docs.filter((d) => !d.facts.person || personKey(d.facts.person) === key);
}

/** The copy's name in the bundle folder; null when the stored name is not one plain name (it would climb out of the folder). */
export function bundleFileName(index: number, doc: LibraryDocument): string | null {
  const name = doc.name;
  if (!name || name === "." || name === ".." || /[/\\\0]/.test(name)) return null;
  return `${String(index + 1).padStart(2, "0")} – ${name}`;
}

/** The bundle's folder: Documents (else the home folder) / cleaned root text / cleaned title, person and local date. */
export async function bundleFolder(bundle: DocumentBundle, person: string | null, now: Date, language: Language): Promise<string> {
  // A Documents folder that does not exist yet is made with the bundle's (pages may write only in
  // the user's folders, never in the home folder itself); one the system does not know gives home.
  let documents = await documentDir().catch(() => "");
  if (!documents) documents = await resolveDirectory("Home");
  if (!documents) throw new Error("no Documents or home folder");
  const root = sanitizeFolderName(translate(language, "docBundlesRoot")) || "Vantry";
  const title = `${bundle.title[language]}${person ? ` – ${person}` : ""} ${localIsoDate(now)}`;
  return joinPath(joinPath(documents, root), sanitizeFolderName(title) || "Vantry");
}

export interface PrepareResult {
  folder: string | null;
  copied: number;
  failed: LibraryDocument[];
}

/** Copies the chosen documents, numbered, into the bundle's folder; a copy that fails is reported and the others go on. */
export async function prepareBundle(lines: readonly BundleLine[], bundle: DocumentBundle, person: string | null, now: Date, language: Language): Promise<PrepareResult> {
  const docs = lines.flatMap((l) => l.docs);
  if (docs.length === 0) return { folder: null, copied: 0, failed: [] };
  const folder = await bundleFolder(bundle, person, now, language);
  await fs.mkdir(folder, { recursive: true });
  let copied = 0;
  const failed: LibraryDocument[] = [];
  for (const [i, doc] of docs.entries()) {
    try {
      const name = bundleFileName(i, doc);
      if (!name) throw new Error(`not a plain file name: ${doc.name}`);
      await fs.copyFile(doc.path, joinPath(folder, name));
      copied++;
    } catch (error) {
      console.error("Copie impossible :", doc.path, error);
      failed.push(doc);
    }
  }
  if (copied > 0) await commands.open_in_explorer(folder).catch(() => undefined);
  return { folder, copied, failed };
}
