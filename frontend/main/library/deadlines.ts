// Deadlines read in the documents (expiry and due dates) and the reminders they call for.
import { useEffect, useState } from "react";
import { writeStorage } from "../../appShell";
import { LIBRARY_CHANGED_EVENT, loadLibrary, type LibraryDocument } from "./store";

export const REMINDERS_KEY = "vantry_deadline_reminders";
export const REMINDER_MARKS_LIMIT = 500;
export const IDENTITY_TYPES: ReadonlySet<string> = new Set(["identity_card", "passport", "driving_licence", "residence_permit"]);
export const EXPIRY_REMINDER_TYPES: ReadonlySet<string> = new Set([...IDENTITY_TYPES, "insurance_policy", "vehicle_inspection"]);
export const DUE_REMINDER_TYPES: ReadonlySet<string> = new Set(["tax_notice", "property_tax", "tax_payment", "fine", "payment_reminder", "insurance_notice"]);

export interface DeadlineItem {
  doc: LibraryDocument;
  kind: "expiry" | "due";
  date: string;
  daysLeft: number;
  remind: boolean;
}

const DAY = 86_400_000;
const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Whole days since 1970 of an ISO date taken as UTC; null for anything but a real YYYY-MM-DD date. */
export function dayNumber(date: string | null | undefined): number | null {
  const m = date ? ISO_DAY.exec(date) : null;
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const t = Date.UTC(y, mo - 1, d);
  const back = new Date(t);
  if (back.getUTCFullYear() !== y || back.getUTCMonth() !== mo - 1 || back.getUTCDate() !== d) return null;
  return t / DAY;
}

/** Today's day number from the local calendar date. */
export function todayNumber(now: Date): number {
  return Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()) / DAY;
}

/** The local calendar date as YYYY-MM-DD. */
export function localIsoDate(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function listDeadlines(
  docs: readonly LibraryDocument[],
  now: Date,
  options: { pastDays?: number; horizonDays?: number } = {},
): DeadlineItem[] {
  const pastDays = options.pastDays ?? 30;
  const horizonDays = options.horizonDays ?? 400;
  const today = todayNumber(now);
  const pairKey = (d: LibraryDocument) => `${d.facts.typeId}\n${(d.facts.person ?? "").toLowerCase()}`;
  const latestExpiry = new Map<string, string>();
  for (const d of docs) {
    if (!d.facts.typeId || !IDENTITY_TYPES.has(d.facts.typeId) || dayNumber(d.facts.expiry) === null) continue;
    const key = pairKey(d);
    const known = latestExpiry.get(key);
    if (!known || d.facts.expiry! > known) latestExpiry.set(key, d.facts.expiry!);
  }
  const items: DeadlineItem[] = [];
  const add = (doc: LibraryDocument, kind: DeadlineItem["kind"], date: string, remind: boolean) => {
    const daysLeft = dayNumber(date)! - today;
    if (daysLeft < -pastDays || daysLeft > horizonDays) return;
    items.push({ doc, kind, date, daysLeft, remind });
  };
  for (const doc of docs) {
    const { typeId, expiry, due } = doc.facts;
    if (dayNumber(expiry) !== null) {
      const renewed = typeId !== null && IDENTITY_TYPES.has(typeId) && latestExpiry.get(pairKey(doc)) !== expiry;
      if (!renewed) add(doc, "expiry", expiry!, typeId !== null && EXPIRY_REMINDER_TYPES.has(typeId));
    }
    if (dayNumber(due) !== null) add(doc, "due", due!, typeId !== null && DUE_REMINDER_TYPES.has(typeId));
  }
  return items.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.doc.name.localeCompare(b.doc.name)));
}

export function reminderThresholds(item: DeadlineItem): number[] {
  return item.doc.facts.typeId && IDENTITY_TYPES.has(item.doc.facts.typeId) ? [90, 30] : [30, 7];
}

export function reminderMarkKey(item: DeadlineItem, threshold: number): string {
  return [item.doc.path.toLowerCase(), item.kind, item.date, String(threshold)].join("|");
}

export function remindersToShow(items: readonly DeadlineItem[], marks: ReadonlySet<string>): { show: DeadlineItem[]; markSeen: string[] } {
  const show: DeadlineItem[] = [];
  const markSeen: string[] = [];
  for (const item of items) {
    if (!item.remind || item.daysLeft < 0) continue;
    const reached = reminderThresholds(item).filter((t) => item.daysLeft <= t);
    if (reached.length === 0) continue;
    if (marks.has(reminderMarkKey(item, Math.min(...reached)))) continue;
    show.push(item);
    for (const t of reached) markSeen.push(reminderMarkKey(item, t));
  }
  return { show, markSeen };
}

export function readReminderMarks(): Set<string> {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(REMINDERS_KEY) ?? "[]");
    return new Set(Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);
  } catch {
    return new Set();
  }
}

export function markRemindersSeen(marks: readonly string[]): void {
  if (marks.length === 0) return;
  const all = [...new Set([...readReminderMarks(), ...marks])].slice(-REMINDER_MARKS_LIMIT);
  writeStorage(REMINDERS_KEY, JSON.stringify(all));
  window.dispatchEvent(new Event(LIBRARY_CHANGED_EVENT));
}

export function countRemindersToShow(now: Date = new Date()): number {
  return remindersToShow(listDeadlines(loadLibrary().docs, now), readReminderMarks()).show.length;
}

const BADGE_REFRESH_MS = 3_600_000;

/** The number of reminders to show, for the documents badge: on mount, on library changes and hourly. */
export function useReminderBadgeCount(): number {
  const [count, setCount] = useState(0);
  useEffect(() => {
    const refresh = () => setCount(countRemindersToShow(new Date()));
    refresh();
    window.addEventListener(LIBRARY_CHANGED_EVENT, refresh);
    const timer = setInterval(refresh, BADGE_REFRESH_MS);
    return () => {
      window.removeEventListener(LIBRARY_CHANGED_EVENT, refresh);
      clearInterval(timer);
    };
  }, []);
  return count;
}
