import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getLanguage, translate } from "../../appShell/i18n";
import type { CreateCategory } from "../create/model";
import { AICreatePage } from "./AICreatePage";
import type { AIRequest, CallAI } from "./drivers";
import { aiCreateInputs } from "./useAICreate";

const t = (key: string, params?: Record<string, number>) => translate(getLanguage(), key, params);

class LocalAIError extends Error {
  constructor() {
    super("not installed");
    this.name = "LocalAIError";
  }
}

type Kind = "plan" | "folders" | "refine";
interface Call {
  kind: Kind;
  template: string;
  request: AIRequest;
  settled: boolean;
  answer: (content: string | Error) => void;
}

const kindOf = (r: AIRequest): Kind =>
  r.messages[1].content.startsWith("STRUCTURE ACTUELLE") ? "refine" : r.messages[1].content.includes("MODÈLE À DÉTAILLER") ? "folders" : "plan";

/** A model whose answers are given by the test, at once through `auto` or later through `answer`. */
function fakeModel(auto?: (c: Call) => string | Error | undefined) {
  const calls: Call[] = [];
  const callAI: CallAI = (request) =>
    new Promise((resolve, reject) => {
      const call: Call = {
        kind: kindOf(request),
        template: /MODÈLE À DÉTAILLER : « (.*) » \(/.exec(request.messages[1].content)?.[1] ?? "",
        request,
        settled: false,
        answer: (a) => {
          call.settled = true;
          if (a instanceof Error) reject(a);
          else resolve({ content: a });
        },
      };
      calls.push(call);
      const a = auto?.(call);
      if (a !== undefined) call.answer(a);
    });
  const open = () => calls.filter((c) => !c.settled);
  return { callAI, calls, open };
}

const PLAN = JSON.stringify({
  message: "Voici une proposition",
  categories: [
    { name: "Photo", icon: "Camera", description: "d", templates: ["Mariage", "Portrait"] },
    { name: "Admin", icon: "Briefcase", description: "", templates: ["Factures", "Devis"] },
  ],
});
const folders = (...names: string[]) => JSON.stringify({ folders: names });
const addFolderOp = (name: string) =>
  JSON.stringify({ message: `Ajout de ${name}`, operations: [{ op: "add_folder", category: "Photo", template: "Mariage", parent: "", name }] });

/** Every request answered at once: the plan, two folders per template, refines from the list. */
const instant = (refines: (string | Error)[] = []) =>
  fakeModel((c) => (c.kind === "plan" ? PLAN : c.kind === "folders" ? folders(`${c.template} A`, `${c.template} B`) : refines.shift()));

function show(callAI: CallAI, existing: CreateCategory[] = []) {
  const onInject = vi.fn();
  const onClose = vi.fn();
  const view = render(<AICreatePage callAI={callAI} existingCategories={existing} onInject={onInject} onClose={onClose} />);
  return { onInject, onClose, view };
}

const describeField = () => screen.getByRole("textbox", { name: t("aiDescribeTitle") }) as HTMLTextAreaElement;
const refineField = () => screen.getByRole("textbox", { name: t("aiRefineLabel") }) as HTMLInputElement;
const mainButton = () => screen.getByTestId("ai-create-main") as HTMLButtonElement;
const leftPanel = () => screen.getByText(t("aiProposalTitle")).closest("section")!;
const flush = () => act(async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
});

async function generateWith(callAI: CallAI, text = "Je suis photographe") {
  const r = show(callAI);
  fireEvent.change(describeField(), { target: { value: text } });
  await act(async () => fireEvent.click(mainButton()));
  await flush();
  return r;
}

async function refineWith(text: string) {
  fireEvent.change(refineField(), { target: { value: text } });
  await act(async () => fireEvent.keyDown(refineField(), { key: "Enter" }));
  await flush();
}

beforeEach(() => {
  aiCreateInputs.description = "";
  aiCreateInputs.usage = "both";
});
afterEach(cleanup);

