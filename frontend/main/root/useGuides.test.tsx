import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeLanguage } from "../../appShell/i18n";
import type { CreateController } from "../create/useCreateController";
import { setRangerBusyHandle } from "../shared/busy";
import type { AppMode } from "./routes";
import { TOUR_WATCH_MS, useGuides, type GuidesHost } from "./useGuides";

vi.mock("../tidy/files", async (real) => ({ ...(await real<object>()), getKnownDirs: async () => ({ desktop: "/home/u/Desktop", downloads: "", documents: "" }) }));

function fakeCreate(categories: unknown[] = []) {
  return {
    list: { categories, sidebarOrder: [] },
    injectCategories: vi.fn(() => true),
    presetFirstStart: vi.fn(),
  } as unknown as CreateController & { injectCategories: ReturnType<typeof vi.fn>; presetFirstStart: ReturnType<typeof vi.fn> };
}

function setup(appMode: AppMode = "ranger", create = fakeCreate()) {
  const host: GuidesHost = {
    appMode,
    setAppMode: vi.fn(),
    navigateTo: vi.fn(),
    switchMode: vi.fn(),
    loaded: true,
    settings: { showDeleteConfirmation: true, showWelcomeOnStartup: false },
    saveSettings: vi.fn(),
    closeSettings: vi.fn(),
    create,
  };
  const hook = renderHook((h: GuidesHost) => useGuides(h), { initialProps: host });
  return { host, hook, create };
}

function runButton(mode: "ranger-run" | "create-run"): HTMLElement {
  const el = document.createElement("button");
  el.setAttribute("data-spotlight", mode);
  document.body.appendChild(el);
  return el;
}
function modal(): HTMLElement {
  const el = document.createElement("div");
  el.className = "fixed inset-0 z-50";
  document.body.appendChild(el);
  return el;
}
const tick = (ms = TOUR_WATCH_MS) => act(() => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("vantry_onboarding_done", "true");
  changeLanguage("fr");
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
  setRangerBusyHandle(null);
});

describe("tour watch", () => {
  it("never starts a tour without a replay request", async () => {
    runButton("ranger-run");
    const { hook } = setup();
    await tick(60_000);
    expect(hook.result.current.tourMode).toBeNull();
  });

  it("after a replay, starts after two passes with the run button shown and no dialog", async () => {
    localStorage.setItem("vantry_tour_done_ranger", "1");
    const { hook, host } = setup();
    act(() => hook.result.current.replayTour());
    expect(host.closeSettings).toHaveBeenCalled();
    expect(localStorage.getItem("vantry_tour_done_ranger")).toBeNull();
    await tick();
    await tick();
    expect(hook.result.current.tourMode).toBeNull(); // no run button yet
    const button = runButton("ranger-run");
    await tick();
    expect(hook.result.current.tourMode).toBeNull();
    await tick();
    expect(hook.result.current.tourMode).toBe("ranger");
    button.remove();
  });

  it("an open dialog or a busy Tidy page sets the count back", async () => {
    runButton("ranger-run");
    const { hook } = setup();
    act(() => hook.result.current.replayTour());
    await tick();
    const dialog = modal();
    await tick();
    dialog.remove();
    await tick();
    setRangerBusyHandle({ busy: true, cancellable: false, cancel: () => undefined, moving: false, undoing: false, stopAndRestore: () => undefined });
    await tick();
    setRangerBusyHandle(null);
    await tick();
    expect(hook.result.current.tourMode).toBeNull();
    await tick();
    expect(hook.result.current.tourMode).toBe("ranger");
  });

  it("closing marks the mode done; the other mode's tour runs once on switching", async () => {
    runButton("ranger-run");
    runButton("create-run");
    const { hook, host } = setup("ranger");
    act(() => hook.result.current.replayTour());
    await tick();
    await tick();
    act(() => hook.result.current.closeTour());
    expect(localStorage.getItem("vantry_tour_done_ranger")).toBe("1");
    await tick(5000);
    expect(hook.result.current.tourMode).toBeNull();
    hook.rerender({ ...host, appMode: "structurer" });
    await tick();
    await tick();
    expect(hook.result.current.tourMode).toBe("create");
    act(() => hook.result.current.closeTour());
    hook.rerender({ ...host, appMode: "ranger" });
    await tick(5000);
    expect(hook.result.current.tourMode).toBeNull();
  });

  it("unreadable marks start no tour", async () => {
    runButton("ranger-run");
    const { hook } = setup();
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    act(() => hook.result.current.replayTour());
    await tick(5000);
    expect(hook.result.current.tourMode).toBeNull();
  });
});

