// The look the page paints in, read without React so the page's first script can apply it before
// anything is drawn: the stored theme (`vantry_theme`), "auto" following the system's colour
// scheme, and the page background of each look (the `--background` token, for the window to show
// where the page has not drawn yet).
export type Theme = "light" | "dark" | "auto";
export type Look = "light" | "dark";
export const THEME_KEY = "vantry_theme";

/** The `--background` token of each look, as red, green and blue. */
export const LOOK_BACKGROUND: Record<Look, readonly [number, number, number]> = {
  light: [244, 244, 246],
  dark: [16, 17, 19],
};

const DARK_QUERY = "(prefers-color-scheme: dark)";

export function loadTheme(storage: Pick<Storage, "getItem"> = localStorage): Theme {
  try {
    const stored = storage.getItem(THEME_KEY);
    return stored === "light" || stored === "dark" ? stored : "auto";
  } catch {
    return "auto";
  }
}

export function systemPrefersDark(page: Pick<Window, "matchMedia"> = window): boolean {
  return typeof page.matchMedia === "function" && page.matchMedia(DARK_QUERY).matches;
}

export function systemSchemeQuery(): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : null;
}

/** The look a theme shows now. */
export function lookOf(theme: Theme, page: Pick<Window, "matchMedia"> = window): Look {
  if (theme !== "auto") return theme;
  return systemPrefersDark(page) ? "dark" : "light";
}
