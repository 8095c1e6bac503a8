// Order rules of the sidebar: saved order first, then the rest, built-in items before custom
// ones; a reorder never mixes the two groups.

export interface SidebarEntry {
  id: string;
  name: string;
  icon: string;
  color?: string;
  isCustom: boolean;
  isDeletable: boolean;
  description?: string;
}

/** Saved ids first (unknown and repeated ids skipped), then the others in given order; built-in items lead. */
export function sidebarDisplayOrder<T extends { id: string; isCustom: boolean }>(items: readonly T[], savedOrder: readonly string[]): T[] {
  const byId = new Map<string, T>();
  for (const item of items) if (!byId.has(item.id)) byId.set(item.id, item);
  const taken = new Set<string>();
  const ordered: T[] = [];
  for (const id of savedOrder) {
    const item = byId.get(id);
    if (item && !taken.has(id)) {
      taken.add(id);
      ordered.push(item);
    }
  }
  for (const item of items) {
    if (!taken.has(item.id)) {
      taken.add(item.id);
      ordered.push(item);
    }
  }
  return [...ordered.filter((i) => !i.isCustom), ...ordered.filter((i) => i.isCustom)];
}

/** The items whose display name holds the trimmed query, ignoring case; all for an empty query. */
export function filterSidebarItems<T>(items: readonly T[], query: string, displayName: (item: T) => string): T[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...items];
  return items.filter((item) => displayName(item).toLowerCase().includes(needle));
}

/** More than this many items brings the search field. */
export const SIDEBAR_SEARCH_THRESHOLD = 6;

/**
 * The complete new id order after dropping `activeId` on `overId`, or null when nothing changes:
 * a drop on itself or outside, an unknown id, or a drop that would mix built-in and custom items.
 */
export function reorderAfterDrop<T extends { id: string; isCustom: boolean }>(
  ordered: readonly T[],
  activeId: string,
  overId: string | null | undefined,
): string[] | null {
  if (overId == null || overId === activeId) return null;
  const from = ordered.findIndex((i) => i.id === activeId);
  const to = ordered.findIndex((i) => i.id === overId);
  if (from < 0 || to < 0) return null;
  if (ordered[from].isCustom !== ordered[to].isCustom) return null;
  const ids = ordered.map((i) => i.id);
  ids.splice(from, 1);
  ids.splice(to, 0, activeId);
  return ids;
}