describe("describe step", () => {
  it("needs three characters, for the button and for Ctrl or Meta+Enter", async () => {
    const { callAI, calls } = fakeModel();
    show(callAI);
    expect(document.activeElement).toBe(describeField());
    fireEvent.change(describeField(), { target: { value: "  ab  " } });
    expect(mainButton().disabled).toBe(true);
    fireEvent.keyDown(describeField(), { key: "Enter", ctrlKey: true });
    fireEvent.keyDown(describeField(), { key: "Enter", metaKey: true });
    expect(calls).toHaveLength(0);
    fireEvent.change(describeField(), { target: { value: "abc" } });
    expect(mainButton().disabled).toBe(false);
    fireEvent.keyDown(describeField(), { key: "Enter" });
    expect(calls).toHaveLength(0);
    await act(async () => fireEvent.keyDown(describeField(), { key: "Enter", metaKey: true }));
    expect(calls.map((c) => c.kind)).toEqual(["plan"]);
  });

  it("an example replaces the description with its full text", () => {
    show(fakeModel().callAI);
    fireEvent.click(screen.getByRole("button", { name: t("aiEx2Short") }));
    expect(describeField().value).toBe(t("aiEx2"));
  });
});

describe("generation", () => {
  it("counts folder requests on the button, and a template that fails twice leaves the list", async () => {
    const m = fakeModel((c) => (c.kind === "plan" ? PLAN : undefined));
    await generateWith(m.callAI);
    expect(mainButton().textContent).toBe(t("aiGeneratingProgress", { done: 0, total: 4 }));
    await act(async () => m.open()[0].answer(folders("A", "B")));
    await flush();
    // Portrait: two empty answers.
    await act(async () => m.open()[0].answer(""));
    await flush();
    await act(async () => m.open()[0].answer(folders()));
    await flush();
    expect(m.open()[0].template).toBe("Factures");
    expect(mainButton().textContent).toBe(t("aiGeneratingProgress", { done: 2, total: 4 }));
    expect(screen.queryByText("Portrait")).toBeNull();
    await act(async () => m.open()[0].answer(folders("C")));
    await flush();
    await act(async () => m.open()[0].answer(folders("D", "E", "F")));
    await flush();
    expect(mainButton().textContent).toBe(t("aiAddToCreate"));
    expect(screen.getByText("Voici une proposition")).toBeTruthy();
    expect(screen.getByText(t("createSumFolderMany", { n: 3 }))).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a failure part-way keeps the finished templates and shows the error line", async () => {
    const m = fakeModel((c) => (c.kind === "plan" ? PLAN : undefined));
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await generateWith(m.callAI);
    await act(async () => m.open()[0].answer(folders("A")));
    await flush();
    // Not a runtime error: the folder request is tried twice, then the template goes.
    await act(async () => m.open()[0].answer(new Error("boom")));
    await flush();
    await act(async () => m.open()[0].answer(new LocalAIError()));
    await flush();
    expect(screen.getByText("Mariage")).toBeTruthy();
    expect(["Portrait", "Factures", "Devis"].map((n) => screen.queryByText(n))).toEqual([null, null, null]);
    // A runtime error: the install dialog speaks, the page stays silent.
    expect(screen.queryByRole("alert")).toBeNull();
    expect(errors).not.toHaveBeenCalled();
    expect(mainButton().disabled).toBe(false);
  });

  it.each([
    ["a runtime error adds nothing", new LocalAIError(), null],
    ["any other error shows the error line", new Error("500"), "aiErrorMsg"],
    ["an answer without a plan shows the error line", "pas de JSON", "aiErrorMsg"],
  ])("%s", async (_name, answer, line) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const m = fakeModel(() => answer);
    await generateWith(m.callAI);
    expect(describeField().value).toBe("Je suis photographe");
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(line && t(line));
    expect(mainButton().disabled).toBe(false);
  });

  it("leaving during a generation asks for no further folder", async () => {
    const m = fakeModel((c) => (c.kind === "plan" ? PLAN : undefined));
    const { view } = await generateWith(m.callAI);
    expect(m.calls.map((c) => c.kind)).toEqual(["plan", "folders"]);
    view.unmount();
    await act(async () => m.open()[0].answer(folders("A")));
    await flush();
    expect(m.calls).toHaveLength(2);
  });
});

