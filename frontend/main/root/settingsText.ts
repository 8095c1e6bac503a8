// What the settings dialog works out: the reset word check, the reading-speed and technical
// lines, the site's pages and the configuration file's default name.
import { translate, type Language, type TranslateFn } from "../../appShell/i18n";
import { APP_VERSION } from "../window/updates";
import type { ReadingStats as StoredReadingStats } from "../ai/readingStore";

/** The figures of the last reading these lines use. */
export type ReadingStats = Pick<StoredReadingStats, "byAI" | "byRules" | "aiSeconds" | "gpu" | "cpu">;

const fold = (text: string) =>
  text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .trim()
    .toUpperCase();

/** The typed text unlocks the reset when it is the interface language's word, accents, case and spaces aside. */
export function resetWordMatches(typed: string, language: Language): boolean {
  return fold(typed) !== "" && fold(typed) === fold(translate(language, "resetConfirmWord"));
}

/** One decimal below 10, none from 10 up; a decimal comma in French. */
export function formatFigure(value: number, language: Language): string {
  const text = value < 10 ? value.toFixed(1) : String(Math.round(value));
  return language === "fr" ? text.replace(".", ",") : text;
}

const hasAIStats = (stats: ReadingStats | null | undefined): stats is ReadingStats => !!stats && stats.byAI > 0;

export function readingSpeedText(stats: ReadingStats | null | undefined, language: Language): string {
  const t = (key: string, params?: Record<string, string | number>) => translate(language, key, params);
  if (!hasAIStats(stats)) return t("setAiSpeedNone");
  const time =
    stats.aiSeconds < 60 ? `${Math.max(1, Math.round(stats.aiSeconds))} s` : `${formatFigure(stats.aiSeconds / 60, language)} min`;
  const device = stats.gpu ? t("setAiOnGpu", { name: stats.gpu }) : t("setAiOnCpu", { name: stats.cpu || "?" });
  return t("setAiSpeedDesc", {
    ai: stats.byAI,
    rules: stats.byRules,
    time,
    per: formatFigure(stats.aiSeconds / stats.byAI, language),
    device,
  });
}

const SYSTEM = /Windows NT [\d.]+|Mac OS X [\d_]+|Linux/;

/** The lines the contact section shows and copies. */
export function technicalLines(language: Language, userAgent: string, platform: string, stats?: ReadingStats | null): string[] {
  const t = (key: string) => translate(language, key);
  const lines = [
    `Vantry v${APP_VERSION}`,
    `${t("helpTechLanguage")} : ${language.toUpperCase()}`,
    `${t("helpTechSystem")} : ${SYSTEM.exec(userAgent)?.[0] ?? platform}`,
  ];
  if (hasAIStats(stats)) {
    const device = stats.gpu ? stats.gpu : `CPU ${stats.cpu}`;
    lines.push(
      `${t("techAiSpeed")} : ${formatFigure(stats.aiSeconds / stats.byAI, language)} s/doc · ${stats.byAI} docs · ${stats.byRules} ${t("techAiRules")} · ${device}`,
    );
  }
  return lines;
}

/** What the export and import choosers offer. */
/** The configuration file's filter in the file dialogs, named in the interface language. */
export const configFileFilter = (t: TranslateFn) => ({ name: t("configFileFilter"), extensions: ["vantryconfig", "json"] });

/** "vantry-config-" and the UTC date of the moment. */
export function exportFileName(now: Date): string {
  return `vantry-config-${now.toISOString().slice(0, 10)}.vantryconfig`;
}
