// Tests look texts up the way the components do, so they hold whatever the dictionary says.
import { getLanguage, translate, type TranslateParams } from "../i18n";

export function tx(key: string, params?: TranslateParams): string {
  return translate(getLanguage(), key, params);
}
