// Menus (for the tray icon). A click on an entry calls its action in the page that built
// the menu. Rejects outside the desktop shell.
import { invoke, listen, type UnlistenFn } from "../ipc";

export const MENU_EVENT = "vantry://menu-event";

export type MenuItemOptions = { id: string; text: string; enabled?: boolean; action?: (id: string) => void } | { separator: true };

const actions = new Map<number, Map<string, (id: string) => void>>();
let menuListener: Promise<UnlistenFn> | null = null;

function ensureListener(): Promise<UnlistenFn> {
  menuListener ??= listen<{ menu: number; id: string }>(MENU_EVENT, (e) => {
    actions.get(e.payload.menu)?.get(e.payload.id)?.(e.payload.id);
  });
  return menuListener.catch((error) => {
    menuListener = null;
    throw error;
  });
}

export class Menu {
  private constructor(readonly rid: number) {}

  static async new(options: { items: MenuItemOptions[] }): Promise<Menu> {
    await ensureListener();
    const items = options.items.map((item) =>
      "separator" in item ? { separator: true } : { id: item.id, text: item.text, enabled: item.enabled ?? true },
    );
    const rid = await invoke<number>("plugin:menu|new", { items });
    const byId = new Map<string, (id: string) => void>();
    for (const item of options.items) if (!("separator" in item) && item.action) byId.set(item.id, item.action);
    actions.set(rid, byId);
    return new Menu(rid);
  }

  items(): Promise<Array<{ id: string; text: string; enabled: boolean } | { separator: true }>> {
    return invoke("plugin:menu|items", { rid: this.rid });
  }
}
