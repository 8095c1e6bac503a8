// The Create history: the projects made from the Create page, newest first, at most 100.
import { makeId } from "../../appShell/makeId";
import { writeStorage } from "../../appShell/storage";
import { isRecord, readDate, writeDate, type StoredDate } from "./model";

export type CreateHistoryType = "create" | "delete" | "open" | "rename";

export interface CreateHistoryAction {
  id: string;
  type: CreateHistoryType;
  itemName: string;
  itemPath: string;
  timestamp: StoredDate;
  metadata?: { oldName?: string; newName?: string };
}

export const CREATE_HISTORY_KEY = "vantry_history_actions";
export const CREATE_HISTORY_LIMIT = 100;
const TYPES: readonly string[] = ["create", "delete", "open", "rename"];

export class CreateHistoryStore {
  actions: CreateHistoryAction[] = [];
  private listeners = new Set<() => void>();

  constructor() {
    this.loadFromStorage();
  }

  loadFromStorage(): void {
    try {
      const text = localStorage.getItem(CREATE_HISTORY_KEY);
      const value: unknown = text === null ? [] : JSON.parse(text);
      if (!Array.isArray(value)) throw new Error("not a list");
      this.actions = value.filter(isRecord).flatMap((e): CreateHistoryAction[] =>
        typeof e.id === "string"
          ? [
              {
                id: e.id,
                type: (TYPES.includes(e.type as string) ? e.type : "create") as CreateHistoryType,
                itemName: typeof e.itemName === "string" ? e.itemName : "",
                itemPath: typeof e.itemPath === "string" ? e.itemPath : "",
                timestamp: readDate(e.timestamp),
                ...(isRecord(e.metadata) ? { metadata: e.metadata as CreateHistoryAction["metadata"] } : {}),
              },
            ]
          : [],
      );
    } catch (error) {
      console.error("Erreur chargement historique:", error);
      this.actions = [];
    }
  }

  saveToStorage(): boolean {
    try {
      const stored = this.actions.map((a) => ({ ...a, timestamp: writeDate(a.timestamp) }));
      return writeStorage(CREATE_HISTORY_KEY, JSON.stringify(stored));
    } catch (error) {
      console.error("Erreur sauvegarde historique:", error);
      return false;
    }
  }

  /** Called after every change, so a shown panel follows at once. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(): void {
    this.saveToStorage();
    for (const listener of [...this.listeners]) listener();
  }

  addAction(type: CreateHistoryType, itemName: string, itemPath: string, metadata?: CreateHistoryAction["metadata"]): CreateHistoryAction {
    const action: CreateHistoryAction = { id: makeId(), type, itemName, itemPath, timestamp: new Date(), ...(metadata ? { metadata } : {}) };
    this.actions = [action, ...this.actions].slice(0, CREATE_HISTORY_LIMIT);
    this.changed();
    return action;
  }

  getActions(): CreateHistoryAction[] {
    return [...this.actions];
  }

  deleteAction(id: string): boolean {
    const before = this.actions.length;
    this.actions = this.actions.filter((a) => a.id !== id);
    if (this.actions.length === before) return false;
    this.changed();
    return true;
  }

  updateAction(id: string, fields: Partial<Omit<CreateHistoryAction, "id">>): boolean {
    if (!this.actions.some((a) => a.id === id)) return false;
    this.actions = this.actions.map((a) => (a.id === id ? { ...a, ...fields } : a));
    this.changed();
    return true;
  }
}

/** The window's one Create history, made on first use. */
let instance: CreateHistoryStore | null = null;
export function getCreateHistory(): CreateHistoryStore {
  instance ??= new CreateHistoryStore();
  return instance;
}
