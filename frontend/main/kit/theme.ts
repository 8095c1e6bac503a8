// The application theme: stored in `vantry_theme`, applied as the `dark` class on the document
// root; "auto" follows the system's colour scheme live.
import { useCallback, useEffect, useState } from "react";
import { writeStorage } from "../../appShell/storage";
import { loadTheme, lookOf, systemSchemeQuery, THEME_KEY, type Theme } from "./look";

export { loadTheme, THEME_KEY, type Theme };

/** Switches the look at once: transitions are off while the class changes. */
export function applyLook(look: "light" | "dark"): void {
  const root = document.documentElement;
  const dark = look === "dark";
  if (root.classList.contains("dark") === dark) return;
  root.classList.add("theme-switching");
  root.classList.toggle("dark", dark);
  void root.offsetHeight; // force the layout with transitions off
  requestAnimationFrame(() => requestAnimationFrame(() => root.classList.remove("theme-switching")));
}

export function useTheme(): { theme: Theme; changeTheme: (theme: Theme) => void } {
  const [theme, setTheme] = useState<Theme>(loadTheme);

  useEffect(() => {
    applyLook(lookOf(theme));
    if (theme !== "auto") return;
    const query = systemSchemeQuery();
    if (!query) return;
    const follow = (event: MediaQueryListEvent) => applyLook(event.matches ? "dark" : "light");
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, [theme]);

  const changeTheme = useCallback((next: Theme) => {
    setTheme(next);
    writeStorage(THEME_KEY, next);
  }, []);

  return { theme, changeTheme };
}
