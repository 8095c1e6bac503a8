// The application theme: stored in `vantry_theme`, applied as the `dark` class on the document
// root; "auto" follows the system's colour scheme live.
import { useCallback, useEffect, useState } from "react";
import { getCurrentWindow } from "../../appShell/services/window";
import { writeStorage } from "../../appShell/storage";
import { loadTheme, lookOf, systemSchemeQuery, THEME_KEY, type Theme } from "./look";

export { loadTheme, THEME_KEY, type Theme };

// The frame that turns transitions back on after a switch, while one is waiting.
let switchFrame = 0;

function endSwitch(): void {
  cancelAnimationFrame(switchFrame);
  switchFrame = 0;
  document.documentElement.classList.remove("theme-switching");
}

/** Switches the look at once: transitions are off while the class changes. */
export function applyLook(look: "light" | "dark"): void {
  const root = document.documentElement;
  const dark = look === "dark";
  if (root.classList.contains("dark") === dark) return;
  cancelAnimationFrame(switchFrame);
  root.classList.add("theme-switching");
  root.classList.toggle("dark", dark);
  void root.offsetHeight; // force the layout with transitions off
  switchFrame = requestAnimationFrame(() => {
    switchFrame = requestAnimationFrame(endSwitch);
  });
}

export function useTheme(): { theme: Theme; changeTheme: (theme: Theme) => void } {
  const [theme, setTheme] = useState<Theme>(loadTheme);

  // A switch still waiting for its frames ends with the page that made it.
  useEffect(() => endSwitch, []);

  useEffect(() => {
    // The web view's drop-down lists are the desktop's own: they take the chosen look too.
    getCurrentWindow()
      .setTheme(theme === "auto" ? null : theme)
      .catch((error) => console.warn("Thème des listes natives inchangé :", error));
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
