// Class lists of components: defaults first, the caller's classes last, and a later utility
// drops an earlier one that sets the same property under the same variants.
import { clsx, type ClassValue } from "clsx";
import { extendTailwindMerge } from "tailwind-merge";

export type { ClassValue } from "clsx";

// The theme's own scale steps, so that they conflict with the standard ones.
const merge = extendTailwindMerge({
  extend: {
    theme: {
      text: ["2xs"],
      shadow: ["popover", "modal"],
    },
  },
});

export function mergeClassNames(...parts: ClassValue[]): string {
  return merge(clsx(parts));
}
