// Process relaunch: the program ends and starts again with the same arguments.
import { invoke } from "../ipc";
import { inShell } from "./outside";

export function relaunch(): Promise<void> {
  return inShell("process", undefined, () => invoke<void>("plugin:process|restart"));
}
