import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { translate } from "../../appShell/i18n";
import { skipConfirmation } from "../kit/confirmStore";
import { getCreateHistory } from "./history";
import { useCreateController, type ConfirmAsk, type CreateHost } from "./useCreateController";
import { STATE_WAIT } from "../../testTimers";

const calls = vi.hoisted(() => ({
  create: vi.fn<(basePath: string, folders: unknown) => Promise<string[]>>(),
  trash: vi.fn<(path: string) => Promise<null>>(),
  open: vi.fn<(path: string) => Promise<string>>(),
  exists: vi.fn<(path: string) => Promise<boolean>>(),
  readDir: vi.fn(async () => []),
  readDirectory: vi.fn(),
}));
vi.mock("../../appShell/commands", () => ({
  commands: { create_folder_structure: calls.create, move_to_trash: calls.trash, open_in_explorer: calls.open, read_directory: calls.readDirectory },
}));
// A folder listing as the native command gives it.
const folder = (parent: string, name: string) => ({ name, path: `${parent}/${name}`, type: "directory", size: null, modifiedAt: null });
vi.mock("../../appShell/services/fs", () => ({ exists: calls.exists, readDir: calls.readDir }));

const t = (key: string, params?: Record<string, string | number>) => translate("fr", key, params);

function setup(overrides: Partial<CreateHost> = {}) {
  const asked: ConfirmAsk[] = [];
  const host = {
    t,
    language: "fr" as const,
    loaded: true,
    activeCategory: "office",
    setActiveCategory: vi.fn(),
    createTab: "presets" as const,
    setCreateTab: vi.fn(),
    setPageMode: vi.fn(),
    navigateTo: vi.fn(),
    confirmationsOn: true,
    stopConfirmations: vi.fn(),
    // The root's confirmation step, as it decides with the stored switches.
    confirmThenRun: vi.fn((id: string, request: Omit<ConfirmAsk, "showDontAskAgain" | "onConfirm" | "message">, action: () => void) => {
      const skipped: string[] = JSON.parse(localStorage.getItem("vantry_confirm_skip") ?? "[]");
      if (skipped.includes(id)) return action();
      asked.push({ ...request, showDontAskAgain: true, onConfirm: () => action() });
    }),
    askConfirm: vi.fn((r: ConfirmAsk) => void asked.push(r)),
    closeConfirm: vi.fn(),
    showToast: vi.fn(),
    showError: vi.fn(),
    ...overrides,
  };
  const hook = renderHook((h: CreateHost) => useCreateController(h), { initialProps: host });
  act(() => hook.result.current.load());
  hook.rerender({ ...host });
  act(() => {
    hook.result.current.setProjectName("Projet A");
    hook.result.current.setDestination("/home/u/Documents/");
    hook.result.current.setSelectedTemplateId("office-preset-1");
  });
  return { hook, host, asked };
}

beforeEach(() => {
  localStorage.clear();
  getCreateHistory().loadFromStorage();
  vi.useFakeTimers();
  calls.create.mockReset().mockResolvedValue([]);
  calls.trash.mockReset().mockResolvedValue(null);
  calls.open.mockReset().mockResolvedValue("ok");
  calls.exists.mockReset().mockResolvedValue(false);
});
afterEach(() => vi.useRealTimers());

async function press(hook: ReturnType<typeof setup>["hook"], asked: ConfirmAsk[]) {
  act(() => hook.result.current.requestProjectCreation());
  const request = asked.at(-1)!;
  act(() => request.onConfirm(false));
}

