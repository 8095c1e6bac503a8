// The sections of the settings dialog.
import { useEffect, useRef, useState } from "react";
import { ArrowRight, Check, Copy, Download, ExternalLink, Monitor, Moon, Sun, Upload } from "lucide-react";
import { Button, mergeClassNames, translate, type Language, type TranslateFn } from "../../appShell";
import { isDesktopShell } from "../../appShell/ipc";
import * as dialog from "../../appShell/services/dialog";
import { SegmentedControl } from "../kit/SegmentedControl";
import { SettingsRow, SettingsSection } from "../kit/layout";
import { Switch } from "../kit/Switch";
import { TextInput } from "../kit/TextInput";
import { useTimers } from "../kit/useTimers";
import { resetConfirmations } from "../kit/confirmStore";
import type { Theme } from "../kit/theme";
import { isAutostartEnabled, setAutostart } from "../window/autostart";
import { APP_VERSION, checkForUpdate, installUpdate, type UpdateCheckResult } from "../window/updates";
import { getRangerBusyHandle } from "../shared/busy";
import { loadReadingStats } from "../ai/readingStore";
import { openUrl } from "../shared/nativeWrappers";
import { CONTACT_EMAIL, siteUrl } from "./siteConfig";
import { configFileFilter, resetWordMatches, technicalLines } from "./settingsText";
import type { SettingsDialogProps } from "./SettingsDialog";

const small = { size: "sm" as const, variant: "outline" as const };

function OpenSite({ url, t }: { url: string; t: TranslateFn }) {
  return (
    <Button {...small} onClick={() => void openUrl(url)}>
      {t("setOpenSite")}
      <ExternalLink size={13} aria-hidden="true" />
    </Button>
  );
}

export function GeneralSection(props: SettingsDialogProps & { desktop: boolean }) {
  const { t, settings } = props;
  const [autostart, setAutostartState] = useState<boolean | null>(null);
  useEffect(() => {
    if (props.desktop) void isAutostartEnabled().then(setAutostartState);
  }, [props.desktop]);

  const saved = () => props.onShowToast(t("settingsSaved"));
  const update = (field: keyof typeof settings, value: boolean) => {
    if (props.onUpdateSettings({ ...settings, [field]: value })) saved();
  };

  return (
    <div className="flex flex-col gap-5">
      <SettingsSection title={t("setAppearance")}>
        <SettingsRow
          title={t("theme")}
          control={
            <SegmentedControl<Theme>
              value={props.theme}
              onChange={(theme) => {
                props.onChangeTheme(theme);
                saved();
              }}
              options={[
                { value: "light", label: t("light"), icon: <Sun size={13} aria-hidden="true" /> },
                { value: "dark", label: t("dark"), icon: <Moon size={13} aria-hidden="true" /> },
                { value: "auto", label: t("auto"), icon: <Monitor size={13} aria-hidden="true" /> },
              ]}
            />
          }
        />
        <SettingsRow
          title={t("languageInterface")}
          control={
            <select
              aria-label={t("languageInterface")}
              value={props.language}
              onChange={(e) => {
                const language = e.target.value as Language;
                props.onChangeLanguage(language);
                props.onShowToast(translate(language, "settingsSaved"));
              }}
              className="h-8 w-[160px] rounded-lg border border-border bg-card px-2 text-xs text-foreground"
            >
              <option value="fr">Français</option>
              <option value="en">English</option>
            </select>
          }
        />
      </SettingsSection>
      <SettingsSection title={t("setStartup")}>
        <SettingsRow
          title={t("settingsWelcomeTitle")}
          description={t("settingsWelcomeToggle")}
          control={<Switch label={t("settingsWelcomeTitle")} checked={settings.showWelcomeOnStartup !== false} onChange={(v) => update("showWelcomeOnStartup", v)} />}
        />
        {props.desktop ? (
          <SettingsRow
            title={t("asStartupTitle")}
            description={`${t("asStartupDesc")} ${t("settingsComputerDesc")}`}
            control={
              <Switch
                label={t("asStartupTitle")}
                checked={!!autostart}
                disabled={autostart === null}
                onChange={(on) => {
                  setAutostartState(on);
                  setAutostart(on).then(saved, () => setAutostartState(!on));
                }}
              />
            }
          />
        ) : null}
      </SettingsSection>
      <SettingsSection title={t("setSafety")}>
        <SettingsRow
          title={t("settingsConfirmTitle")}
          description={t("confirmDelete")}
          control={
            <Switch
              label={t("settingsConfirmTitle")}
              checked={settings.showDeleteConfirmation}
              onChange={(on) => {
                if (on) resetConfirmations();
                update("showDeleteConfirmation", on);
              }}
            />
          }
        />
      </SettingsSection>
    </div>
  );
}

type UpdateState = { kind: "idle" } | { kind: "checking" } | { kind: "installing" } | { kind: "failed" } | { kind: "busy" } | UpdateCheckResult;

