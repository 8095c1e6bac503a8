// The tray icon. On this platform the icon opens its menu on any click and its tooltip is
// the indicator's title; click events come only where the system reports them.
// Rejects outside the desktop shell.
import { invoke, listen, type UnlistenFn } from "../ipc";
import type { Menu } from "./menu";

export const TRAY_EVENT = "vantry://tray-event";

export interface TrayIconEvent {
  id: string;
  type: "Click" | "DoubleClick";
  button: "Left" | "Right" | "Middle";
  buttonState: "Up" | "Down";
}

export interface TrayIconOptions {
  id: string;
  /** "app": the program's own icon (none when it has none). */
  icon?: "app" | null;
  tooltip?: string;
  title?: string;
  menu?: Menu | null;
  showMenuOnLeftClick?: boolean;
  action?: (event: TrayIconEvent) => void;
}

const trayActions = new Map<string, (event: TrayIconEvent) => void>();
let trayListener: Promise<UnlistenFn> | null = null;

export class TrayIcon {
  private constructor(readonly id: string) {}

  static async new(options: TrayIconOptions): Promise<TrayIcon> {
    if (options.action) {
      trayActions.set(options.id, options.action);
      trayListener ??= listen<TrayIconEvent>(TRAY_EVENT, (e) => trayActions.get(e.payload.id)?.(e.payload));
      await trayListener;
    }
    const id = await invoke<string>("plugin:tray|new", {
      options: {
        id: options.id,
        icon: options.icon ?? null,
        tooltip: options.tooltip ?? null,
        title: options.title ?? null,
        menu: options.menu ? options.menu.rid : null,
      },
    });
    const tray = new TrayIcon(id);
    if (options.showMenuOnLeftClick !== undefined) await tray.setShowMenuOnLeftClick(options.showMenuOnLeftClick);
    return tray;
  }

  static async getById(id: string): Promise<TrayIcon | null> {
    const found = await invoke<string | null>("plugin:tray|get_by_id", { id });
    return found === null ? null : new TrayIcon(found);
  }

  static removeById(id: string): Promise<void> {
    trayActions.delete(id);
    return invoke("plugin:tray|remove_by_id", { id });
  }

  setMenu = (menu: Menu | null) => invoke<void>("plugin:tray|set_menu", { id: this.id, menu: menu ? menu.rid : null });
  setTooltip = (tooltip: string | null) => invoke<void>("plugin:tray|set_tooltip", { id: this.id, tooltip });
  setTitle = (title: string | null) => invoke<void>("plugin:tray|set_title", { id: this.id, title });
  setIcon = (icon: "app" | null) => invoke<void>("plugin:tray|set_icon", { id: this.id, icon });
  setVisible = (visible: boolean) => invoke<void>("plugin:tray|set_visible", { id: this.id, visible });
  setShowMenuOnLeftClick = (onLeft: boolean) =>
    invoke<void>("plugin:tray|set_show_menu_on_left_click", { id: this.id, onLeft });
}
