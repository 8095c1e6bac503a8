// Files auto-sort did not dare to place, newest first, shared by both windows.
import { writeStorage } from "../../appShell";

export interface ReviewItem {
  id: string;
  categoryId: string;
  path: string;
  fileName: string;
  reasons: string[];
  suggestedClient?: string;
  createdAt: number;
}

export const REVIEW_QUEUE_KEY = "vantry_review_queue";
export const REVIEW_CHANGED_EVENT = "vantry:review-changed";
export const REVIEW_OPEN_EVENT = "vantry:review-open";
export const REVIEW_QUEUE_LIMIT = 200;

/** Reason codes in display order, with the key of their text. */
export const REVIEW_REASONS: ReadonlyArray<readonly [code: string, key: string]> = [
  ["destination_unavailable", "reviewReasonDestUnavailable"],
  ["unreadable", "reviewReasonUnreadable"],
  ["ambiguous_client", "reviewReasonAmbiguous"],
  ["ai_disagrees", "reviewReasonAiDisagrees"],
  ["no_client", "reviewReasonNoClient"],
  ["uncertain_client", "reviewReasonUncertain"],
  ["unknown_type", "reviewReasonUnknownType"],
];

/** The reason an item shows: the first of the display order it holds, else its own first code. */
export function displayedReason(reasons: readonly string[]): string | undefined {
  return REVIEW_REASONS.find(([code]) => reasons.includes(code))?.[0] ?? reasons[0];
}

/** The dictionary key of a reason code, or undefined for a code without text. */
export function reasonTextKey(code: string | undefined): string | undefined {
  return REVIEW_REASONS.find(([c]) => c === code)?.[1];
}

const isItem = (v: unknown): v is ReviewItem =>
  typeof v === "object" && v !== null && typeof (v as ReviewItem).path === "string" && typeof (v as ReviewItem).id === "string";

export function readReviewQueue(): ReviewItem[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(REVIEW_QUEUE_KEY) ?? "[]");
    if (!Array.isArray(parsed)) return [];
    return parsed.filter(isItem).map((item) => ({ ...item, reasons: Array.isArray(item.reasons) ? item.reasons : [] }));
  } catch {
    return [];
  }
}

/** Keeps the first 200 and raises the change event, even when the write failed. */
export function writeReviewQueue(items: ReviewItem[]): void {
  writeStorage(REVIEW_QUEUE_KEY, JSON.stringify(items.slice(0, REVIEW_QUEUE_LIMIT)));
  window.dispatchEvent(new Event(REVIEW_CHANGED_EVENT));
}

/**
 * New items first; one item per path, the first one met winning. Names that differ in letter case
 * alone are two files here, as the watcher and the runtime keep them: each is reviewed.
 */
export function addReviewItems(items: ReviewItem[]): void {
  if (items.length === 0) return;
  const seen = new Set<string>();
  const merged: ReviewItem[] = [];
  for (const item of [...items, ...readReviewQueue()]) {
    const key = item.path;
    if (seen.has(key)) continue;
    seen.add(key);
    merged.push(item);
  }
  writeReviewQueue(merged);
}

export function removeReviewItem(id: string): void {
  writeReviewQueue(readReviewQueue().filter((item) => item.id !== id));
}

export function reviewCount(categoryId?: string): number {
  const items = readReviewQueue();
  return categoryId === undefined ? items.length : items.filter((item) => item.categoryId === categoryId).length;
}

export function onReviewChange(handler: () => void): () => void {
  window.addEventListener(REVIEW_CHANGED_EVENT, handler);
  return () => window.removeEventListener(REVIEW_CHANGED_EVENT, handler);
}

export function openReviewDialog(): void {
  window.dispatchEvent(new Event(REVIEW_OPEN_EVENT));
}