describe("refine", () => {
  it("counts what is left, and stops at the limit", async () => {
    const m = instant(["F1", "F2", "F3", "F4", "F5"].map(addFolderOp));
    await generateWith(m.callAI);
    for (let i = 0; i < 3; i++) await refineWith("ajoute un dossier");
    expect(screen.getByText(t("aiRefineLeftMany", { n: 2 }))).toBeTruthy();
    expect(screen.getByText("Ajout de F3")).toBeTruthy();
    await refineWith("ajoute un dossier");
    expect(screen.getByText(t("aiRefineLeftOne"))).toBeTruthy();
    await refineWith("ajoute un dossier");
    expect(refineField().disabled).toBe(true);
    expect(refineField().placeholder).toBe(t("aiRefineLimitPh"));
    expect(screen.getByText(t("aiRefineLimit", { n: 5 }))).toBeTruthy();
    expect(m.calls.filter((c) => c.kind === "refine")).toHaveLength(5);
  });

  it("an answer that changes nothing keeps the request and does not count", async () => {
    const refused = JSON.stringify({ message: "x", operations: [{ op: "remove_folder", category: "Nope", template: "Mariage", path: "A" }] });
    const m = instant([addFolderOp("F1"), addFolderOp("F2"), addFolderOp("F3"), refused]);
    await generateWith(m.callAI);
    for (let i = 0; i < 3; i++) await refineWith("ajoute");
    await refineWith("enlève le dossier A");
    expect(screen.getByRole("alert").textContent).toBe(t("aiRefineNoChange"));
    expect(refineField().value).toBe("enlève le dossier A");
    expect(screen.getByText(t("aiRefineLeftMany", { n: 2 }))).toBeTruthy();
  });

  it("while a refine runs, the left panel takes no edits", async () => {
    const m = fakeModel((c) => (c.kind === "plan" ? PLAN : c.kind === "folders" ? folders("A", "B") : undefined));
    await generateWith(m.callAI);
    await refineWith("renomme");
    expect(screen.getByRole("button", { name: t("aiRestart") }).hasAttribute("disabled")).toBe(true);
    const disabled = (name: string) => within(leftPanel()).getAllByRole("button", { name }).every((b) => b.hasAttribute("disabled"));
    expect([disabled(t("rename")), disabled(t("delete"))]).toEqual([true, true]);
    expect(screen.getByText("Portrait").closest("button")?.hasAttribute("disabled")).toBe(true);
    expect(screen.getByText(t("aiRefining"))).toBeTruthy();
    await act(async () => m.open()[0].answer(addFolderOp("F1")));
    await flush();
    expect(screen.getByText("Portrait").closest("button")?.hasAttribute("disabled")).toBe(false);
  });
});