export function UpdatesSection({ t, desktop }: { t: TranslateFn; desktop: boolean }) {
  const [state, setState] = useState<UpdateState>({ kind: "idle" });
  const [percent, setPercent] = useState(0);

  const description = (): string => {
    if (!desktop) return t("setUpdatesDevOnly");
    switch (state.kind) {
      case "checking":
        return t("updChecking");
      case "installing":
        return t("updInstalling", { percent });
      case "failed":
        return t("updFailed");
      case "busy":
        return t("updBusy");
      case "available":
        return t("updAvailable", { version: state.version });
      case "none":
        return t("updUpToDate");
      case "error":
        return t("updCheckError");
      default:
        return t("updDesc");
    }
  };

  const install = async (result: Extract<UpdateCheckResult, { kind: "available" }>) => {
    // The relaunch must not cut a move or an undo in half.
    if (getRangerBusyHandle()?.busy) return setState({ kind: "busy" });
    setState({ kind: "installing" });
    const done = await installUpdate(result.update, (p) => p !== null && setPercent(p));
    if (!done) setState({ kind: "failed" });
  };

  // The offer stays while the install is refused for a busy Tidy page.
  const lastOffer = useRef<Extract<UpdateCheckResult, { kind: "available" }> | null>(null);
  if (state.kind === "available") lastOffer.current = state;
  const offer = state.kind === "available" ? state : state.kind === "busy" ? lastOffer.current : null;

  return (
    <div className="flex flex-col gap-5">
      <SettingsSection title={t("setSoftware")}>
        <SettingsRow
          title={t("setVersion", { version: APP_VERSION })}
          description={description()}
          control={
            !desktop ? null : offer ? (
              <Button size="sm" onClick={() => void install(offer)}>
                {t("updInstall")}
              </Button>
            ) : (
              <Button
                {...small}
                disabled={state.kind === "checking" || state.kind === "installing"}
                onClick={() => {
                  setState({ kind: "checking" });
                  void checkForUpdate().then(setState);
                }}
              >
                {t("updCheck")}
              </Button>
            )
          }
        />
        <SettingsRow title={t("setUpdatesAutoTitle")} description={t("setUpdatesAutoDesc")} />
      </SettingsSection>
    </div>
  );
}

export function DataSection(props: SettingsDialogProps) {
  const { t, language } = props;
  const [typed, setTyped] = useState("");
  const file = useRef<HTMLInputElement>(null);
  const word = t("resetConfirmWord");

  // The desktop chooser lists configuration files only; a plain page keeps its own chooser.
  const chooseImport = async () => {
    if (!isDesktopShell()) return file.current?.click();
    try {
      const picked = await dialog.open({ multiple: false, title: t("configImportTitle"), filters: [configFileFilter(t)] });
      if (typeof picked === "string" && picked) props.onImportConfig(picked);
    } catch (error) {
      console.error("Sélection du fichier impossible :", error);
    }
  };

  const reset = () => {
    // Everything the page stores, every subsystem's included; the page then starts as new.
    void setAutostart(false).catch(() => undefined);
    try {
      localStorage.clear();
    } catch (error) {
      console.error("Réinitialisation impossible :", error);
    }
    window.location.reload();
  };

  return (
    <div className="flex flex-col gap-5">
      <SettingsSection title={t("setBackupGroup")}>
        <SettingsRow
          title={t("settingsExportTitle")}
          description={`${t("backupDesc")} ${t("exportDesc")}`}
          control={
            <>
              <input
                ref={file}
                type="file"
                accept=".vantryconfig,.json"
                className="hidden"
                data-testid="config-import"
                onChange={(e) => {
                  const chosen = e.target.files?.[0];
                  e.target.value = "";
                  if (chosen) props.onImportConfig(chosen);
                }}
              />
              <Button {...small} onClick={() => void chooseImport()}>
                <Upload size={13} aria-hidden="true" />
                {t("import")}
              </Button>
              <Button {...small} onClick={props.onExportConfig}>
                <Download size={13} aria-hidden="true" />
                {t("export")}
              </Button>
            </>
          }
        />
        <SettingsRow
          title={t("settingsDefaultsTitle")}
          description={t("settingsDefaultsDesc")}
          control={
            <Button {...small} onClick={props.onResetDefaults}>
              {t("settingsRestore")}
            </Button>
          }
        />
        <SettingsRow title={t("settingsDataRowTitle")} description={t("settingsDataRowDesc")} control={<OpenSite url={siteUrl("data", language)} t={t} />} />
      </SettingsSection>
      <SettingsSection title={t("dangerZone")} tone="danger">
        <SettingsRow title={t("resetApp")} description={`${t("resetWarning")} ${t("resetWarning2")}`}>
          <p className="mt-2 text-xs text-muted-foreground">
            {t("typeToConfirm")} <code className="rounded bg-secondary px-1 font-mono text-foreground">{word}</code> {t("toConfirm")}
          </p>
          <div className="mt-2 flex items-center gap-2">
            <TextInput
              value={typed}
              placeholder={word}
              aria-label={word}
              onChange={(e) => setTyped(e.target.value)}
              className="h-8 max-w-[240px] font-mono"
            />
            <Button size="sm" variant="destructive" disabled={!resetWordMatches(typed, language)} onClick={reset}>
              {t("resetApp")}
            </Button>
          </div>
        </SettingsRow>
      </SettingsSection>
    </div>
  );
}

