import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { translate } from "../../appShell/i18n";
import { setRangerBusyHandle } from "../shared/busy";
import { UpdatesSection } from "./SettingsSections";

const updates = vi.hoisted(() => ({ check: vi.fn(), install: vi.fn() }));
vi.mock("../window/updates", async (real) => ({
  ...(await real<object>()),
  checkForUpdate: updates.check,
  installUpdate: updates.install,
}));

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
afterEach(() => {
  cleanup();
  setRangerBusyHandle(null);
});

describe("update from the settings", () => {
  it("installs nothing while the Tidy page moves or undoes, and installs once it is idle", async () => {
    updates.check.mockResolvedValue({ kind: "available", version: "2.0.0", notes: "", update: {} });
    updates.install.mockResolvedValue(true);
    render(<UpdatesSection t={t} desktop />);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("updCheck") })));
    expect(screen.getByText(t("updAvailable", { version: "2.0.0" }))).toBeTruthy();

    setRangerBusyHandle({ busy: true, cancellable: false, cancel: vi.fn(), moving: true, undoing: false, stopAndRestore: vi.fn() });
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("updInstall") })));
    expect(screen.getByText(t("updBusy"))).toBeTruthy();
    expect(updates.install).not.toHaveBeenCalled();

    setRangerBusyHandle(null);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("updInstall") })));
    expect(updates.install).toHaveBeenCalledTimes(1);
  });

  it("a failed install says so", async () => {
    updates.check.mockResolvedValue({ kind: "available", version: "2.0.0", notes: "", update: {} });
    updates.install.mockResolvedValue(false);
    render(<UpdatesSection t={t} desktop />);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("updCheck") })));
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: t("updInstall") })));
    expect(screen.getByText(t("updFailed"))).toBeTruthy();
  });
});
