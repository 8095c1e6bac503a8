// The maker's web site and contact address, values of the build configuration.
import type { Language } from "../../appShell/i18n";

export const SITE_ADDRESS = "https://vantry.app";
export const CONTACT_EMAIL = "contact@vantry.app";

export type SitePage = "home" | "data" | "mentions" | "privacy";

const SITE_PAGES: Readonly<Record<SitePage, Readonly<Record<Language, string>>>> = {
  home: { fr: "/", en: "/en/" },
  data: { fr: "/vos-donnees/", en: "/en/your-data/" },
  mentions: { fr: "/mentions-legales/", en: "/en/legal-notice/" },
  privacy: { fr: "/confidentialite/", en: "/en/privacy/" },
};

export function siteUrl(page: SitePage, language: Language): string {
  return SITE_ADDRESS + SITE_PAGES[page][language];
}
