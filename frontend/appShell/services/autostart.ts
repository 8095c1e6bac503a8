// Start at log-on. The native side registers the program with "--background".
import { invoke } from "../ipc";
import { inShell } from "./outside";

export function isEnabled(): Promise<boolean> {
  return inShell("autostart", false, () => invoke<boolean>("plugin:autostart|is_enabled"));
}

export function enable(): Promise<void> {
  return inShell("autostart", undefined, () => invoke<void>("plugin:autostart|enable"));
}

export function disable(): Promise<void> {
  return inShell("autostart", undefined, () => invoke<void>("plugin:autostart|disable"));
}
