// The main page's first script, run as the page starts and before its module script: it paints
// the page in the user's look (the `dark` class from the first frame) and, in the desktop program,
// gives the window that look's background and shows it, so the window appears as early as the
// platform allows and never in another theme; it shows no text, so none in another language. The
// first screen follows once the module script has rendered it. The window is left to the module
// script (shown after its first render, as without this script) when that script would change
// the window first (the questionnaire's own size on a first start, a monitor smaller than the
// window) and, as always, when the program was started at log-on.
import { LOOK_BACKGROUND, loadTheme, lookOf } from "../kit/look";
import { needsOnboarding } from "../onboarding/firstStart";
import { MAIN_WINDOW_SIZE } from "../window/mainWindowSize";

interface Bridge {
  postMessage(message: string): Promise<unknown>;
}

export type EarlyPage = Pick<Window, "document" | "localStorage" | "matchMedia" | "screen"> & {
  webkit?: { messageHandlers?: { vantry?: Bridge } };
};

type Answer = { ok?: unknown; err?: string };

/** Applies the look; in the desktop program, shows the window when it may; true when it showed it. */
export async function showWindowEarly(page: EarlyPage): Promise<boolean> {
  const look = lookOf(loadTheme(page.localStorage), page);
  page.document.documentElement.classList.toggle("dark", look === "dark");
  const bridge = page.webkit?.messageHandlers?.vantry;
  if (!bridge) return false;
  const call = async (cmd: string, args: Record<string, unknown> = {}): Promise<Answer> =>
    JSON.parse(String(await bridge.postMessage(JSON.stringify({ cmd, args })))) as Answer;
  try {
    // Sent first and not waited for: the channel keeps the order, so it comes before the show.
    void call("plugin:window|set_background_color", { value: LOOK_BACKGROUND[look] }).catch(() => undefined);
    if (needsOnboarding(page.localStorage)) return false;
    const { availWidth, availHeight } = page.screen;
    if (availWidth < MAIN_WINDOW_SIZE.width || availHeight < MAIN_WINDOW_SIZE.height) return false;
    if ((await call("started_in_background")).ok !== false) return false;
    return (await call("plugin:window|show")).err === undefined;
  } catch {
    return false;
  }
}
