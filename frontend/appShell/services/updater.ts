// The updater: check against the configured manifest, download with progress events,
// install (the native side checks the package's signature first).
import { invoke, listen } from "../ipc";
import { inShell } from "./outside";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: Record<string, never> };

interface RawUpdate {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

let nextDownload = 0;

export class Update {
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;
  private readonly rid: number;

  constructor(raw: RawUpdate) {
    this.rid = raw.rid;
    this.currentVersion = raw.currentVersion;
    this.version = raw.version;
    this.date = raw.date;
    this.body = raw.body;
    this.rawJson = raw.rawJson;
  }

  download(onEvent?: (e: DownloadEvent) => void): Promise<void> {
    return this.withEvents("plugin:updater|download", onEvent);
  }

  install(): Promise<void> {
    return invoke<void>("plugin:updater|install", { rid: this.rid });
  }

  downloadAndInstall(onEvent?: (e: DownloadEvent) => void): Promise<void> {
    return this.withEvents("plugin:updater|download_and_install", onEvent);
  }

  private async withEvents(cmd: string, onEvent?: (e: DownloadEvent) => void): Promise<void> {
    const event = `updater-download-${this.rid}-${++nextDownload}`;
    const stop = onEvent ? await listen<DownloadEvent>(event, (e) => onEvent(e.payload)) : null;
    try {
      await invoke<void>(cmd, { rid: this.rid, event: onEvent ? event : null });
    } finally {
      stop?.();
    }
  }
}

/** The offered newer version, or null (also outside the desktop shell). */
export function check(options: { timeout?: number } = {}): Promise<Update | null> {
  return inShell("updater", null, async () => {
    const raw = await invoke<RawUpdate | null>("plugin:updater|check", { timeout: options.timeout ?? null });
    return raw ? new Update(raw) : null;
  });
}
