// The shared module of both windows.
export { mergeClassNames, type ClassValue } from "./classNames";
export { makeId } from "./makeId";
export { writeStorage, onStorageError, STORAGE_ERROR_EVENT } from "./storage";
export { Button, type ButtonProps, type ButtonVariant, type ButtonSize } from "./Button";
export { installBrowserGuards, isEditableTarget, isBlockedShortcut } from "./browserGuards";
export {
  translate,
  useLocale,
  getLanguage,
  changeLanguage,
  subscribeLanguage,
  detectLanguage,
  localizedText,
  LANGUAGE_STORAGE_KEY,
  type Language,
  type LocalizedText,
  type TranslateFn,
  type TranslateParams,
} from "./i18n";
export { texts, WRITTEN_TEXT_KEYS, type TextTable } from "./texts";
