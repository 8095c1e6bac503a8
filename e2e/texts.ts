// The interface's texts as the browser tests look for them.
import { texts } from "../frontend/appShell/texts";

export type Lang = "fr" | "en";

export const tr = (lang: Lang, key: string, params: Record<string, string | number> = {}): string =>
  texts[lang][key].replace(/\{(\w+)\}/g, (m, name: string) => (name in params ? String(params[name]) : m));
