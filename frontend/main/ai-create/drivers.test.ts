import { describe, expect, it, vi } from "vitest";
import { AICreateError, type AIStructure, type PlanProgress } from "./model";
import { generatePlan, refineStructure, type AIRequest, type CallAI } from "./drivers";

class LocalAIError extends Error {
  constructor() {
    super("not installed");
    this.name = "LocalAIError";
  }
}

const PLAN = JSON.stringify({
  message: "Voici",
  categories: [
    { name: "Photo", icon: "Camera", description: "d", templates: ["Mariage", "Portrait"] },
    { name: "Admin", icon: "Briefcase", description: "", templates: ["Factures"] },
  ],
});
const folders = (...names: string[]) => JSON.stringify({ folders: names });
type Answer = string | Error;

/** A fake model: answers by the kind of request and, for folders, by template name. */
function script(plan: Answer, byTemplate: Record<string, Answer[]>, refine: Answer[] = []) {
  const calls: AIRequest[] = [];
  const callAI: CallAI = vi.fn(async (req: AIRequest) => {
    calls.push(req);
    const user = req.messages[1].content;
    let a: Answer | undefined;
    if (user.startsWith("STRUCTURE ACTUELLE")) a = refine.shift();
    else {
      const m = /MODÈLE À DÉTAILLER : « (.*) » \(/.exec(user);
      a = m ? byTemplate[m[1]]?.shift() : plan;
    }
    if (a instanceof Error) throw a;
    return { content: a ?? "" };
  });
  return { callAI, calls };
}

const run = (callAI: CallAI, isCancelled?: () => boolean) => {
  const events: PlanProgress[] = [];
  const p = generatePlan(callAI, "  Je suis photographe  ", "work", "fr", (e) => events.push(e), isCancelled);
  return { p, events };
};
const code = (p: Promise<unknown>) => p.then(() => "ok", (e) => (e instanceof AICreateError ? e.code : e));

describe("generation", () => {
  it("asks for the plan, then each template in order, reporting progress", async () => {
    const { callAI, calls } = script(PLAN, { Mariage: [folders("A", "B")], Portrait: [folders("C")], Factures: [folders("D")] });
    const { p, events } = run(callAI);
    const r = await p;
    expect(events.map((e) => [e.type, "done" in e ? e.done : e.total])).toEqual([["outline", 3], ["template", 1], ["template", 2], ["template", 3]]);
    expect(r.message).toBe("Voici");
    expect(r.structure.categories.map((c) => c.templates.map((t) => t.folders.map((f) => f.name)))).toEqual([[["A", "B"], ["C"]], [["D"]]]);
    expect(calls[0]).toMatchObject({ temperature: 0.5, maxTokens: 1500, jsonMode: true });
    expect(calls[0].messages[1].content).toBe("Je suis photographe\n\nUsage : professionnel.");
    expect(calls[1]).toMatchObject({ temperature: 0.5, maxTokens: 1800, jsonMode: true });
    expect(calls[1].messages[1].content).toBe(
      "Je suis photographe\n\nUsage : professionnel.\n\nPLAN D'ENSEMBLE :\n- Photo : Mariage, Portrait\n- Admin : Factures\n\nMODÈLE À DÉTAILLER : « Mariage » (catégorie « Photo »). Donnez uniquement son arborescence de dossiers.",
    );
    expect(calls.map((c) => c.messages.map((m) => m.role))).toEqual(Array(4).fill(["system", "user"]));
  });

  it("gives a template two attempts, then drops it and goes on", async () => {
    const { callAI, calls } = script(PLAN, { Mariage: ["", new Error("500")], Portrait: [folders("C")], Factures: ["{}", folders("D")] });
    const { p, events } = run(callAI);
    const r = await p;
    expect(events.map((e) => e.type)).toEqual(["outline", "template-failed", "template", "template"]);
    expect(calls).toHaveLength(1 + 2 + 1 + 2);
    expect(r.structure.categories.map((c) => c.templates.map((t) => t.name))).toEqual([["Portrait"], ["Factures"]]);
  });

  it.each<[string, Answer, Record<string, Answer[]>, unknown, number]>([
    ["no plan in the answer", "pas de plan", {}, "invalid_response", 1],
    ["every template failing", PLAN, {}, "invalid_response", 7],
    ["a local runtime error on the plan", new LocalAIError(), {}, LocalAIError, 1],
    ["a local runtime error on a folder request, passed on without a second attempt", PLAN, { Mariage: [new LocalAIError(), folders("A")] }, LocalAIError, 2],
  ])("fails on %s", async (_label, plan, byTemplate, expected, requests) => {
    const { callAI, calls } = script(plan, byTemplate);
    const outcome = await code(run(callAI).p);
    if (typeof expected === "string") expect(outcome).toBe(expected);
    else expect(outcome).toBeInstanceOf(expected as typeof LocalAIError);
    expect(calls).toHaveLength(requests);
  });

  it("stops between templates once cancelled", async () => {
    let cancelled = false;
    const { callAI, calls } = script(PLAN, { Mariage: [folders("A")], Portrait: [folders("C")] });
    const cancelAfterFirstTemplate: CallAI = async (req) => {
      const answer = await callAI(req);
      if (calls.length === 2) cancelled = true;
      return answer;
    };
    expect(await code(run(cancelAfterFirstTemplate, () => cancelled).p)).toBe("cancelled");
    expect(calls).toHaveLength(2);
  });
});

const proposal = (): AIStructure => ({
  categories: [{ id: "c1", name: "Photo", icon: "Camera", description: "", templates: [{ id: "t1", name: "Mariage", folders: [{ id: "f1", name: "Brut" }] }] }],
});
const ops = (...operations: unknown[]) => JSON.stringify({ message: "Fait.", operations });

describe("refine", () => {
  it("sends the compact structure and applies the operations", async () => {
    const { callAI, calls } = script("", {}, [ops({ op: "add_folder", category: "Photo", template: "Mariage", parent: "", name: "Factures" })]);
    const r = await refineStructure(callAI, proposal(), "  ajoute Factures ", "en");
    expect(calls[0]).toMatchObject({ temperature: 0.3, maxTokens: 1500, jsonMode: true });
    expect(calls[0].messages[1].content).toBe(
      'STRUCTURE ACTUELLE :\n{"categories":[{"name":"Photo","icon":"Camera","description":"","templates":[{"name":"Mariage","folders":[{"name":"Brut"}]}]}]}\n\nDEMANDE : ajoute Factures',
    );
    expect(r.message).toBe("Fait.");
    expect(r.structure.categories[0].templates[0].folders.map((f) => f.name)).toEqual(["Brut", "Factures"]);
  });

  it("asks once for the folders of a template added without any, with the request as context", async () => {
    const { callAI, calls } = script("", { Devis: [folders("Envoyés", "Signés")] }, [ops({ op: "add_template", category: "Photo", name: "Devis" })]);
    const r = await refineStructure(callAI, proposal(), " un modèle Devis ", "fr");
    expect(calls).toHaveLength(2);
    expect(calls[1].messages[1].content.startsWith("un modèle Devis\n\nPLAN D'ENSEMBLE :\n- Photo : Mariage, Devis\n\n")).toBe(true);
    expect(r.structure.categories[0].templates.map((t) => [t.name, t.folders.length])).toEqual([["Mariage", 1], ["Devis", 2]]);
  });

  it.each<[string, string, string]>([
    ["no operations list", '{"message":"rien"}', "invalid_response"],
    ["only refused operations", ops({ op: "remove_category", category: "Photo" }, { op: "remove_folder", category: "X", template: "Y", path: "Z" }), "no_change"],
  ])("fails on %s", async (_label, answer, expected) => {
    const { callAI } = script("", {}, [answer]);
    expect(await code(refineStructure(callAI, proposal(), "x", "fr"))).toBe(expected);
  });
});
