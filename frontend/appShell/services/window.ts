// Windows of the program. Actions reject outside the desktop shell (the callers log that);
// queries answer a neutral value and listeners do nothing there.
import { invoke, isDesktopShell, listen, type ShellEvent, type UnlistenFn } from "../ipc";
import { inShell } from "./outside";

export interface LogicalSize {
  type: "Logical";
  width: number;
  height: number;
}
export interface PhysicalSize {
  type: "Physical";
  width: number;
  height: number;
}
export interface LogicalPosition {
  type: "Logical";
  x: number;
  y: number;
}
export interface PhysicalPosition {
  type: "Physical";
  x: number;
  y: number;
}
export const logicalSize = (width: number, height: number): LogicalSize => ({ type: "Logical", width, height });
export const physicalSize = (width: number, height: number): PhysicalSize => ({ type: "Physical", width, height });
export const logicalPosition = (x: number, y: number): LogicalPosition => ({ type: "Logical", x, y });
export const physicalPosition = (x: number, y: number): PhysicalPosition => ({ type: "Physical", x, y });

/** Sizes and positions in physical pixels. */
export interface Monitor {
  name: string;
  scaleFactor: number;
  position: { x: number; y: number };
  size: { width: number; height: number };
  workArea: { position: { x: number; y: number }; size: { width: number; height: number } };
}

export const CLOSE_REQUESTED_EVENT = "vantry://close-requested";
export const DRAG_EVENTS = {
  enter: "vantry://drag-enter",
  over: "vantry://drag-over",
  drop: "vantry://drag-drop",
  leave: "vantry://drag-leave",
} as const;

export interface CloseRequestedEvent {
  preventDefault(): void;
  isPreventDefault(): boolean;
}
export type CloseRequestedHandler = (event: CloseRequestedEvent) => void | Promise<void>;

/** Files dragged over the window; the position is in physical pixels from its top-left corner. */
export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: { x: number; y: number } }
  | { type: "over"; position: { x: number; y: number } }
  | { type: "drop"; paths: string[]; position: { x: number; y: number } }
  | { type: "leave" };

// Close handlers of this page's window: one event listener serves them all, so that one
// handler preventing the close is enough, and the window closes only when none did.
const closeHandlers = new Set<CloseRequestedHandler>();
let closeListener: Promise<UnlistenFn> | null = null;

async function onCloseRequest(e: ShellEvent<{ requestId: number }>): Promise<void> {
  let prevented = false;
  const event: CloseRequestedEvent = {
    preventDefault: () => {
      prevented = true;
    },
    isPreventDefault: () => prevented,
  };
  for (const handler of [...closeHandlers]) {
    try {
      await handler(event);
    } catch (error) {
      console.error("[Fenêtre] close handler failed:", error);
    }
  }
  if (!prevented) await invoke("plugin:window|close", { requestId: e.payload.requestId });
}

export class AppWindow {
  /** `label` undefined: the window of the calling page. */
  constructor(readonly label?: string) {}

  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    const withLabel = this.label === undefined ? args : { label: this.label, ...args };
    return invoke<T>(`plugin:window|${command}`, withLabel);
  }
  private query<T>(command: string, neutral: T): Promise<T> {
    return inShell("window", neutral, () => this.call<T>(command));
  }

  show = () => this.call<void>("show");
  hide = () => this.call<void>("hide");
  unminimize = () => this.call<void>("unminimize");
  setFocus = () => this.call<void>("set_focus");
  minimize = () => this.call<void>("minimize");
  toggleMaximize = () => this.call<void>("toggle_maximize");
  /** The double click of a drag region. */
  internalToggleMaximize = () => this.call<void>("internal_toggle_maximize");
  /** Asks to close: the window's page may cancel it (`onCloseRequested`). */
  close = () => this.call<void>("close");
  startDragging = () => this.call<void>("start_dragging");
  center = () => this.call<void>("center");
  setSize = (size: LogicalSize | PhysicalSize) => this.call<void>("set_size", { value: size });
  setMinSize = (size: LogicalSize | PhysicalSize | null) => this.call<void>("set_min_size", { value: size });
  setPosition = (position: LogicalPosition | PhysicalPosition) => this.call<void>("set_position", { value: position });
  /** The look of the native parts the page opens (its drop-down lists); null follows the desktop. Nothing outside the shell. */
  setTheme = (theme: "light" | "dark" | null) => inShell<void>("window", undefined, () => this.call<void>("set_theme", { value: theme }));

  isVisible = () => this.query("is_visible", false);
  isMaximized = () => this.query("is_maximized", false);
  isMinimized = () => this.query("is_minimized", false);
  isFocused = () => this.query("is_focused", false);
  scaleFactor = () => this.query("scale_factor", 1);
  innerSize = () => this.query<{ width: number; height: number } | null>("inner_size", null);
  outerSize = () => this.query<{ width: number; height: number } | null>("outer_size", null);
  innerPosition = () => this.query<{ x: number; y: number } | null>("inner_position", null);
  outerPosition = () => this.query<{ x: number; y: number } | null>("outer_position", null);
  currentMonitor = () => this.query<Monitor | null>("current_monitor", null);
  primaryMonitor = () => this.query<Monitor | null>("primary_monitor", null);

  /** Close requests of this page's own window; resolves with the function that removes the handler. */
  async onCloseRequested(handler: CloseRequestedHandler): Promise<UnlistenFn> {
    if (!isDesktopShell() || this.label !== undefined) return () => undefined;
    closeHandlers.add(handler);
    if (!closeListener) closeListener = listen<{ requestId: number }>(CLOSE_REQUESTED_EVENT, (e) => void onCloseRequest(e));
    try {
      await closeListener;
    } catch (error) {
      closeHandlers.delete(handler);
      closeListener = null;
      throw error;
    }
    return () => {
      if (!closeHandlers.delete(handler) || closeHandlers.size > 0 || !closeListener) return;
      // Nobody left to ask: closing the window closes it again.
      const pending = closeListener;
      closeListener = null;
      void pending.then((stop) => stop()).catch(() => undefined);
    };
  }

  /** Files dragged onto this page's own window from other programs. */
  async onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<UnlistenFn> {
    if (!isDesktopShell() || this.label !== undefined) return () => undefined;
    type P = { paths?: string[]; position?: { x: number; y: number } };
    const stops = await Promise.all([
      listen<P>(DRAG_EVENTS.enter, (e) => handler({ type: "enter", paths: e.payload.paths ?? [], position: e.payload.position! })),
      listen<P>(DRAG_EVENTS.over, (e) => handler({ type: "over", position: e.payload.position! })),
      listen<P>(DRAG_EVENTS.drop, (e) => handler({ type: "drop", paths: e.payload.paths ?? [], position: e.payload.position! })),
      listen<P>(DRAG_EVENTS.leave, () => handler({ type: "leave" })),
    ]);
    return () => stops.forEach((stop) => stop());
  }
}

const current = new AppWindow();

/** The window of this page. */
export function getCurrentWindow(): AppWindow {
  return current;
}

/** Another window by its label (it may not exist; calls then fail with "window not found"). */
export function getWindowByLabel(label: string): AppWindow {
  return new AppWindow(label);
}

export async function getAllWindows(): Promise<AppWindow[]> {
  const labels = await inShell<string[]>("window", [], () => invoke<string[]>("plugin:window|get_all_windows"));
  return labels.map((label) => new AppWindow(label));
}
