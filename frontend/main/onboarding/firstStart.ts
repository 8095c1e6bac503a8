// Whether the first-start questionnaire is due, and its done mark.
import { writeStorage } from "../../appShell/storage";

export const ONBOARDING_DONE_KEY = "vantry_onboarding_done";

/** Any of these holding a text means the user already worked in one of the modes. */
const EARLIER_USE_KEYS = ["vantry_used_ranger", "vantry_used_structurer", "vantry_ranger_actions", "vantry_custom_categories"] as const;

/** True on a first start; false once done, after earlier use, and when the storage cannot be read. */
export function needsOnboarding(storage: Pick<Storage, "getItem"> = localStorage): boolean {
  try {
    if (storage.getItem(ONBOARDING_DONE_KEY) === "true") return false;
    return !EARLIER_USE_KEYS.some((key) => {
      const value = storage.getItem(key);
      return value !== null && value !== "";
    });
  } catch {
    return false;
  }
}

export function markOnboardingDone(): boolean {
  return writeStorage(ONBOARDING_DONE_KEY, "true");
}
