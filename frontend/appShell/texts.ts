// The interface dictionary: one table per language holding the same keys. Most texts are in the
// base tables (texts/baseFr.ts, texts/baseEn.ts); keys they have no text for are in texts/written.ts.
import { BASE_EN } from "./texts/baseEn";
import { BASE_FR } from "./texts/baseFr";
import { PLATFORM_EN, PLATFORM_FR } from "./texts/platform";
import { DESCRIBED_EN, WRITTEN_EN, WRITTEN_FR } from "./texts/written";

export { WRITTEN_TEXT_KEYS } from "./texts/written";

export type Language = "fr" | "en";
export type TextTable = Readonly<Record<string, string>>;

export const texts: Readonly<Record<Language, TextTable>> = Object.freeze({
  fr: Object.freeze({ ...BASE_FR, ...WRITTEN_FR, ...PLATFORM_FR }),
  en: Object.freeze({ ...BASE_EN, ...WRITTEN_EN, ...DESCRIBED_EN, ...PLATFORM_EN }),
});
