// One locale-aware order of paths and names per interface language.
const collators = new Map<string, Intl.Collator>();

export function pathCollator(language: string): Intl.Collator {
  const locale = language === "en" ? "en" : "fr";
  let collator = collators.get(locale);
  if (!collator) {
    collator = new Intl.Collator(locale);
    collators.set(locale, collator);
  }
  return collator;
}