const QUICK_START_CARDS = [
  { mode: "ranger" as const, title: "helpRangerTitle", steps: ["helpRanger1", "helpRanger2", "helpRanger3"], button: "helpOpenRanger", dot: "bg-mode-sort" },
  { mode: "structurer" as const, title: "helpCreateTitle", steps: ["helpCreate1", "helpCreate2", "helpCreate3"], button: "helpOpenCreate", dot: "bg-mode-create" },
];

export function HelpSection(props: SettingsDialogProps) {
  const { t, language } = props;
  return (
    <div className="flex flex-col gap-5">
      <div className="flex flex-col gap-2">
        <h3 className="text-[13px] font-semibold text-foreground">{t("helpQuickStart")}</h3>
        <div className="grid gap-3 sm:grid-cols-2">
          {QUICK_START_CARDS.map((card) => (
            <div key={card.mode} className="flex flex-col gap-2 rounded-xl border border-border p-3">
              <div className="flex items-center gap-2">
                <span className={mergeClassNames("h-2 w-2 rounded-full", card.dot)} aria-hidden="true" />
                <span className="text-[13px] font-semibold text-foreground">{t(card.title)}</span>
              </div>
              <ol className="flex flex-col gap-1.5">
                {card.steps.map((step, i) => (
                  <li key={step} className="flex items-start gap-2 text-xs text-muted-foreground">
                    <span className="flex h-4 w-4 shrink-0 items-center justify-center rounded-full bg-secondary text-2xs font-semibold text-foreground">{i + 1}</span>
                    {t(step)}
                  </li>
                ))}
              </ol>
              <button type="button" onClick={() => props.onOpenMode(card.mode)} className="mt-auto flex items-center gap-1 self-start text-xs font-medium text-primary hover:underline">
                {t(card.button)}
                <ArrowRight size={13} aria-hidden="true" />
              </button>
            </div>
          ))}
        </div>
      </div>
      <SettingsSection title={t("setGoFurther")}>
        <SettingsRow title={t("setTourTitle")} description={t("setTourDesc")} control={<Button {...small} onClick={props.onReplayTour}>{t("setStart")}</Button>} />
        <SettingsRow title={t("setWelcomeTitle")} description={t("setWelcomeDesc")} control={<Button {...small} onClick={props.onReplayWelcome}>{t("setStart")}</Button>} />
        <SettingsRow title={t("setFaqTitle")} description={t("setFaqDesc")} control={<OpenSite url={`${siteUrl("home", language)}#faq`} t={t} />} />
      </SettingsSection>
    </div>
  );
}

export const COPIED_MS = 2000;

export function ContactSection({ t, language, copied, setCopied }: { t: TranslateFn; language: Language; copied: string | null; setCopied: (id: string | null) => void }) {
  const timers = useTimers();
  const cancelCopied = useRef(() => {});
  const [stats] = useState(loadReadingStats);
  const lines = technicalLines(language, navigator.userAgent, navigator.platform, stats);

  const copy = async (id: string, text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    cancelCopied.current();
    setCopied(id);
    cancelCopied.current = timers.after(COPIED_MS, () => setCopied(null));
  };

  const copyButton = (id: string, text: string) => (
    <Button {...small} onClick={() => void copy(id, text)} data-copy={id}>
      {copied === id ? <Check size={13} className="text-success" aria-hidden="true" /> : <Copy size={13} aria-hidden="true" />}
      {t(copied === id ? "helpCopied" : "helpCopy")}
    </Button>
  );

  return (
    <div className="flex flex-col gap-5">
      <SettingsSection title={t("setContactGroup")}>
        <SettingsRow title={CONTACT_EMAIL} description={t("helpContactDesc")} control={copyButton("email", CONTACT_EMAIL)} />
        <SettingsRow
          title={t("helpTechTitle")}
          description={
            <>
              {t("helpTechDesc")}
              <span className="mt-1 block truncate font-mono text-2xs">{lines.join(" · ")}</span>
            </>
          }
          control={copyButton("tech", lines.join("\n"))}
        />
      </SettingsSection>
      <SettingsSection title={t("setLegalGroup")}>
        <div className="flex flex-wrap gap-4 px-4 py-2.5">
          {(["mentions", "privacy"] as const).map((page) => (
            <button key={page} type="button" onClick={() => void openUrl(siteUrl(page, language))} className="flex items-center gap-1 text-xs font-medium text-primary hover:underline">
              {t(page === "mentions" ? "legalMentions" : "legalPrivacy")}
              <ExternalLink size={12} aria-hidden="true" />
            </button>
          ))}
        </div>
      </SettingsSection>
    </div>
  );
}
