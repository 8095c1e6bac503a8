// Small builders of engine inputs for the tests.
import type { TidyItem } from "../../shared/tidyItems";

export const BASE = "/home/u/Rangement";

export function file(name: string, extra: Partial<TidyItem> & { dir?: string } = {}): TidyItem {
  const { dir, ...rest } = extra;
  const parent = dir ?? BASE;
  const dot = name.lastIndexOf(".");
  return {
    name,
    path: `${parent}/${name}`,
    isDir: false,
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : null,
    size: 100,
    modifiedAt: new Date(2024, 0, 1, 12),
    parentFolder: parent,
    depth: parent === BASE ? 1 : parent.slice(BASE.length).split("/").length,
    ...rest,
  };
}

export function folder(name: string, dir: string = BASE): TidyItem {
  return { name, path: `${dir}/${name}`, isDir: true, parentFolder: dir, depth: 1 };
}
