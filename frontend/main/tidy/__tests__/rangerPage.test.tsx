// The Tidy page as the root sees it: its busy handle during a run, the quit guard that asks and
// then waits for the roll-back, folder and template actions refused while busy, and the
// confirmations with their "don't ask again" rules.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { changeLanguage, translate } from "../../../appShell/i18n";

const quit = vi.hoisted(() => ({ calls: 0 }));
vi.mock("../../../appShell/services/path", () => ({
  resolveDirectory: async (d: string) => ({ Download: "/dl", Desktop: "/desk", Document: "/docs", Home: "/home/u" })[d] ?? "",
  desktopDir: async () => "/desk",
}));
vi.mock("../../../appShell/services/fs", async (original) => ({ ...(await original<object>()), exists: async () => true }));
vi.mock("../../../appShell/commands", () => ({
  commands: {
    quit_app: async () => {
      quit.calls++;
      return null;
    },
  },
}));

import { getRangerBusyHandle } from "../../shared/busy";
import { RangerPage } from "../../root/RangerPage";
import { createTidyQuitGuard, quitWhenIdle, runQuitGuard, setQuitGuard } from "../../window/quit";
import { DEFAULT_SETTINGS, type AppSettings } from "../../root/settings";
import { MemoryIo } from "./memoryIo";
import { DOCUMENTS_OPEN_EVENT, requestOpenDocuments, takeDocumentsOpenRequest } from "../../library/openRequest";
import { saveLibrary } from "../../library/store";
import { doc } from "../../library/__tests__/testDocs";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
const files = { "/dl/a.jpg": "A", "/dl/b.pdf": "B", "/dl/c.zip": "C" };

function page(io: MemoryIo, settings: AppSettings = DEFAULT_SETTINGS, onUpdateSettings = vi.fn()) {
  return render(
    <div>
      <RangerPage settings={settings} language="en" t={t} onUpdateSettings={onUpdateSettings} onOpenSettings={() => undefined} sidebarActivePage={null} io={io} />
    </div>,
  );
}

function heldIo(n: number) {
  const io = new MemoryIo(files);
  io.nodes.set("/desk", { kind: "dir" });
  let release!: () => void;
  const held = new Promise<void>((r) => (release = r));
  io.beforeMove = (_f, _t, i) => (i === n ? held : undefined);
  return { io, release: () => release() };
}

async function startRun() {
  fireEvent.click(await screen.findByRole("button", { name: "Start organizing" }));
  fireEvent.click(await screen.findByRole("button", { name: "Organize" }));
}

beforeEach(() => {
  localStorage.clear();
  changeLanguage("en");
  quit.calls = 0;
});
afterEach(() => {
  cleanup();
  setQuitGuard(null);
  vi.useRealTimers();
});

// Whole-page tests render a lot under jsdom: room for a loaded machine (no speed is measured).
const SLOW = { timeout: 30_000 };

describe("busy handle and quitting", SLOW, () => {
  it("during a run the root sees it moving; a quit asks, stops, rolls back, then quits", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { io, release } = heldIo(1);
    page(io);
    expect(getRangerBusyHandle()).toMatchObject({ busy: false, moving: false });
    await startRun();
    await waitFor(() => expect(io.moves).toBe(2));
    expect(getRangerBusyHandle()).toMatchObject({ busy: true, moving: true, cancellable: false });

    const asked = vi.fn();
    setQuitGuard(createTidyQuitGuard(asked));
    expect(await runQuitGuard()).toBe(false);
    expect(asked).toHaveBeenCalledTimes(1);

    const stop = quitWhenIdle();
    try {
      release();
      await waitFor(() => expect(io.files()).toEqual({ ...files }), { timeout: 20_000 });
      await act(async () => void (await vi.advanceTimersByTimeAsync(2000)));
      expect(quit.calls).toBe(1);
    } finally {
      stop();
    }
  });

  it("while busy, folder and template actions do nothing", async () => {
    const { io, release } = heldIo(0);
    page(io);
    await startRun();
    await waitFor(() => expect(io.moves).toBe(1));
    fireEvent.click(screen.getByRole("button", { name: t("sidebarAddFolder") }));
    fireEvent.click(screen.getByRole("button", { name: "New template" }));
    fireEvent.click(screen.getByText("Desktop"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getAllByRole("heading", { level: 1 })[0].textContent).toBe("Downloads");
    release();
    await waitFor(() => expect(getRangerBusyHandle()?.busy).toBe(false));
  });

  it("the sidebar's AI button opens the flow on the selected folder; leaving selects that folder again", async () => {
    const { unmount } = page(new MemoryIo(files));
    await screen.findByRole("button", { name: "Start organizing" });
    await screen.findAllByText("/dl");
    fireEvent.click(screen.getByTitle("Organize with Vantry AI"));
    await screen.findByText("Organizing assisted by Vantry AI");
    expect(screen.getAllByText("/dl").some((e) => e.tagName === "P")).toBe(true);
    expect(screen.getByRole("button", { name: "Start the analysis" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Leave" }));
    await screen.findByRole("button", { name: "Start organizing" });
    expect(screen.getAllByRole("heading", { level: 1 })[0].textContent).toBe("Downloads");
    unmount();
  });

  it("registers no handle once it is gone", () => {
    const { unmount } = page(new MemoryIo());
    expect(getRangerBusyHandle()).not.toBeNull();
    unmount();
    expect(getRangerBusyHandle()).toBeNull();
  });
});

describe("confirmations", SLOW, () => {
  it("a run skips its question once 'don't ask again' was ticked, and with confirmations off", async () => {
    const io = new MemoryIo({ "/dl/a.jpg": "A" });
    io.nodes.set("/desk", { kind: "dir" });
    page(io);
    fireEvent.click(await screen.findByRole("button", { name: "Start organizing" }));
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Organize" }));
    await screen.findByText("1 file(s) organized successfully.");
    expect(JSON.parse(localStorage.getItem("vantry_confirm_skip")!)).toEqual(["ranger-run"]);
    io.add("/dl/b.jpg", "B");
    fireEvent.click(screen.getByRole("button", { name: "Start organizing" }));
    await waitFor(() => expect(io.files()["/dl/Images/b.jpg"]).toBe("B"));
    cleanup();
    localStorage.removeItem("vantry_confirm_skip");
    io.add("/dl/c.jpg", "C");
    page(io, { ...DEFAULT_SETTINGS, showDeleteConfirmation: false });
    fireEvent.click(await screen.findByRole("button", { name: "Start organizing" }));
    await waitFor(() => expect(io.files()["/dl/Images/c.jpg"]).toBe("C"));
  });

  it("deleting a user folder with the box ticked switches every deletion question off", async () => {
    localStorage.setItem("vantry_ranger_custom_categories", JSON.stringify([{ id: "u", name: "Mine", path: "/u", icon: "Folder", presets: [] }]));
    const onUpdateSettings = vi.fn();
    page(new MemoryIo(), DEFAULT_SETTINGS, onUpdateSettings);
    const row = document.querySelector('[data-item-id="u"]')!;
    fireEvent.mouseEnter(row);
    fireEvent.click(await screen.findByTitle(t("deleteFolderTitle")));
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: t("confirm") }));
    await waitFor(() => expect(onUpdateSettings).toHaveBeenCalledWith({ ...DEFAULT_SETTINGS, showDeleteConfirmation: false }));
    await waitFor(() => expect(document.querySelector('[data-item-id="u"]')).toBeNull());
  });
});

