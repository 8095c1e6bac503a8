// The settings dialog: look and language, start-up, confirmations, updates, data (backup,
// restore, reset), help and contact. Every change takes effect at once.
import { useState } from "react";
import { Database, LifeBuoy, Mail, RefreshCw, SlidersHorizontal, Sparkles } from "lucide-react";
import { isDesktopShell } from "../../appShell/ipc";
import type { Language, TranslateFn } from "../../appShell/i18n";
import type { Theme } from "../kit/theme";
import { SettingsFrame, type SettingsNavItem } from "./SettingsFrame";
import { AiSection } from "./SettingsAi";
import { ContactSection, DataSection, GeneralSection, HelpSection, UpdatesSection } from "./SettingsSections";
import type { AppSettings } from "./settings";
import type { AppMode } from "../shared/remembered";

export interface SettingsDialogProps {
  section: string;
  onSectionChange: (section: string) => void;
  onClose: () => void;
  settings: AppSettings;
  theme: Theme;
  language: Language;
  t: TranslateFn;
  onUpdateSettings: (settings: AppSettings) => boolean;
  onChangeTheme: (theme: Theme) => void;
  onChangeLanguage: (language: Language) => void;
  onExportConfig: () => void;
  /** A file from the page's chooser, or the path the desktop chooser gave. */
  onImportConfig: (file: Blob | string) => void;
  onResetDefaults: () => void;
  onShowToast: (message: string) => void;
  onOpenMode: (mode: AppMode) => void;
  onReplayTour: () => void;
  onReplayWelcome: () => void;
}

export function settingsNavItems(t: TranslateFn): SettingsNavItem[] {
  return [
    { id: "general", label: t("settingsGeneralTitle"), icon: SlidersHorizontal },
    { id: "updates", label: t("updTitle"), icon: RefreshCw },
    { id: "ai", label: t("settingsAiGroupTitle"), icon: Sparkles, iconClassName: "text-ai" },
    { id: "data", label: t("setNavData"), icon: Database },
    { id: "help", label: t("setNavHelp"), icon: LifeBuoy, separatorBefore: true },
    { id: "contact", label: t("setNavContact"), icon: Mail },
  ];
}

export function SettingsDialog(props: SettingsDialogProps) {
  const { t } = props;
  const items = settingsNavItems(t);
  const active = items.some((i) => i.id === props.section) ? props.section : items[0].id;
  // Which copy button shows "Copied"; kept here so the other button takes it over.
  const [copied, setCopied] = useState<string | null>(null);
  const desktop = isDesktopShell();

  return (
    <SettingsFrame title={t("settings")} items={items} active={active} onChange={props.onSectionChange} onClose={props.onClose}>
      {active === "general" ? <GeneralSection {...props} desktop={desktop} /> : null}
      {active === "updates" ? <UpdatesSection t={t} desktop={desktop} /> : null}
      {active === "ai" ? <AiSection t={t} language={props.language} desktop={desktop} onShowToast={props.onShowToast} /> : null}
      {active === "data" ? <DataSection {...props} /> : null}
      {active === "help" ? <HelpSection {...props} /> : null}
      {active === "contact" ? <ContactSection t={t} language={props.language} copied={copied} setCopied={setCopied} /> : null}
    </SettingsFrame>
  );
}
