// The template grid's own display order and what a drop does to it.

/** Keeps the ids still present in their order, then appends the new ones in template order. */
export function followTemplates(order: readonly string[], ids: readonly string[]): string[] {
  if (order.length === 0) return [...ids];
  const present = new Set(ids);
  const kept = order.filter((id) => present.has(id));
  const known = new Set(kept);
  return [...kept, ...ids.filter((id) => !known.has(id))];
}

/** The order after dropping `dragged` on `target`, or null when nothing moves. */
export function moveInOrder(order: readonly string[], dragged: string, target: string | null): string[] | null {
  if (!target || dragged === target) return null;
  const from = order.indexOf(dragged);
  const to = order.indexOf(target);
  if (from < 0 || to < 0) return null;
  const next = [...order];
  next.splice(from, 1);
  next.splice(to, 0, dragged);
  return next;
}
