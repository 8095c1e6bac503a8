// The interface dictionary: one table per language holding the same keys. Most texts are
// the product copy verbatim; the few it left open are in texts/written.ts.
import { COPIED_EN } from "./texts/copiedEn";
import { COPIED_FR } from "./texts/copiedFr";
import { PLATFORM_EN, PLATFORM_FR } from "./texts/platform";
import { DESCRIBED_EN, WRITTEN_EN, WRITTEN_FR } from "./texts/written";

export { WRITTEN_TEXT_KEYS } from "./texts/written";

export type Language = "fr" | "en";
export type TextTable = Readonly<Record<string, string>>;

export const texts: Readonly<Record<Language, TextTable>> = Object.freeze({
  fr: Object.freeze({ ...COPIED_FR, ...WRITTEN_FR, ...PLATFORM_FR }),
  en: Object.freeze({ ...COPIED_EN, ...WRITTEN_EN, ...DESCRIBED_EN, ...PLATFORM_EN }),
});
