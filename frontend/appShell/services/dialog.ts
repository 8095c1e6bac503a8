// Native dialogs. Outside the desktop shell they answer as if the user had cancelled.
import { invoke } from "../ipc";
import { inShell } from "./outside";

export interface DialogFilter {
  name: string;
  /** Without the dot; letter case does not matter. */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** The folder to start in. */
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** A folder, a file name, or a path whose last part is the proposed name. */
  defaultPath?: string;
}

export interface MessageDialogOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
}

/** null when cancelled; one path, or a list of paths with `multiple`. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return inShell<string | string[] | null>("dialog", null, () => invoke("plugin:dialog|open", { options }));
}

/** The chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return inShell<string | null>("dialog", null, () => invoke("plugin:dialog|save", { options }));
}

/** True when the user pressed the button, false when the box was closed otherwise. */
export function message(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
  return inShell("dialog", false, () => invoke<boolean>("plugin:dialog|message", { message: text, ...options }));
}
