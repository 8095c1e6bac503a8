// The two native commands the screens call directly: the safe move and the web-link opener.
import { commands } from "../../appShell/commands";
import { isDesktopShell } from "../../appShell/ipc";

/** Moves without ever replacing; resolves with the final path, rejects with the command's error text unchanged. */
export function moveFileSafe(from: string, to: string, root?: string | null): Promise<string> {
  const trimmed = root?.trim();
  return commands.move_file_safe({ from, to, root: trimmed ? trimmed : null });
}

const HTTPS_ADDRESS = /^https:\/\/\S+$/i;

/** True when the link was handed to a browser; never throws. */
export async function openUrl(url: string): Promise<boolean> {
  if (typeof url !== "string" || !HTTPS_ADDRESS.test(url.trim())) {
    console.warn("[openUrl] adresse refusée (vide ou non https)");
    return false;
  }
  if (isDesktopShell()) {
    try {
      await commands.open_url(url);
      return true;
    } catch {
      return false;
    }
  }
  // An ordinary browser (development): open it here, without giving the page a handle back.
  try {
    window.open(url, "_blank", "noopener,noreferrer");
  } catch {
    /* a blocked pop-up still counts as handed on */
  }
  return true;
}