describe("createProject", () => {
  it("asks with the cleaned tree's count, then shows at least 720 ms of progress for an instant answer", async () => {
    const { hook, host, asked } = setup();
    act(() => hook.result.current.requestProjectCreation());
    expect(asked[0].title).toBe(t("cfCreateTitle", { name: "Projet A" }));
    expect(asked[0].details).toEqual([t("cfCreateFolders", { n: 4, dest: "~/Documents/" }), t("cfCreateUndoable")]);
    act(() => asked[0].onConfirm(false));
    expect(calls.create).toHaveBeenCalledWith("/home/u/Documents/Projet A", [
      { id: "preset-node-51", name: "Compta" },
      { id: "preset-node-52", name: "RH" },
      { id: "preset-node-53", name: "Contrats" },
      { id: "preset-node-54", name: "Rapports" },
    ]);
    await act(async () => void (await vi.advanceTimersByTimeAsync(640)));
    expect(hook.result.current.state.creationProgress).toBe(80);
    expect(calls.open).not.toHaveBeenCalled();
    await act(async () => void (await vi.advanceTimersByTimeAsync(80)));
    expect(hook.result.current.state.creationProgress).toBe(100);
    expect(calls.open).toHaveBeenCalledWith("/home/u/Documents/Projet A");
    expect(host.showToast).toHaveBeenCalledWith(t("structureCreated", { name: "Projet A" }), [expect.objectContaining({ label: t("cancel") })]);
    expect(getCreateHistory().actions[0]).toMatchObject({ type: "create", itemName: "Projet A", itemPath: "/home/u/Documents/Projet A" });
    expect(hook.result.current.state.creating).toBe(false);
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    expect(hook.result.current.state.creationProgress).toBe(0);
  });

  it("a second press while creating does nothing", async () => {
    let finish: (v: string[]) => void = () => undefined;
    calls.create.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    const { hook, asked } = setup();
    await press(hook, asked);
    act(() => hook.result.current.requestProjectCreation());
    expect(asked).toHaveLength(1);
    expect(calls.create).toHaveBeenCalledTimes(1);
    await act(async () => {
      finish([]);
      await vi.advanceTimersByTimeAsync(800);
    });
    expect(hook.result.current.state.creating).toBe(false);
  });

  it.each([
    ["exists", false, t("folderExists", { name: "Projet A" }), 0],
    ["invalid_name", false, t("folderInvalidName"), 0],
    ["forbidden_path", false, t("folderCreateFailed", { error: "forbidden_path" }), 0],
    ["create_failed:No space left", false, t("folderCreateFailed", { error: "No space left" }), 0],
    // The base folder is there after the failure: the program made it, so the history offers it.
    ["create_failed:File name too long", true, `${t("folderCreateFailed", { error: "File name too long" })}\n\n${t("createHalfMade", { name: "Projet A" })}`, 1],
  ])("a failure %s drops the progress at once and explains", async (error, baseThere, message, entries) => {
    calls.create.mockRejectedValue(error);
    calls.exists.mockResolvedValue(baseThere);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { hook, host, asked } = setup();
    await press(hook, asked);
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    expect(hook.result.current.state.creationProgress).toBe(0);
    expect(hook.result.current.state.creating).toBe(false);
    expect(host.showError).toHaveBeenCalledWith(t("errorCreation"), message);
    expect(getCreateHistory().actions).toHaveLength(entries);
    await act(async () => void (await vi.advanceTimersByTimeAsync(800)));
    expect(hook.result.current.state.creationProgress).toBe(0);
  });

  it("with create-run switched off runs at once, while the undo still asks; the undo trashes and forgets the line", async () => {
    skipConfirmation("create-run");
    const { hook, host, asked } = setup();
    act(() => hook.result.current.requestProjectCreation());
    expect(asked).toHaveLength(0);
    await act(async () => void (await vi.advanceTimersByTimeAsync(720)));
    const undo = vi.mocked(host.showToast).mock.calls[0][1]![0];
    act(() => void undo.onClick());
    expect(asked).toHaveLength(1);
    expect(asked[0].title).toBe(t("cfCreateUndoTitle"));
    expect(calls.trash).not.toHaveBeenCalled();
    await act(async () => {
      asked[0].onConfirm(false);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(calls.trash).toHaveBeenCalledWith("/home/u/Documents/Projet A");
    expect(getCreateHistory().actions).toEqual([]);
  });

  it("an undo the trash refuses keeps the line and says why", async () => {
    calls.trash.mockRejectedValue("trash_failed:no trash here");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { hook, host, asked } = setup();
    await press(hook, asked);
    await act(async () => void (await vi.advanceTimersByTimeAsync(720)));
    act(() => void vi.mocked(host.showToast).mock.calls[0][1]![0].onClick());
    await act(async () => {
      asked.at(-1)!.onConfirm(false);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(host.showError).toHaveBeenCalledWith(t("errorCreation"), t("trashFailed", { error: "trash_failed:no trash here" }));
    expect(getCreateHistory().actions).toHaveLength(1);
  });
});

describe("structure editing through the page's state", () => {
  it("import while editing a template, then save, asks a new name and leaves the template unchanged", async () => {
    const { hook } = setup({ createTab: "custom" });
    const template = hook.result.current.list.categories.find((c) => c.id === "office")!.presets[0];
    act(() => hook.result.current.editTemplate(template));
    expect(hook.result.current.state.editingTemplateName).toBe(template.name);
    calls.readDirectory.mockImplementation(async (path: string) => (path === "/drop/Client" ? [folder(path, "Devis")] : []));
    await act(async () => {
      hook.result.current.editor.importPath("/drop/Client");
      await vi.advanceTimersByTimeAsync(0);
    });
    await vi.waitFor(() => expect(hook.result.current.state.workingTree.map((n) => n.name)).toEqual(["Client"]), STATE_WAIT);
    expect(hook.result.current.state.editingTemplateName).toBe("");
    act(() => hook.result.current.editor.save());
    expect(hook.result.current.nameDialog).toMatchObject({ isOpen: true, mode: "create" });
    act(() => hook.result.current.confirmName("Mon modèle"));
    const office = hook.result.current.list.categories.find((c) => c.id === "office")!;
    expect(office.presets.at(-1)!.name).toBe("Mon modèle");
    expect(office.presets.at(-1)!.folders).toEqual([{ id: "/drop/Client", name: "Client", children: [{ id: "/drop/Client/Devis", name: "Devis" }] }]);
    expect(office.presets[0]).toEqual(template);
    expect(hook.result.current.state.selectedTemplateId).toBe(office.presets.at(-1)!.id);
  });

  it("a dropped folder with a sub-folder that cannot be read leaves the tree as it was and logs why", async () => {
    const { hook } = setup({ createTab: "custom" });
    act(() => hook.result.current.editor.addRoot());
    const before = hook.result.current.state.workingTree;
    calls.readDirectory.mockImplementation(async (path: string) => {
      if (path === "/drop/Client") return [folder(path, "Devis"), folder(path, "Privé")];
      if (path === "/drop/Client/Privé") throw "Erreur lecture dossier: Permission denied (os error 13)";
      return [];
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await act(async () => {
      hook.result.current.editor.importPath("/drop/Client");
      await vi.advanceTimersByTimeAsync(0);
    });
    await vi.waitFor(() => expect(logged).toHaveBeenCalledWith("Erreur import structure:", expect.stringContaining("/drop/Client/Privé")), STATE_WAIT);
    expect(hook.result.current.state.workingTree).toBe(before);
    logged.mockRestore();
  });
});
