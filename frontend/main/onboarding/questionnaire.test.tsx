import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeLanguage, translate } from "../../appShell/i18n";
import { OnboardingQuestionnaire, type QuestionnaireSizing } from "./OnboardingQuestionnaire";

const known = vi.hoisted(() => ({ dirs: { desktop: "/home/u/Bureau", downloads: "/home/u/Téléchargements", documents: "/home/u/Documents" } as unknown }));
vi.mock("../tidy/files", async (real) => ({ ...(await real<object>()), getKnownDirs: async () => known.dirs }));

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);

function setup(pickAnswer: string | null = "/data/Photos") {
  const props = {
    onFinishSort: vi.fn(),
    onFinishCreate: vi.fn(),
    onSkip: vi.fn(),
    sizing: { resize: vi.fn(), restore: vi.fn(async () => undefined) } satisfies QuestionnaireSizing,
    pickFolder: vi.fn(async () => pickAnswer),
  };
  const view = render(<OnboardingQuestionnaire {...props} />);
  return { props, view };
}

const click = async (name: string | RegExp, role: "button" | "checkbox" | "radio" = "button") => {
  await act(async () => {
    fireEvent.click(screen.getByRole(role, { name }));
  });
};
const alertText = () => screen.getByRole("alert").textContent;
const title = () => screen.getByRole("heading").textContent;

// Role queries over the whole card are slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  changeLanguage("en");
});
afterEach(() => cleanup());

async function toSort() {
  await click(/^English/);
  await click(new RegExp(`^${t("modeRanger")}`));
}
async function toCreate() {
  await click(/^English/);
  await click(new RegExp(`^${t("modeStructurer")}`));
}

describe("questionnaire checks", () => {
  it("asks for one box, then for the other folder's pick, on the sort path", async () => {
    const { props } = setup(null);
    await toSort();
    await click(t("onbNext"));
    expect(alertText()).toBe(t("onbNeedOne"));
    // A cancelled pick leaves the other folder unticked.
    await click(new RegExp(t("onbFolderOther")), "checkbox");
    expect(props.pickFolder).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("checkbox", { name: new RegExp(t("onbFolderOther")) }).getAttribute("aria-checked")).toBe("false");
    await click(/^Desktop/, "checkbox");
    expect(alertText()).toBe("");
    await click(t("onbNext"));
    expect(title()).toBe(t("onbSortQ2"));
    for (const key of ["onbContentImages", "onbContentVideos", "onbContentMusique", "onbContentDocuments", "onbContentArchives", "onbContentProgrammes"]) {
      await click(t(key), "checkbox");
    }
    await click(t("onbNext"));
    expect(alertText()).toBe(t("onbNeedOne"));
  });

  it("asks for one item on the create path; a cancelled destination pick changes nothing", async () => {
    const { props } = setup(null);
    await toCreate();
    await click(t("onbNext"));
    for (const item of ["Holidays", "Family", "Events", "Friends"]) await click(item, "checkbox");
    await click(t("onbNext"));
    expect(alertText()).toBe(t("onbNeedOne"));
    await click("Pets", "checkbox");
    await click(t("onbNext"));
    await click(t("onbNext"));
    await click(t("onbDestPick"), "radio");
    expect(props.pickFolder).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("radio", { name: /^Desktop/ }).getAttribute("aria-checked")).toBe("true");
  });

  it("shows where known folders usually are when they were not found", async () => {
    known.dirs = { desktop: "", downloads: "", documents: "" };
    setup();
    await toSort();
    expect(screen.getByRole("checkbox", { name: /^Desktop/ }).textContent).toContain("~/Desktop");
    expect(screen.getByRole("checkbox", { name: /^Downloads/ }).textContent).toContain("~/Downloads");
    known.dirs = { desktop: "/home/u/Bureau", downloads: "/home/u/Téléchargements", documents: "/home/u/Documents" };
  });
});

