// The local AI install dialog: opened by "vantry:local-ai-install", it first checks that an
// engine can run here (no download is offered when none can), installs the default profile,
// shows the downloader's progress with the time left, can shrink to a pill while it runs, and
// explains failures. Mounted once by the main window's root.
import { useCallback, useEffect, useRef, useState } from "react";
import { Loader2, Sparkles } from "lucide-react";
import { Button } from "../../appShell/Button";
import { useLocale } from "../../appShell/i18n";
import type { LocalAiProgress, LocalAiStatus } from "../../appShell/commands";
import { Modal } from "../kit/Modal";
import { useTimers } from "../kit/useTimers";
import { LocalAIError, toLocalAIError } from "./errors";
import {
  cancelLocalAI,
  getLocalAIStatus,
  installLocalAI,
  isLocalAIInstallPending,
  LOCAL_AI_FAILED_EVENT,
  LOCAL_AI_INSTALL_EVENT,
  pendingInstallPurpose,
  settleLocalAIInstall,
  startLocalAI,
} from "./localAI";
import { setContentReading } from "./readingStore";
import { errorParagraphs, estimateSecondsLeft, etaText, formatGiB, offeredBytes, type ProgressSample } from "./installText";

type Phase = "checking" | "choose" | "noEngine" | "running" | "done" | "error";

const PROFILE = "precise";
const AUTO_CLOSE_MS = 500;
const FIRST_PROGRESS: LocalAiProgress = { stage: "engine", percent: 0, downloaded: 0, total: 0 };
const TITLE: Record<Phase, string> = {
  checking: "localAiChooseTitle",
  choose: "localAiChooseTitle",
  noEngine: "localAiNoEngineTitle",
  running: "localAiInstallTitle",
  done: "localAiInstallTitle",
  error: "localAiFailedTitle",
};
const STAGE_LABEL: Record<string, string> = {
  engine: "localAiStageEngine",
  model: "localAiStageModel",
  verify: "localAiStageVerify",
  start: "localAiStageStart",
};

