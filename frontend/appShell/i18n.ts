// Interface language and text lookup. French first, English second; the language is
// chosen once per window at load and changed only through `changeLanguage`.
import { useCallback, useSyncExternalStore } from "react";
import { writeStorage } from "./storage";
import { texts, type Language } from "./texts";

export type { Language } from "./texts";
export type TranslateParams = Readonly<Record<string, string | number>>;
export type TranslateFn = (key: string, params?: TranslateParams) => string;

export const LANGUAGE_STORAGE_KEY = "vantry_language";

function preferredLanguage(): string {
  try {
    const nav = typeof navigator === "undefined" ? undefined : navigator;
    const first = nav?.languages?.[0];
    if (first) return first;
    if (nav?.language) return nav.language;
  } catch {
    /* no preference available */
  }
  return "fr";
}

/** The language of this window at load: stored choice, else French for a used install, else the web view's. */
export function detectLanguage(): Language {
  try {
    const stored = localStorage.getItem(LANGUAGE_STORAGE_KEY);
    if (stored === "en" || stored === "fr") return stored;
    for (let i = 0; i < localStorage.length; i++) {
      if (localStorage.key(i)?.startsWith("vantry_")) return "fr";
    }
    const language: Language = preferredLanguage().toLowerCase().startsWith("fr") ? "fr" : "en";
    writeStorage(LANGUAGE_STORAGE_KEY, language);
    return language;
  } catch {
    return "fr";
  }
}

let current: Language = detectLanguage();
const listeners = new Set<() => void>();

export function getLanguage(): Language {
  return current;
}

export function changeLanguage(language: Language): void {
  if (language !== "fr" && language !== "en") return;
  if (language === current) return;
  current = language;
  writeStorage(LANGUAGE_STORAGE_KEY, language);
  for (const listener of [...listeners]) listener();
}

/** Adds a listener of language changes; returns the function that removes it. */
export function subscribeLanguage(listener: () => void): () => void {
  // Wrapped so that the same callback subscribed twice is called twice, in order.
  const entry = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

// Own keys only: names a table inherits ("toString", "constructor") are not texts.
function ownText(table: Readonly<Record<string, string>> | undefined, key: string): string {
  if (!table || !Object.prototype.hasOwnProperty.call(table, key)) return "";
  const text = table[key];
  return typeof text === "string" ? text : "";
}

function lookup(language: Language, key: string): string {
  return ownText(texts[language], key) || ownText(texts.fr, key) || key;
}

/** The text of `key` in `language` (else French, else the key) with each {name} replaced, in the caller's order. */
export function translate(language: Language, key: string, params?: TranslateParams): string {
  let text = lookup(language, key);
  if (!params) return text;
  for (const [name, value] of Object.entries(params)) {
    text = text.split(`{${name}}`).join(String(value));
  }
  return text;
}

/** For components: the current language, its change, and `t` bound to it (stable until the language changes). */
export function useLocale(): { language: Language; changeLanguage: (language: Language) => void; t: TranslateFn } {
  const language = useSyncExternalStore(subscribeLanguage, getLanguage, getLanguage);
  const t = useCallback<TranslateFn>((key, params) => translate(language, key, params), [language]);
  return { language, changeLanguage, t };
}

/** A name stored in data: typed by the user (same in both languages) or built in with both texts. */
export type LocalizedText = string | { readonly fr: string; readonly en: string };

/** The text of a LocalizedText in `language`, else its French text, else empty. */
export function localizedText(value: LocalizedText | null | undefined, language: Language): string {
  if (value == null) return "";
  if (typeof value === "string") return value;
  return value[language] || value.fr || "";
}