describe("settings button", SLOW, () => {
  it("opens the settings, and while they show marks itself rather than a folder", async () => {
    const onOpenSettings = vi.fn();
    const view = (activePage: string | null) => (
      <RangerPage settings={DEFAULT_SETTINGS} language="en" t={t} onUpdateSettings={vi.fn()} onOpenSettings={onOpenSettings} sidebarActivePage={activePage} io={new MemoryIo(files)} />
    );
    const { rerender } = render(view(null));
    const settings = await screen.findByRole("button", { name: t("settings") });
    const activeFolder = () => document.querySelector("[data-sidebar-item] [aria-current='true']");
    await waitFor(() => expect(activeFolder()).not.toBeNull());
    fireEvent.click(settings);
    expect(onOpenSettings).toHaveBeenCalledTimes(1);
    rerender(view("settings"));
    expect(settings.getAttribute("aria-current")).toBe("page");
    expect(activeFolder()).toBeNull();
    rerender(view(null));
    expect(settings.getAttribute("aria-current")).toBeNull();
    expect(activeFolder()).not.toBeNull();
  });
});

describe("documents panel", SLOW, () => {
  const tabChecked = (key: string) => screen.queryByRole("radio", { name: t(key) })?.getAttribute("aria-checked");
  const open = (detail: string) => act(() => void window.dispatchEvent(new CustomEvent(DOCUMENTS_OPEN_EVENT, { detail })));
  afterEach(() => void takeDocumentsOpenRequest());

  it("opens on a request made before the page, then on each event's tab; closing gives the folder back", async () => {
    saveLibrary({ v: 1, docs: [doc("bail.pdf", { typeId: "lease" })] });
    requestOpenDocuments("bundles");
    page(new MemoryIo(files));
    await screen.findByText(t("docTitle"));
    expect(tabChecked("docTabBundles")).toBe("true");
    await screen.findByText("Desktop");
    expect(document.querySelector("[data-sidebar-item] [aria-current='true']")).toBeNull();

    open("keep");
    expect(tabChecked("docTabKeep")).toBe("true");
    open("");
    expect(tabChecked("docTabDeadlines")).toBe("true");

    fireEvent.click(screen.getByRole("button", { name: t("close") }));
    await screen.findByRole("button", { name: "Start organizing" });
    expect(screen.queryByText(t("docTitle"))).toBeNull();
  });

  it("leaves the panel for a folder chosen in the sidebar", async () => {
    saveLibrary({ v: 1, docs: [doc("bail.pdf", { typeId: "lease" })] });
    page(new MemoryIo(files));
    await screen.findByRole("button", { name: "Start organizing" });
    open("search");
    await screen.findByText(t("docTitle"));
    fireEvent.click(screen.getByText("Desktop"));
    await screen.findByRole("button", { name: "Start organizing" });
    expect(screen.getAllByRole("heading", { level: 1 })[0].textContent).toBe("Desktop");
  });

  it("an empty library's button closes the panel and starts the AI-assisted flow", async () => {
    page(new MemoryIo(files));
    await screen.findByRole("button", { name: "Start organizing" });
    open("deadlines");
    fireEvent.click(await screen.findByRole("button", { name: t("docEmptyAction") }));
    await screen.findByText("Organizing assisted by Vantry AI");
    expect(screen.queryByText(t("docTitle"))).toBeNull();
  });
});
