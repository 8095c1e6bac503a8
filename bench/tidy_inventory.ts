// Generated folders for the tidy engine's benchmark: realistic names, a share of exact copies,
// versions and nested folders.
import type { TidyItem } from "../frontend/main/shared/tidyItems";

export const ROOT = "/home/u/Téléchargements";

const KINDS: [string, string[]][] = [
  ["pdf", ["Facture EDF", "scan", "Contrat bail", "relevé de compte", "Rapport", "document", "notes réunion"]],
  ["jpg", ["IMG_", "Photo vacances", "Screenshot_2024-03-05-10-12-", "ChatGPT Image 12 mars 2025, 10_15_"]],
  ["docx", ["Rapport_v", "Courrier", "Copie de devis", "CV"]],
  ["xlsx", ["budget", "Compta", "planning"]],
  ["mp3", ["song", "podcast"]],
  ["mp4", ["clip", "film"]],
  ["zip", ["archive", "backup"]],
  ["png", ["logo", "maquette", "capture"]],
  ["txt", ["notes", "todo"]],
  ["exe", ["setup", "installer"]],
  ["bin", ["data"]],
];

/**
 * `count` items (files and some folders) under `root`, a digest per file path, and the content
 * key of each file: files with one key hold the same bytes (`contentOf`).
 */
export function generateInventory(count: number, root = ROOT): { items: TidyItem[]; digests: Map<string, string>; keys: Map<string, number> } {
  const items: TidyItem[] = [];
  const digests = new Map<string, string>();
  const keys = new Map<string, number>();
  const folders = ["Projets", "Photos", "Divers", "Image", "2023", "Vacances"];
  for (const name of folders) items.push({ name, path: `${root}/${name}`, isDir: true, parentFolder: root, depth: 1 });
  for (let i = 0; items.length < count; i++) {
    // One file in 10 is an exact copy of its neighbour; one in 20 only shares its size.
    const copy = i % 10 === 1 || i % 20 === 3;
    const [extension, stems] = KINDS[(copy ? i - 1 : i) % KINDS.length];
    const stem = stems[(i >> 3) % stems.length];
    const nested = i % 5 === 0;
    const parent = nested ? `${root}/${folders[i % folders.length]}` : root;
    const name = `${stem}${i}.${extension}`;
    const path = `${parent}/${name}`;
    const size = 1000 + (copy ? i - 1 : i);
    const key = i % 10 === 1 ? i - 1 : i;
    digests.set(path, key.toString(16).padStart(64, "0"));
    keys.set(path, key);
    items.push({
      name,
      path,
      isDir: false,
      extension,
      size,
      modifiedAt: new Date(2020, i % 12, 1 + (i % 28)),
      parentFolder: parent,
      depth: nested ? 2 : 1,
    });
  }
  return { items, digests, keys };
}

/** The bytes of a generated file: its key, repeated to its size. */
export function contentOf(key: number, size: number): string {
  const unit = `${key};`;
  return unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
}
