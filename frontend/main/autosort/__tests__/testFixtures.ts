// Full Tidy records for tests, from the few fields a case cares about.
import type { TidyRule, TidyTemplate } from "../../tidy/types";

export function rule(folderName: TidyRule["folderName"], extensions: string[], over: Partial<TidyRule> = {}): TidyRule {
  return { id: String(folderName), folderName, extensionPreset: "custom", extensions, dateMode: "", ...over };
}

export function template(over: Partial<TidyTemplate> = {}): TidyTemplate {
  return { id: "t", name: "Modèle", masterFolder: null, rules: [rule("Images", ["jpg"])], isDefault: false, isRecommended: false, ...over };
}
