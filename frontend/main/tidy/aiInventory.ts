// The AI-assisted tidy's reading of its folder: the native inventory, or, only when that command
// is missing from the program, a bounded walk of our own through the file-system service.
import { joinPath } from "../../appShell/paths";
import type { Inventory } from "../../appShell/commands";
import { tidyItemsFromInventory, type TidyItem } from "../shared/tidyItems";

export interface InventoryRead {
  items: TidyItem[];
  total: number;
  files: number;
  folders: number;
}

export interface InventoryServices {
  scanInventory(path: string): Promise<Inventory>;
  readDir(path: string): Promise<{ name: string }[]>;
  stat(path: string): Promise<{ isDirectory: boolean; size: number; mtime: Date | null; birthtime: Date | null }>;
}

export const INVENTORY_ITEM_LIMIT = 20000;
export const INVENTORY_DEPTH_LIMIT = 6;
export const INVENTORY_SKIP_FOLDERS = ["node_modules", ".git", "target", "dist", "build", ".next", "__pycache__", ".venv", "venv", ".cache"];

/** The error texts that say the program has no inventory command (ours: "Command scan_directory_inventory not found"). */
export function isMissingInventoryCommand(error: unknown): boolean {
  const text = String(error instanceof Error ? error.message : error).toLowerCase();
  if (text.includes("unknown command") || text.includes("command not found") || text.includes("cannot find command")) return true;
  if (text.includes("command") && text.includes("not found") && text.includes("scan_directory_inventory")) return true;
  return text.includes("scan_directory_inventory") && text.includes("unknown");
}

const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export async function readInventory(zone: string, services: InventoryServices, isCurrent: () => boolean): Promise<InventoryRead> {
  let inventory: Inventory;
  try {
    inventory = await services.scanInventory(zone);
  } catch (error) {
    if (!isMissingInventoryCommand(error)) throw error;
    return walkInventoryFallback(zone, services, isCurrent);
  }
  const entries = Array.isArray(inventory?.entries) ? inventory.entries : [];
  const items = tidyItemsFromInventory({ entries }, zone);
  return { items, total: count(inventory.total_elements) || items.length, files: count(inventory.files), folders: count(inventory.folders) };
}

const dateOf = (d: Date | null | undefined): Date | undefined => (d instanceof Date && !Number.isNaN(d.getTime()) ? d : undefined);

/** Every entry (dot ones included) down to 6 levels, skipping heavy folders; stops taking folders at 20,000 items. */
export async function walkInventoryFallback(zone: string, services: InventoryServices, isCurrent: () => boolean): Promise<InventoryRead> {
  const items: TidyItem[] = [];
  let files = 0;
  let folders = 0;
  const stack: { path: string; depth: number }[] = [{ path: zone, depth: 0 }];
  while (stack.length > 0 && items.length < INVENTORY_ITEM_LIMIT) {
    if (!isCurrent()) return { items: [], total: 0, files: 0, folders: 0 };
    const folder = stack.pop()!;
    for (const entry of await services.readDir(folder.path)) {
      if (!entry.name) continue;
      const path = joinPath(folder.path, entry.name);
      const info = await services.stat(path);
      const item: TidyItem = { name: entry.name, path, isDir: info.isDirectory, parentFolder: folder.path, depth: folder.depth + 1 };
      const dot = entry.name.lastIndexOf(".");
      if (!info.isDirectory && dot >= 0) item.extension = entry.name.slice(dot + 1).toLowerCase();
      if (!info.isDirectory && typeof info.size === "number" && Number.isFinite(info.size) && info.size !== 0) item.size = info.size;
      const modified = dateOf(info.mtime);
      const created = dateOf(info.birthtime);
      if (modified) item.modifiedAt = modified;
      if (created) item.createdAt = created;
      items.push(item);
      if (info.isDirectory) {
        folders++;
        if (item.depth < INVENTORY_DEPTH_LIMIT && !INVENTORY_SKIP_FOLDERS.includes(entry.name.toLowerCase())) stack.push({ path, depth: item.depth });
      } else files++;
    }
  }
  return { items, total: items.length, files, folders };
}