describe("questionnaire navigation", () => {
  it("Back goes one level up at every step and keeps the answers", async () => {
    setup();
    await toCreate();
    await click(/Work or client/, "radio");
    await click(t("onbNext"));
    await click(t("onbNext"));
    expect(title()).toBe(t("onbCreateQ3"));
    expect(screen.getByRole("radio", { name: /^Numbered/ }).getAttribute("aria-checked")).toBe("true");
    await click(t("onbBack"));
    expect(title()).toBe(t("onbCreateQ2"));
    await click(t("onbBack"));
    expect(title()).toBe(t("onbCreateQ1"));
    await click(t("onbBack"));
    expect(title()).toBe(t("onbWelcomeTitle"));
    await click(t("onbBack"));
    expect(title()).toContain("Choose your language");
    await click(/^English/);
    await click(new RegExp(`^${t("modeStructurer")}`));
    expect(screen.getByRole("radio", { name: /Work or client/ }).getAttribute("aria-checked")).toBe("true");
  });

  it("finishes the sort path once, after the window is given back", async () => {
    const { props } = setup();
    await toSort();
    await click(/^Downloads/, "checkbox");
    await click(/^Desktop/, "checkbox");
    await click(t("onbNext"));
    await click(t("onbNext"));
    await click(new RegExp(`^${t("onbStyleDate")}`), "radio");
    await click(t("onbDateMonth"), "radio");
    const finish = screen.getByRole("button", { name: t("onbFinish") });
    await act(async () => {
      fireEvent.click(finish);
      fireEvent.click(finish);
      fireEvent.click(screen.getByRole("button", { name: t("onbSkip") }));
    });
    expect(props.sizing.restore).toHaveBeenCalledTimes(1);
    expect(props.onSkip).not.toHaveBeenCalled();
    expect(props.onFinishSort).toHaveBeenCalledTimes(1);
    expect(props.onFinishSort).toHaveBeenCalledWith({
      folders: ["downloads", "desktop"],
      otherPath: "",
      contents: ["images", "videos", "musique", "documents", "archives", "programmes"],
      style: "month",
      grouped: false,
    });
  });

  it("finishes the create path with the known Desktop as destination, or none for later", async () => {
    const { props } = setup();
    await toCreate();
    await click(/Work or client/, "radio");
    await click(t("onbNext"));
    for (const item of ["Documents", "Images", "Deliverables"]) await click(item, "checkbox");
    await click(t("onbNext"));
    await click(t("onbNext"));
    await click(t("onbFinish"));
    expect(props.onFinishCreate).toHaveBeenCalledWith({ kind: "work", items: [0, 1, 2], org: "numbered", byYear: false, destination: "/home/u/Bureau" });
  });

  it.each([0, 1, 2, 3, 4])("Skip on screen %i ends with onSkip only", async (screenIndex) => {
    const { props } = setup();
    if (screenIndex >= 1) await click(/^Français/);
    const fr = (key: string) => translate("fr", key);
    if (screenIndex >= 2) await click(new RegExp(`^${fr("modeRanger")}`));
    if (screenIndex >= 3) {
      await click(/^Bureau/, "checkbox");
      await click(fr("onbNext"));
    }
    if (screenIndex >= 4) await click(fr("onbNext"));
    await click(screenIndex === 0 ? t("onbSkip") : fr("onbSkip"));
    expect(props.onSkip).toHaveBeenCalledTimes(1);
    expect(props.onFinishSort).not.toHaveBeenCalled();
    expect(localStorage.getItem("vantry_ranger_custom_presets")).toBeNull();
  });
});

describe("questionnaire window size", () => {
  it("asks for a new height only when it changes by 2 px or more", async () => {
    let height = 300;
    let observed: ResizeObserverCallback = () => undefined;
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(cb: ResizeObserverCallback) {
          observed = cb;
        }
        observe() {}
        disconnect() {}
      },
    );
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => ({ height }) as DOMRect);
    // Two animation frames, however slow the machine: every frame the screen asked for has run.
    const frames = () => act(async () => void (await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
    const { props } = setup();
    await frames();
    for (const h of [301, 301.5, 303, 302, 310.2]) {
      height = h;
      observed([], {} as ResizeObserver);
      await frames();
    }
    expect(props.sizing.resize.mock.calls).toEqual([
      [572, 350],
      [572, 352],
      [572, 361],
    ]);
    vi.unstubAllGlobals();
  });
});
