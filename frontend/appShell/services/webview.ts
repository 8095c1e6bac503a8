// Windows the pages open themselves (the notifier).
import { invoke, listen } from "../ipc";
import { inShell } from "./outside";
import { AppWindow } from "./window";

export const WEBVIEW_CREATED_EVENT = "vantry://webview-created";
export const WEBVIEW_ERROR_EVENT = "vantry://webview-error";

export interface WebviewWindowOptions {
  /** One of the program's own pages, e.g. "notifier.html". */
  url?: string;
  title?: string;
  width?: number;
  height?: number;
  x?: number;
  y?: number;
  center?: boolean;
  decorations?: boolean;
  transparent?: boolean;
  shadow?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  resizable?: boolean;
  focus?: boolean;
  visible?: boolean;
}

/**
 * Opens a window; resolves on its created event with the window, rejects with the text of
 * its error event (for example when the label is taken). Rejects outside the desktop shell.
 */
export async function createWebviewWindow(label: string, options: WebviewWindowOptions = {}): Promise<AppWindow> {
  let settle!: { created: () => void; failed: (error: string) => void };
  const outcome = new Promise<void>((resolve, reject) => {
    settle = { created: resolve, failed: reject };
  });
  outcome.catch(() => undefined); // the answer may have settled it already
  const stops = await Promise.all([
    listen<{ label: string }>(WEBVIEW_CREATED_EVENT, (e) => e.payload.label === label && settle.created()),
    listen<{ label: string; error: string }>(
      WEBVIEW_ERROR_EVENT,
      (e) => e.payload.label === label && settle.failed(e.payload.error),
    ),
  ]);
  try {
    // The answer carries the same outcome as the events; whichever arrives first settles it.
    await Promise.race([invoke("plugin:webview|create_webview_window", { options: { ...options, label } }), outcome]);
    return new AppWindow(label);
  } finally {
    stops.forEach((stop) => stop());
  }
}

export function getAllWebviews(): Promise<string[]> {
  return inShell<string[]>("webview", [], () => invoke<string[]>("plugin:webview|get_all_webviews"));
}
