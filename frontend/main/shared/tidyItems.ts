// The entries handed to the tidy engine, and their making from a folder inventory.

import type { Inventory, InventoryEntry } from "../../appShell/commands";

export type { Inventory, InventoryEntry };

export interface TidyItem {
  name: string;
  path: string;
  isDir: boolean;
  extension?: string | null;
  size?: number | null;
  modifiedAt?: Date;
  /** Only from the page's own walk when the inventory command fails. */
  createdAt?: Date;
  /** The path without its last segment. */
  parentFolder: string;
  /** Path segments below the tidied folder: 1 for its direct entries. */
  depth: number;
  /** A text sample, set by the engine on a few text files. */
  content?: string;
}

function segments(path: string): string[] {
  return path.split("/").filter((s) => s !== "");
}

function parentOf(path: string): string {
  const cut = path.lastIndexOf("/");
  return cut <= 0 ? "" : path.slice(0, cut);
}

/** The engine's entry for one inventory entry of the folder `zone`. */
export function tidyItemFromEntry(entry: InventoryEntry, zone: string): TidyItem {
  const seconds = entry.modifiedAt;
  const item: TidyItem = {
    name: entry.name,
    path: entry.path,
    isDir: entry.is_dir === true,
    extension: entry.extension ?? null,
    size: entry.size ?? null,
    parentFolder: parentOf(entry.path),
    depth: segments(entry.path).length - segments(zone).length,
  };
  if (typeof seconds === "number" && Number.isFinite(seconds) && seconds !== 0) item.modifiedAt = new Date(seconds * 1000);
  return item;
}

export function tidyItemsFromInventory(inventory: Pick<Inventory, "entries">, zone: string): TidyItem[] {
  return (inventory.entries ?? []).map((e) => tidyItemFromEntry(e, zone));
}
