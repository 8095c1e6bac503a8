// Start at log-on, registered by the framework with the single argument "--background".
import { isDesktopShell } from "../../appShell/ipc";
import { disable, enable, isEnabled } from "../../appShell/services/autostart";

/** False outside the desktop shell and on any error. */
export async function isAutostartEnabled(): Promise<boolean> {
  if (!isDesktopShell()) return false;
  try {
    return await isEnabled();
  } catch {
    return false;
  }
}

/** Does nothing outside the desktop shell; a failure reaches the caller. */
export async function setAutostart(enabled: boolean): Promise<void> {
  if (!isDesktopShell()) return;
  await (enabled ? enable() : disable());
}