function finite(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function percentOf(progress: LocalAiProgress): number {
  return Math.min(100, Math.max(0, Math.round(finite(progress.percent))));
}

export function LocalAIInstallDialog() {
  const { language, t } = useLocale();
  const [open, setOpen] = useState(false);
  const [phase, setPhase] = useState<Phase>("choose");
  const [progress, setProgress] = useState<LocalAiProgress>(FIRST_PROGRESS);
  const [status, setStatus] = useState<LocalAiStatus | null>(null);
  const [error, setError] = useState<LocalAIError | null>(null);
  const [background, setBackground] = useState(false);
  // The error is the installed engine's refusal to start, not a failed install: nothing to retry here.
  const [startFailure, setStartFailure] = useState(false);
  const [eta, setEta] = useState<number | null>(null);
  // The model is wanted to read documents: without an engine, reading can be turned off and the task go on.
  const [forReading, setForReading] = useState(false);
  const running = useRef(false);
  const backgroundRef = useRef(false);
  const samples = useRef<ProgressSample[]>([]);
  const stageOfSamples = useRef<string>("");
  const errorRef = useRef<LocalAIError | null>(null);
  const timers = useTimers();
  // Cancels the close due after a finished install, if one is waiting.
  const cancelClose = useRef(() => {});

  const setBg = (value: boolean) => {
    backgroundRef.current = value;
    setBackground(value);
  };
  const keepError = (value: LocalAIError | null) => {
    errorRef.current = value;
    setError(value);
  };

  // Only the newest status read counts: an earlier one may answer after it.
  const statusReads = useRef(0);
  const readStatus = useCallback(() => {
    const generation = ++statusReads.current;
    getLocalAIStatus().then(
      (read) => {
        if (generation === statusReads.current) setStatus(read);
      },
      () => undefined,
    );
  }, []);

  // Whether an engine can run here decides what is offered; an unread status offers the install,
  // whose own failure then explains.
  const check = useCallback(() => {
    const generation = ++statusReads.current;
    setPhase("checking");
    getLocalAIStatus().then(
      (read) => {
        if (generation !== statusReads.current) return;
        setStatus(read);
        setPhase(read.engineAvailable === false ? "noEngine" : "choose");
      },
      () => {
        if (generation === statusReads.current) setPhase("choose");
      },
    );
  }, []);

  const openFromEvent = useCallback(() => {
    setStartFailure(false);
    setForReading(pendingInstallPurpose() === "reading");
    if (running.current) {
      setBg(false);
      setOpen(true);
      return;
    }
    cancelClose.current();
    keepError(null);
    setBg(false);
    setOpen(true);
    check();
  }, [check]);

  const showStartFailure = useCallback(
    (event: Event) => {
      const failure = (event as CustomEvent<unknown>).detail;
      if (running.current || !(failure instanceof LocalAIError)) return;
      cancelClose.current();
      keepError(failure);
      setStartFailure(true);
      setPhase("error");
      setBg(false);
      setOpen(true);
      readStatus();
    },
    [readStatus],
  );

  useEffect(() => {
    window.addEventListener(LOCAL_AI_FAILED_EVENT, showStartFailure);
    return () => window.removeEventListener(LOCAL_AI_FAILED_EVENT, showStartFailure);
  }, [showStartFailure]);

  useEffect(() => {
    window.addEventListener(LOCAL_AI_INSTALL_EVENT, openFromEvent);
    if (isLocalAIInstallPending()) openFromEvent();
    return () => {
      window.removeEventListener(LOCAL_AI_INSTALL_EVENT, openFromEvent);
    };
  }, [openFromEvent]);

  const onProgress = useCallback((payload: LocalAiProgress) => {
    if (!payload || typeof payload !== "object") return;
    setProgress(payload);
    if (payload.stage === "engine" || payload.stage === "model") {
      // Bytes of another stage say nothing of this one's speed.
      if (stageOfSamples.current !== payload.stage) samples.current = [];
      stageOfSamples.current = payload.stage;
      const next = estimateSecondsLeft(samples.current, Date.now(), finite(payload.downloaded), finite(payload.total));
      samples.current = next.samples;
      setEta(next.seconds);
    } else {
      samples.current = [];
      stageOfSamples.current = "";
      setEta(null);
    }
  }, []);

  const install = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setPhase("running");
    keepError(null);
    setProgress(FIRST_PROGRESS);
    samples.current = [];
    stageOfSamples.current = "";
    setEta(null);
    try {
      await installLocalAI(PROFILE, onProgress);
      setPhase("done");
      settleLocalAIInstall();
      if (backgroundRef.current) setBg(false);
      else cancelClose.current = timers.after(AUTO_CLOSE_MS, () => setOpen(false));
    } catch (e) {
      const failure = toLocalAIError(e);
      if (failure.code === "cancelled") {
        settleLocalAIInstall(failure);
        setBg(false);
        setOpen(false);
      } else {
        keepError(failure);
        setBg(false);
        // The engine went away since the check: say so as the check would have.
        if (failure.code === "unsupported") setPhase("noEngine");
        else {
          setPhase("error");
          readStatus();
        }
      }
    } finally {
      running.current = false;
    }
  }, [onProgress, readStatus]);

  const cancel = useCallback(() => {
    if (running.current) {
      void cancelLocalAI();
      return;
    }
    settleLocalAIInstall(errorRef.current ?? new LocalAIError("cancelled"));
    setOpen(false);
  }, []);

  /** Reading goes off and the task that asked goes on without the model. */
  const continueWithoutReading = useCallback(() => {
    setContentReading("off");
    settleLocalAIInstall(new LocalAIError("cancelled"));
    setOpen(false);
  }, []);

  /** After a start the installed engine refused: start it again (the user may have replaced it). */
  const retryStart = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setPhase("checking");
    try {
      await startLocalAI();
      keepError(null);
      setStartFailure(false);
      setPhase("done");
      cancelClose.current = timers.after(AUTO_CLOSE_MS, () => setOpen(false));
    } catch (e) {
      keepError(toLocalAIError(e));
      setPhase("error");
      readStatus();
    } finally {
      running.current = false;
    }
  }, [readStatus]);

  const closeControl = useCallback(() => {
    if (running.current) setBg(true);
    else if (phase === "done") setOpen(false);
    else cancel();
  }, [cancel, phase]);

  if (!open) return null;
  const percent = percentOf(progress);
  const isRunning = phase === "running";

  if (background && isRunning) {
    return (
      <button
        type="button"
        title={t("localAiInstallTitle")}
        onClick={() => setBg(false)}
        className="fixed right-4 bottom-4 z-40 flex items-center gap-2 rounded-full border border-border bg-card px-4 py-2 text-sm font-medium text-foreground shadow-modal"
      >
        <Sparkles size={14} aria-hidden="true" />
        <span>Vantry AI</span>
        <span className="text-muted-foreground">{percent} %</span>
      </button>
    );
  }

  const size = formatGiB(offeredBytes(status), language);
  const downloading = progress.stage === "engine" || progress.stage === "model";
  const showBytes = isRunning && downloading && finite(progress.total) > 0;
  const footer =
    phase === "checking" ? (
      <Button variant="ghost" onClick={cancel}>{t("localAiCancel")}</Button>
    ) : phase === "noEngine" ? (
      <>
        <Button variant="ghost" onClick={cancel}>{t("close")}</Button>
        {forReading ? (
          <Button variant="outline" onClick={continueWithoutReading}>{t("localAiContinueNoReading")}</Button>
        ) : null}
        <Button onClick={check}>{t("localAiRetry")}</Button>
      </>
    ) : phase === "choose" ? (
      <>
        <Button variant="ghost" onClick={cancel}>{t("localAiCancel")}</Button>
        <Button onClick={() => void install()}>{t("localAiInstall", { size })}</Button>
      </>
    ) : phase === "running" ? (
      <>
        <Button variant="ghost" onClick={cancel}>{t("localAiCancel")}</Button>
        <Button variant="outline" onClick={() => setBg(true)}>{t("localAiBackground")}</Button>
      </>
    ) : phase === "done" ? (
      <Button onClick={() => setOpen(false)}>{t("close")}</Button>
    ) : startFailure ? (
      <>
        <Button variant="ghost" onClick={cancel}>{t("close")}</Button>
        <Button onClick={() => void retryStart()}>{t("localAiRetry")}</Button>
      </>
    ) : (
      <>
        <Button variant="ghost" onClick={cancel}>{t("close")}</Button>
        <Button onClick={() => void install()}>{t("localAiRetry")}</Button>
      </>
    );

  return (
    <Modal
      title={t(phase === "error" && startFailure ? "localAiStartFailedTitle" : TITLE[phase])}
      subtitle={phase === "choose" || phase === "running" || phase === "done" ? t("localAiInstallIntro", { size }) : undefined}
      onClose={closeControl}
      footer={footer}
      widthClass="max-w-[460px]"
    >
      {phase === "checking" ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Loader2 size={14} className="animate-spin" aria-hidden="true" />
          {t("localAiChecking")}
        </p>
      ) : null}
      {phase === "noEngine" ? (
        <div data-local-ai-no-engine className="flex flex-col gap-2 text-sm text-foreground">
          <p>{t("localAiErrUnsupported")}</p>
          <p>{t("localAiNoEngineHow")}</p>
          {forReading ? <p className="text-xs text-muted-foreground">{t("localAiNoEngineReadingOff")}</p> : null}
        </div>
      ) : null}
      {phase === "choose" ? <p className="text-sm text-foreground">{t("localAiCanContinue")}</p> : null}
      {phase === "running" || phase === "done" ? (
        <div className="flex flex-col gap-2">
          <div
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
            className="h-2 w-full overflow-hidden rounded-full bg-secondary"
          >
            <div className="h-full rounded-full bg-cta transition-[width]" style={{ width: `${Math.min(100, Math.max(2, percent))}%` }} />
          </div>
          <div className="flex items-center justify-between gap-2 text-xs text-muted-foreground">
            <span className="flex items-center gap-1.5">
              {isRunning ? <Loader2 size={12} className="animate-spin" aria-hidden="true" /> : null}
              {phase === "done" ? t("localAiDone") : t(STAGE_LABEL[progress.stage] ?? "localAiStageEngine")}
            </span>
            <span>
              {showBytes
                ? t("localAiProgress", {
                    done: formatGiB(finite(progress.downloaded), language),
                    total: formatGiB(finite(progress.total), language),
                  })
                : `${percent} %`}
            </span>
          </div>
          {isRunning && downloading && eta !== null ? <p className="text-xs text-muted-foreground">{etaText(eta, t)}</p> : null}
        </div>
      ) : null}
      {phase === "error" && error ? (
        <div className="flex flex-col gap-2 text-sm text-foreground">
          {errorParagraphs(error, status, t).map((line, i) => (
            <p key={i} className={i === 0 ? "" : "text-xs text-muted-foreground"}>{line}</p>
          ))}
        </div>
      ) : null}
    </Modal>
  );
}
