// The settings dialog's Vantry AI section: the local AI's installation (desktop shell only), the
// reading switch, the reading speed, the remembered documents and the remembered choices.
import { useCallback, useEffect, useRef, useState } from "react";
import { Button, type Language, type TranslateFn } from "../../appShell";
import type { LocalAiStatus } from "../../appShell/commands";
import { SettingsRow, SettingsSection } from "../kit/layout";
import { Switch } from "../kit/Switch";
import { formatGiB } from "../ai/installText";
import { getLocalAIStatus, isLocalAIReady, LOCAL_AI_CHANGED_EVENT, LOCAL_AI_INSTALL_EVENT, uninstallLocalAI } from "../ai/localAI";
import {
  clearContentCache,
  countContentCache,
  isContentReadingEnabled,
  loadReadingStats,
  setContentReading,
} from "../ai/readingStore";
import { forgetLearnedFolders, loadLearnedFolders } from "../tidy-engine/learned";
import { readingSpeedText } from "./settingsText";

interface AiSectionProps {
  t: TranslateFn;
  language: Language;
  desktop: boolean;
  onShowToast: (message: string) => void;
}

const small = { size: "sm" as const, variant: "outline" as const };

/** The row's description: what is installed, then what the local AI is. */
export function localAIDescription(status: LocalAiStatus | null, language: Language, t: TranslateFn): string {
  const state = isLocalAIReady(status)
    ? t("settingsLocalAiInstalled", { model: status!.modelName, size: formatGiB(status!.diskBytes, language) })
    : t("settingsLocalAiNot");
  return `${state.replace(/\.$/, "")}. ${t("settingsLocalAiRowDesc")}`;
}

function LocalAIRow({ t, language, onShowToast }: Omit<AiSectionProps, "desktop">) {
  const [status, setStatus] = useState<LocalAiStatus | null>(null);
  const [removing, setRemoving] = useState(false);

  // Only the newest read counts: an earlier one may answer after it.
  const reads = useRef(0);
  const readStatus = useCallback(() => {
    const generation = ++reads.current;
    const settle = (read: LocalAiStatus | null) => generation === reads.current && setStatus(read);
    getLocalAIStatus().then(settle, () => settle(null));
  }, []);

  useEffect(() => {
    readStatus();
    window.addEventListener(LOCAL_AI_CHANGED_EVENT, readStatus);
    return () => {
      reads.current++;
      window.removeEventListener(LOCAL_AI_CHANGED_EVENT, readStatus);
    };
  }, [readStatus]);

  const uninstall = async () => {
    setRemoving(true);
    try {
      await uninstallLocalAI();
      onShowToast(t("settingsLocalAiRemoved"));
    } catch {
      // The row reads the status again and says what is true.
    } finally {
      setRemoving(false);
      readStatus();
    }
  };

  // Nothing to install where no engine can run: the row says so and can look again.
  const noEngine = !isLocalAIReady(status) && status?.engineAvailable === false;
  return (
    <SettingsRow
      title={t("settingsLocalAiRowTitle")}
      description={noEngine ? `${t("localAiErrUnsupported")} ${t("localAiNoEngineHow")}` : localAIDescription(status, language, t)}
      control={
        noEngine ? (
          <Button {...small} onClick={readStatus}>
            {t("localAiRetry")}
          </Button>
        ) : isLocalAIReady(status) ? (
          <Button {...small} disabled={removing} onClick={() => void uninstall()}>
            {t("settingsLocalAiRemove")}
          </Button>
        ) : (
          <Button {...small} onClick={() => window.dispatchEvent(new Event(LOCAL_AI_INSTALL_EVENT))}>
            {t("settingsLocalAiInstall")}
          </Button>
        )
      }
    />
  );
}

/** A row counting what a store holds, with a button that empties it (disabled when empty). */
function EmptyingRow(props: { title: string; description: string; button: string; count: number; onEmpty: () => void }) {
  return (
    <SettingsRow
      title={props.title}
      description={props.description}
      control={
        <Button {...small} disabled={props.count === 0} onClick={props.onEmpty}>
          {props.button}
        </Button>
      }
    />
  );
}

export function AiSection({ t, language, desktop, onShowToast }: AiSectionProps) {
  const [reading, setReading] = useState(isContentReadingEnabled);
  const [stats] = useState(loadReadingStats);
  const [cached, setCached] = useState(countContentCache);
  const [learned, setLearned] = useState(() => loadLearnedFolders().length);

  return (
    <div className="flex flex-col gap-5">
      {desktop ? (
        <SettingsSection title={t("setAiInstallGroup")}>
          <LocalAIRow t={t} language={language} onShowToast={onShowToast} />
        </SettingsSection>
      ) : null}
      <SettingsSection title={t("setAiReadingGroup")}>
        <SettingsRow
          title={t("settingsContentRowTitle")}
          description={`${t("settingsContentToggle")}. ${t("settingsContentDesc")}`}
          control={
            <Switch
              label={t("settingsContentRowTitle")}
              checked={reading}
              onChange={(on) => {
                setReading(on);
                if (setContentReading(on ? "on" : "off")) onShowToast(t("settingsSaved"));
              }}
            />
          }
        />
        <SettingsRow title={t("setAiSpeedTitle")} description={readingSpeedText(stats, language)} />
        <EmptyingRow
          title={t("settingsCacheTitle")}
          description={t("settingsContentCache", { n: cached })}
          button={t("settingsContentClear")}
          count={cached}
          onEmpty={() => {
            clearContentCache();
            setCached(0);
            onShowToast(t("settingsContentCleared"));
          }}
        />
        <EmptyingRow
          title={t("setLearnedTitle")}
          description={t("setLearnedText", { n: learned })}
          button={t("setLearnedForget")}
          count={learned}
          onEmpty={() => {
            forgetLearnedFolders();
            setLearned(0);
            onShowToast(t("setLearnedCleared"));
          }}
        />
      </SettingsSection>
    </div>
  );
}
