import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { translate, type Language } from "../../appShell/i18n";
import { AiSection } from "./SettingsAi";
import { readingSpeedText } from "./settingsText";

const native = vi.hoisted(() => ({ status: vi.fn(), uninstall: vi.fn() }));
vi.mock("../../appShell/ipc", async (real) => ({ ...(await real<object>()), isDesktopShell: () => true }));
vi.mock("../../appShell/commands", async (real) => {
  const actual = await real<{ commands: object }>();
  return { ...actual, commands: { ...actual.commands, local_ai_status: native.status, local_ai_uninstall: native.uninstall } };
});

const GiB = 1073741824;
const READY = { engineReady: true, modelReady: true, modelName: "Qwen 3B", diskBytes: 2.46 * GiB };
const ABSENT = { engineReady: true, modelReady: false, modelName: "", diskBytes: 0 };

function renderSection(language: Language = "en", desktop = true) {
  const t = (key: string, params?: Record<string, string | number>) => translate(language, key, params);
  const onShowToast = vi.fn();
  render(<AiSection t={t} language={language} desktop={desktop} onShowToast={onShowToast} />);
  return { t, onShowToast };
}

const settle = () => act(async () => undefined);

beforeEach(() => {
  localStorage.clear();
  native.status.mockReset().mockResolvedValue(ABSENT);
  native.uninstall.mockReset().mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("reading switch", () => {
  it.each([
    ["nothing stored", null, true, "off"],
    ["stored on", "on", true, "off"],
    ["stored off", "off", false, "on"],
    ["unreadable value", "maybe", true, "off"],
  ])("%s: reads the choice and stores the change", (_name, stored, on, next) => {
    if (stored !== null) localStorage.setItem("vantry_ai_content_reading", stored);
    const { t, onShowToast } = renderSection();
    const control = screen.getByRole("switch", { name: t("settingsContentRowTitle") });
    expect(control.getAttribute("aria-checked")).toBe(String(on));
    fireEvent.click(control);
    expect(localStorage.getItem("vantry_ai_content_reading")).toBe(next);
    expect(control.getAttribute("aria-checked")).toBe(String(!on));
    expect(onShowToast).toHaveBeenCalledWith(t("settingsSaved"));
  });

  it("a refused write keeps the switch as chosen without saying it was saved", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { t, onShowToast } = renderSection();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const control = screen.getByRole("switch", { name: t("settingsContentRowTitle") });
    fireEvent.click(control);
    expect(control.getAttribute("aria-checked")).toBe("false");
    expect(onShowToast).not.toHaveBeenCalled();
  });
});

describe("stores the section empties", () => {
  const cache = JSON.stringify({ v: 7, e: { a: { d: "Factures", f: "a.pdf", ts: 1 }, b: { d: "", f: "b.pdf", ts: 2 }, c: { d: "Impôts", f: "c.pdf", ts: 3 } } });
  const learned = JSON.stringify([{ key: "EDF", folder: "Logement/EDF", at: 1 }, { key: "Impots", folder: "Impôts", at: 2 }]);
  it.each([
    ["remembered documents", "vantry_content_cache", cache, "settingsContentCache", 3, "settingsContentClear", "settingsContentCleared", null],
    ["remembered choices", "vantry_ranger_learned", learned, "setLearnedText", 2, "setLearnedForget", "setLearnedCleared", "[]"],
  ])("%s: counted from the store, emptied by the button", (_name, key, stored, text, n, button, toast, after) => {
    localStorage.setItem(key, stored);
    const { t, onShowToast } = renderSection();
    expect(screen.getByText(t(text, { n }))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: t(button) }));
    expect(localStorage.getItem(key)).toBe(after);
    expect(onShowToast).toHaveBeenCalledWith(t(toast));
    expect(screen.getByText(t(text, { n: 0 }))).toBeTruthy();
    expect((screen.getByRole("button", { name: t(button) }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ["no statistics", null],
    ["statistics without a model read", { byAI: 0, byRules: 5, aiSeconds: 0, gpu: null, cpu: "x" }],
    ["statistics of a model read", { at: "", documents: 10, byAI: 8, byRules: 2, aiSeconds: 42.4, gpu: "Radeon", cpu: "Ryzen" }],
  ])("the speed row shows the last reading's figures: %s", (_name, stats) => {
    if (stats) localStorage.setItem("vantry_ai_reading_stats", JSON.stringify(stats));
    renderSection("fr");
    const expected = readingSpeedText(stats, "fr");
    // The finder folds the French no-break spaces as it folds the page's.
    expect(screen.getByText(expected.replace(/\s+/g, " "))).toBeTruthy();
  });
});

describe("local AI row", () => {
  it.each<[string, () => void, Language, string, string]>([
    ["installed", () => native.status.mockResolvedValue(READY), "fr", "Installée (Qwen 3B) · 2,5 Go sur le disque. ", "settingsLocalAiRemove"],
    ["installed, in English", () => native.status.mockResolvedValue(READY), "en", "Installed (Qwen 3B) · 2.5 GB on disk. ", "settingsLocalAiRemove"],
    ["model missing", () => native.status.mockResolvedValue(ABSENT), "en", "Not installed. ", "settingsLocalAiInstall"],
    ["status unreadable", () => native.status.mockRejectedValue("io_error"), "en", "Not installed. ", "settingsLocalAiInstall"],
  ])("%s", async (_name, arrange, language, start, button) => {
    arrange();
    const { t } = renderSection(language);
    await settle();
    expect(screen.getByText(start + t("settingsLocalAiRowDesc"))).toBeTruthy();
    expect(screen.getByRole("button", { name: t(button) })).toBeTruthy();
  });

  it("offers no install where no engine can run: it says why and can look again", async () => {
    native.status.mockResolvedValue({ ...ABSENT, engineReady: false, engineAvailable: false });
    const { t } = renderSection("fr");
    await settle();
    expect(screen.queryByRole("button", { name: t("settingsLocalAiInstall") })).toBeNull();
    expect(document.body.textContent).toContain(`${t("localAiErrUnsupported")} ${t("localAiNoEngineHow")}`);
    native.status.mockResolvedValue({ ...ABSENT, engineAvailable: true });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: t("localAiRetry") })));
    expect(screen.getByRole("button", { name: t("settingsLocalAiInstall") })).toBeTruthy();
  });

  it("is not shown outside the desktop shell", async () => {
    const { t } = renderSection("en", false);
    await settle();
    expect(screen.queryByText(t("settingsLocalAiRowTitle"))).toBeNull();
    expect(native.status).not.toHaveBeenCalled();
  });

  it("install raises the install dialog's event, and a change of the AI is read again", async () => {
    const { t } = renderSection();
    await settle();
    const raised = vi.fn();
    window.addEventListener("vantry:local-ai-install", raised);
    fireEvent.click(screen.getByRole("button", { name: t("settingsLocalAiInstall") }));
    window.removeEventListener("vantry:local-ai-install", raised);
    expect(raised).toHaveBeenCalledTimes(1);
    expect((raised.mock.calls[0][0] as Event & { detail?: unknown }).detail ?? null).toBeNull();

    native.status.mockResolvedValue(READY);
    await act(async () => void window.dispatchEvent(new Event("vantry:local-ai-changed")));
    expect(screen.getByRole("button", { name: t("settingsLocalAiRemove") })).toBeTruthy();
  });

  it.each([
    ["succeeds", true],
    ["fails", false],
  ])("uninstall %s: the row says what is true afterwards", async (_name, ok) => {
    native.status.mockResolvedValue(READY);
    const { t, onShowToast } = renderSection();
    await settle();
    let finish!: (v: unknown) => void;
    native.uninstall.mockImplementation(() => new Promise((res, rej) => (finish = ok ? res : () => rej("io_error"))));
    fireEvent.click(screen.getByRole("button", { name: t("settingsLocalAiRemove") }));
    expect((screen.getByRole("button", { name: t("settingsLocalAiRemove") }) as HTMLButtonElement).disabled).toBe(true);
    if (ok) native.status.mockResolvedValue(ABSENT);
    await act(async () => finish(null));
    expect(onShowToast.mock.calls).toEqual(ok ? [[t("settingsLocalAiRemoved")]] : []);
    expect(screen.getByRole("button", { name: t(ok ? "settingsLocalAiInstall" : "settingsLocalAiRemove") })).toBeTruthy();
    expect((screen.getByRole("button", { name: t(ok ? "settingsLocalAiInstall" : "settingsLocalAiRemove") }) as HTMLButtonElement).disabled).toBe(false);
  });
});
