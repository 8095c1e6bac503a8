// Colours the category dialog offers and the named looks that several screens share.

export interface CategoryColor {
  readonly value: string;
  readonly fr: string;
  readonly en: string;
}

export const CATEGORY_COLORS: readonly CategoryColor[] = [
  { value: "#3b82f6", fr: "Bleu", en: "Blue" },
  { value: "#8b5cf6", fr: "Violet", en: "Purple" },
  { value: "#ec4899", fr: "Rose", en: "Pink" },
  { value: "#ef4444", fr: "Rouge", en: "Red" },
  { value: "#f97316", fr: "Orange", en: "Orange" },
  { value: "#eab308", fr: "Jaune", en: "Yellow" },
  { value: "#22c55e", fr: "Vert", en: "Green" },
  { value: "#06b6d4", fr: "Cyan", en: "Cyan" },
  { value: "#6366f1", fr: "Indigo", en: "Indigo" },
  { value: "#6b7280", fr: "Gris", en: "Gray" },
];

export const DEFAULT_CATEGORY_ICON = "Folder";
export const DEFAULT_CATEGORY_COLOR = "#3b82f6";

/** A page card: 12 px radius, 20 px inner spacing, card background and border. */
export const CARD_CLASS = "rounded-xl p-5 bg-card border border-border";

/** The big AI call-to-action button on the animated AI gradient. */
export const AI_BUTTON_CLASS =
  "h-12 rounded-xl relative overflow-hidden flex items-center justify-center gap-2 font-semibold text-white ai-cta";
