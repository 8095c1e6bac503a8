// Application information.
import { invoke } from "../ipc";
import { inShell } from "./outside";

/** The application icon as a PNG file in base64, or null when the program has none. */
export interface WindowIcon {
  png: string;
}

export function defaultWindowIcon(): Promise<WindowIcon | null> {
  return inShell("app", null, () => invoke<WindowIcon | null>("plugin:app|default_window_icon"));
}

export function getVersion(): Promise<string | null> {
  return inShell("app", null, () => invoke<string>("plugin:app|version"));
}
