// Small rule and template records for the tests.
import type { TidyRule, TidyTemplate } from "../types";

export const rule = (id: string, folderName: string, extensions: string[], extra: Partial<TidyRule> = {}): TidyRule => ({
  id,
  folderName,
  extensionPreset: "custom",
  extensions,
  dateMode: "",
  ...extra,
});

export const template = (rules: TidyRule[], extra: Partial<TidyTemplate> = {}): TidyTemplate => ({
  id: "t",
  name: "T",
  masterFolder: null,
  rules,
  isDefault: false,
  isRecommended: false,
  ...extra,
});
