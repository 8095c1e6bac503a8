import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { translate, type Language } from "../../appShell/i18n";
import { SettingsDialog, type SettingsDialogProps } from "./SettingsDialog";
import { COPIED_MS } from "./SettingsSections";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);

function renderDialog(overrides: Partial<SettingsDialogProps> = {}) {
  const props: SettingsDialogProps = {
    section: "general",
    onSectionChange: vi.fn(),
    onClose: vi.fn(),
    settings: { showDeleteConfirmation: true, showWelcomeOnStartup: true },
    theme: "auto",
    language: "en",
    t,
    onUpdateSettings: vi.fn(() => true),
    onChangeTheme: vi.fn(),
    onChangeLanguage: vi.fn(),
    onExportConfig: vi.fn(),
    onImportConfig: vi.fn(),
    onResetDefaults: vi.fn(),
    onShowToast: vi.fn(),
    onOpenMode: vi.fn(),
    onReplayTour: vi.fn(),
    onReplayWelcome: vi.fn(),
    ...overrides,
  };
  const view = render(<SettingsDialog {...props} />);
  return { props, view, rerender: (p: Partial<SettingsDialogProps>) => view.rerender(<SettingsDialog {...props} {...p} />) };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("settings dialog", () => {
  it("marks the shown section, asks the root to change it, and closes by Escape and backdrop", () => {
    const { props, rerender } = renderDialog({ section: "data" });
    const current = () => screen.getAllByRole("button").filter((b) => b.getAttribute("aria-current") === "page").map((b) => b.textContent);
    expect(current()).toEqual([t("setNavData")]);
    fireEvent.click(screen.getByRole("button", { name: t("setNavHelp") }));
    expect(props.onSectionChange).toHaveBeenCalledWith("help");
    rerender({ section: "help" });
    expect(current()).toEqual([t("setNavHelp")]);
    rerender({ section: "nonsense" });
    expect(current()).toEqual([t("settingsGeneralTitle")]);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("dialog").parentElement!);
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it("returns the content to the top on a section change", () => {
    const { rerender } = renderDialog({ section: "data" });
    const content = screen.getByTestId("settings-content");
    content.scrollTop = 300;
    rerender({ section: "help" });
    expect(content.scrollTop).toBe(0);
  });

  it("says 'Settings saved' only when the write succeeded", () => {
    const refused = renderDialog({ onUpdateSettings: vi.fn(() => false) });
    fireEvent.click(screen.getByRole("switch", { name: t("settingsConfirmTitle") }));
    expect(refused.props.onUpdateSettings).toHaveBeenCalledWith({ showDeleteConfirmation: false, showWelcomeOnStartup: true });
    expect(refused.props.onShowToast).not.toHaveBeenCalled();
    cleanup();
    const saved = renderDialog();
    fireEvent.click(screen.getByRole("switch", { name: t("settingsConfirmTitle") }));
    expect(saved.props.onShowToast).toHaveBeenCalledWith(t("settingsSaved"));
  });

  it("switches the welcome screen and replays the tour and the welcome questions from help", () => {
    const { props, rerender } = renderDialog();
    fireEvent.click(screen.getByRole("switch", { name: t("settingsWelcomeTitle") }));
    expect(props.onUpdateSettings).toHaveBeenLastCalledWith({ showDeleteConfirmation: true, showWelcomeOnStartup: false });
    rerender({ section: "help" });
    const rows = screen.getAllByRole("button", { name: t("setStart") });
    expect(rows).toHaveLength(2);
    fireEvent.click(rows[0]);
    expect(props.onReplayTour).toHaveBeenCalledTimes(1);
    fireEvent.click(rows[1]);
    expect(props.onReplayWelcome).toHaveBeenCalledTimes(1);
  });

  it("toasts the language change in the new language", () => {
    const { props } = renderDialog();
    fireEvent.change(screen.getByLabelText(t("languageInterface")), { target: { value: "fr" satisfies Language } });
    expect(props.onChangeLanguage).toHaveBeenCalledWith("fr");
    expect(props.onShowToast).toHaveBeenCalledWith(translate("fr", "settingsSaved"));
  });

  it("switching confirmations off then on empties the silenced list", () => {
    localStorage.setItem("vantry_confirm_skip", JSON.stringify(["create-run"]));
    const { props, rerender } = renderDialog();
    fireEvent.click(screen.getByRole("switch", { name: t("settingsConfirmTitle") }));
    expect(localStorage.getItem("vantry_confirm_skip")).toBe(JSON.stringify(["create-run"]));
    rerender({ settings: { showDeleteConfirmation: false, showWelcomeOnStartup: true } });
    fireEvent.click(screen.getByRole("switch", { name: t("settingsConfirmTitle") }));
    expect(localStorage.getItem("vantry_confirm_skip")).toBe("[]");
    expect(props.onUpdateSettings).toHaveBeenLastCalledWith({ showDeleteConfirmation: true, showWelcomeOnStartup: true });
  });

  it("outside the desktop shell: no log-on row, no local AI, updates only in the installed application", () => {
    const { rerender } = renderDialog();
    expect(screen.queryByText(t("asStartupTitle"))).toBeNull();
    rerender({ section: "ai" });
    expect(screen.getByText(t("settingsContentRowTitle"))).toBeTruthy();
    expect(screen.queryByText(t("setAiInstallGroup"))).toBeNull();
    expect(screen.queryByText(t("settingsLocalAiRowTitle"))).toBeNull();
    rerender({ section: "updates" });
    expect(screen.getByText(t("setUpdatesDevOnly"))).toBeTruthy();
    expect(screen.queryByRole("button", { name: t("updCheck") })).toBeNull();
  });

  it("shows Copied for 2 s on the button used last", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    renderDialog({ section: "contact" });
    const [email, tech] = screen.getAllByRole("button", { name: t("helpCopy") });
    await act(async () => void fireEvent.click(email));
    expect(email.textContent).toBe(t("helpCopied"));
    await act(async () => void fireEvent.click(tech));
    expect(email.textContent).toBe(t("helpCopy"));
    expect(tech.textContent).toBe(t("helpCopied"));
    await act(async () => void vi.advanceTimersByTime(COPIED_MS));
    expect(tech.textContent).toBe(t("helpCopy"));
    expect(writeText).toHaveBeenLastCalledWith(expect.stringContaining("Vantry v1.0.6\n"));
  });
});