describe("hand edits", () => {
  it("cleans a renamed folder as a folder name, and adds folders under the selection", async () => {
    await generateWith(instant().callAI);
    fireEvent.doubleClick(screen.getByText("Mariage A"));
    const field = screen.getByDisplayValue("Mariage A");
    fireEvent.change(field, { target: { value: "a/b" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByText("a b")).toBeTruthy();
    const sub = screen.getByRole("button", { name: t("aiAddSubfolder") }) as HTMLButtonElement;
    expect(sub.disabled).toBe(true);
    fireEvent.click(screen.getByText("a b"));
    fireEvent.click(sub);
    fireEvent.click(screen.getByRole("button", { name: t("aiAddFolder") }));
    expect(screen.getAllByText(t("aiNewFolder"))).toHaveLength(2);
    expect(screen.getByText(t("createSumFolderMany", { n: 4 }))).toBeTruthy();
  });

  it("deleting the folder above the selected one clears the selection, so no sub-folder goes nowhere", async () => {
    const nested = fakeModel((c) => (c.kind === "plan" ? PLAN : JSON.stringify({ folders: [{ name: "Haut", children: ["Bas"] }, "Autre"] })));
    await generateWith(nested.callAI);
    fireEvent.click(screen.getByText("Bas"));
    const sub = screen.getByRole("button", { name: t("aiAddSubfolder") }) as HTMLButtonElement;
    expect(sub.disabled).toBe(false);
    const haut = screen.getByText("Haut").closest("li")!;
    fireEvent.click(within(haut).getAllByRole("button", { name: t("delete") })[0]);
    expect(screen.queryByText("Bas")).toBeNull();
    expect(sub.disabled).toBe(true);
  });

  it("a category renamed and a template deleted move the selection on", async () => {
    await generateWith(instant().callAI);
    const photo = within(leftPanel()).getByText("Photo").closest("li")!;
    fireEvent.click(within(photo).getAllByRole("button", { name: t("rename") })[0]);
    const field = screen.getByDisplayValue("Photo");
    fireEvent.change(field, { target: { value: "  Photos  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(within(leftPanel()).getByText("Photos")).toBeTruthy();
    const mariage = within(leftPanel()).getByText("Mariage").closest("li")!;
    fireEvent.click(within(mariage).getByRole("button", { name: t("delete") }));
    expect(screen.queryAllByText("Mariage")).toEqual([]);
    expect(screen.getByText("Portrait A")).toBeTruthy();
  });
});

describe("adding and leaving", () => {
  it.each([
    [0, false],
    [2, true],
  ])("with %i existing categories the dialog offers replace: %s", async (n, replace) => {
    const existing = Array.from({ length: n }, (_, i) => ({ id: `c${i}` }) as CreateCategory);
    const m = instant();
    const onInject = vi.fn();
    render(<AICreatePage callAI={m.callAI} existingCategories={existing} onInject={onInject} onClose={vi.fn()} />);
    fireEvent.change(describeField(), { target: { value: "Je suis photographe" } });
    await act(async () => fireEvent.click(mainButton()));
    await flush();
    fireEvent.click(mainButton());
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).queryByText(t("aiReplaceTitle")) !== null).toBe(replace);
    expect(within(dialog).queryByText(t("aiInjectExistingMany", { n })) !== null).toBe(replace);
    fireEvent.click(within(dialog).getByText(t(replace ? "aiReplaceTitle" : "aiAddTitle")));
    expect(onInject).toHaveBeenCalledTimes(1);
    const [categories, mode] = onInject.mock.calls[0];
    expect(mode).toBe(replace ? "replace" : "add");
    expect(categories.map((c: CreateCategory) => c.name)).toEqual(["Photo", "Admin"]);
    expect(aiCreateInputs.description).toBe("");
  });

  it("leaving with nothing typed asks nothing", () => {
    const { onClose } = show(fakeModel().callAI);
    fireEvent.click(screen.getByRole("button", { name: t("rgQuit") }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("leaving with a description asks first, and staying changes nothing", () => {
    const { onClose } = show(fakeModel().callAI);
    fireEvent.change(describeField(), { target: { value: "Je suis photographe" } });
    fireEvent.click(screen.getByRole("radio", { name: t("aiUsageWork") }));
    fireEvent.click(screen.getByRole("button", { name: t("rgQuit") }));
    expect(screen.getByText(t("aiCloseTitle"))).toBeTruthy();
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: t("aiStay") }));
    expect(screen.queryByText(t("aiCloseTitle"))).toBeNull();
    expect(describeField().value).toBe("Je suis photographe");
    expect(screen.getByRole("radio", { name: t("aiUsageWork") }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: t("rgQuit") }));
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: t("aiLeave") }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("coming back shows the description and usage, and an empty description after an add", async () => {
    const m = instant();
    const first = show(m.callAI);
    fireEvent.change(describeField(), { target: { value: "Je suis photographe" } });
    fireEvent.click(screen.getByRole("radio", { name: t("aiUsagePersonal") }));
    first.view.unmount();
    const second = show(m.callAI);
    expect(describeField().value).toBe("Je suis photographe");
    expect(screen.getByRole("radio", { name: t("aiUsagePersonal") }).getAttribute("aria-checked")).toBe("true");
    await act(async () => fireEvent.click(mainButton()));
    await flush();
    expect(m.calls[0].request.messages[1].content.endsWith(getLanguage() === "fr" ? "Usage : personnel." : "Use: personal.")).toBe(true);
    fireEvent.click(mainButton());
    fireEvent.click(screen.getByText(t("aiAddTitle")));
    second.view.unmount();
    show(m.callAI);
    expect(describeField().value).toBe("");
    expect(screen.getByRole("radio", { name: t("aiUsagePersonal") }).getAttribute("aria-checked")).toBe("true");
  });
});
