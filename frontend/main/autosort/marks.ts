// The catch-up marks kept between starts: by zone, the moment below which every arrived file was
// handled, and the paths of the files still waiting when the marks were saved.
export const SEEN_KEY = "vantry_auto_sort_seen";
/**
 * By zone, the files that arrived and were neither moved nor answered when the marks were saved:
 * a file made just before it was seen, or moved in with old times, is not above the mark, so the
 * next start's catch-up finds it by its path.
 */
export const WAITING_KEY = "vantry_auto_sort_waiting";

export function readWaiting(): Record<string, string[]> {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(WAITING_KEY) ?? "{}");
    if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
    const out: Record<string, string[]> = {};
    for (const [zone, paths] of Object.entries(value)) if (Array.isArray(paths)) out[zone] = paths.filter((p): p is string => typeof p === "string");
    return out;
  } catch {
    return {};
  }
}

export function readWatermarks(): Record<string, number> {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(SEEN_KEY) ?? "{}");
    if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
    const out: Record<string, number> = {};
    for (const [zone, mark] of Object.entries(value)) if (typeof mark === "number" && Number.isFinite(mark)) out[zone] = mark;
    return out;
  } catch {
    return {};
  }
}