describe("first-start answers", () => {
  it("the sort answers go to Tidy mode with the spotlight naming the folder", async () => {
    const { hook, host } = setup();
    await act(async () => {
      hook.result.current.finishSortAnswers({ folders: ["desktop"], otherPath: "", contents: [], style: "type", grouped: false });
      await vi.runAllTimersAsync();
    });
    expect(host.setAppMode).toHaveBeenCalledWith("ranger");
    expect(host.navigateTo).toHaveBeenCalledWith("#/ranger");
    expect(localStorage.getItem("vantry_onboarding_done")).toBe("true");
    expect(hook.result.current.spotlight).toEqual({ target: "ranger-run", message: "Tout est prêt. Cliquez ici pour ranger votre dossier Bureau\u00a0: vous pourrez annuler." });
  });

  it("a sort folder this machine does not have gets no spotlight", async () => {
    const { hook } = setup();
    await act(async () => {
      hook.result.current.finishSortAnswers({ folders: ["documents"], otherPath: "", contents: [], style: "type", grouped: false });
      await vi.runAllTimersAsync();
    });
    expect(hook.result.current.spotlight).toBeNull();
  });

  it("the create answers inject one category silently and preset the page; later means no spotlight", () => {
    const { hook, create } = setup("ranger");
    act(() => hook.result.current.finishCreateAnswers({ kind: "work", items: [0, 1, 2], org: "numbered", byYear: false, destination: null }));
    const [[given, mode, options]] = create.injectCategories.mock.calls as [[{ name: string; presets: { id: string; name: string }[] }[], string, object]];
    expect(given[0].name).toBe("Travail ou client");
    expect(given[0].presets.map((p) => p.name)).toEqual(["Numéroté", "Simple"]);
    expect(mode).toBe("add");
    expect(options).toEqual({ silent: true, replaceIds: [] });
    expect(create.presetFirstStart).toHaveBeenCalledWith(given[0].presets[0].id, "Travail ou client", null);
    expect(hook.result.current.spotlight).toBeNull();
    expect(hook.result.current.showQuestionnaire).toBe(false);
  });

  it("a create destination points the spotlight at the create button", () => {
    const { hook } = setup("structurer");
    act(() => hook.result.current.finishCreateAnswers({ kind: "photos", items: [0], org: "simple", byYear: true, destination: "/home/u/Desktop" }));
    expect(hook.result.current.spotlight?.target).toBe("create-run");
  });
});

describe("welcome", () => {
  it("the don't-ask-again state is saved as the setting, both ways", () => {
    const { hook, host } = setup();
    act(() => hook.result.current.welcome.onDontShowAgain(true));
    expect(host.saveSettings).toHaveBeenLastCalledWith({ showDeleteConfirmation: true, showWelcomeOnStartup: false });
    act(() => hook.result.current.welcome.onDontShowAgain(false));
    expect(host.saveSettings).toHaveBeenLastCalledWith({ showDeleteConfirmation: true, showWelcomeOnStartup: true });
  });

  it("replaying the welcome questions closes the settings and shows the questionnaire", () => {
    const { hook, host } = setup();
    expect(hook.result.current.showQuestionnaire).toBe(false);
    act(() => hook.result.current.replayWelcome());
    expect(host.closeSettings).toHaveBeenCalled();
    expect(hook.result.current.showQuestionnaire).toBe(true);
  });
});
