// AI Create through the test host, the real client and the stand-in model server: the happy
// path in both languages down to a project on disk, hostile answers that must end in the error
// line, hostile folder names that must stay inside the project, and leaving mid-generation.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { parseFolderAnswer, parsePlan } from "../frontend/main/ai-create/parse";
import { buildOutline, folderUserMessage, foldersPrompt, planPrompt, planUserMessage, refinePrompt, refineUserMessage } from "../frontend/main/ai-create/prompts";
import type { AIStructure } from "../frontend/main/ai-create/model";
import { answerDialog, artifact, browser, host, jsonLines, listing, openWindow, pageInvoke, tr, until, useHost, type Lang, PATIENCE } from "./harness";
import { standinEngine } from "./localaiKit";

const { engineDir, seams } = standinEngine("vantry-ai-create-");

useHost({ args: ["--local-ai-seams", seams] });

interface Answer {
  match?: string;
  times?: number;
  delayMs?: number;
  /** Held until this file appears in the stand-in's folder. */
  holdUntil?: string;
  content?: string;
  raw?: string;
  status?: number;
  body?: string;
  hangUp?: boolean;
}

const PLAN_MATCH = "donne seulement le PLAN";
const REFINE_MATCH = "STRUCTURE ACTUELLE";
const templateMatch = (name: string) => `MODÈLE À DÉTAILLER : « ${name} »`;

const PLAN = JSON.stringify({
  message: "Voici une structure pour votre activité de photographe.",
  categories: [
    { name: "Mariages", icon: "Camera", description: "Vos reportages de mariage", templates: ["Reportage", "Album photo"] },
    { name: "Gestion", icon: "Briefcase", description: "", templates: ["Devis", "Comptabilité"] },
  ],
});
const FOLDERS: Record<string, string> = {
  Reportage: JSON.stringify({ folders: ["Préparation", { name: "Séance", children: ["Bruts", "Retouches"] }, "Livraison"] }),
  "Album photo": JSON.stringify({ folders: ["Sélection", "Maquette", "Impression"] }),
  Devis: JSON.stringify({ folders: ["Brouillons", "Envoyés", "Signés"] }),
  Comptabilité: JSON.stringify({ folders: ["Factures", "Dépenses"] }),
};
const REFINE = JSON.stringify({
  message: "J'ai ajouté le dossier Factures au modèle Reportage.",
  operations: [{ op: "add_folder", category: "Mariages", template: "Reportage", parent: "", name: "Factures" }],
});
const folderAnswers = (delayMs = 0): Answer[] => Object.entries(FOLDERS).map(([name, content]) => ({ match: templateMatch(name), content, delayMs }));

/** Scripts the stand-in and empties its records; the server is stopped so the next request starts it afresh. */
async function script(page: Page, answers: Answer[], extra: Record<string, unknown> = {}): Promise<void> {
  fs.writeFileSync(path.join(engineDir, "standin.json"), JSON.stringify({ loadMs: 50, answers, ...extra }));
  fs.rmSync(path.join(engineDir, "standin-requests.jsonl"), { force: true });
  fs.rmSync(path.join(engineDir, "standin-answers.jsonl"), { force: true });
  await pageInvoke(page, "local_ai_stop");
}

interface Recorded {
  authorised: boolean;
  body: {
    model: string;
    temperature: number;
    max_tokens: number;
    stream: boolean;
    response_format?: { type: string };
    chat_template_kwargs: { enable_thinking: boolean };
    messages: { role: string; content: string }[];
  };
}
function recorded(): (Recorded & { kind: "plan" | "folders" | "refine" })[] {
  return jsonLines<{ authorised: boolean; body: string }>(path.join(engineDir, "standin-requests.jsonl")).map((r) => {
      const body = JSON.parse(r.body) as Recorded["body"];
      const user = body.messages[1]?.content ?? "";
      const kind = user.startsWith(REFINE_MATCH) ? "refine" : user.includes("MODÈLE À DÉTAILLER") ? "folders" : "plan";
      return { authorised: r.authorised, body, kind };
    });
}

const main = (page: Page) => page.getByTestId("ai-create-main");
const describeField = (page: Page, lang: Lang) => page.getByRole("textbox", { name: tr(lang, "aiDescribeTitle") });
const dialog = (page: Page) => page.locator("[role='dialog']");

async function openAI(lang: Lang, viaSidebar = false) {
  const context = await browser.newContext({ locale: lang === "fr" ? "fr-FR" : "en-US", viewport: { width: 1280, height: 800 } });
  const { page, errors } = await openWindow(host, context);
  await until(() => page.evaluate(() => location.hash), (h) => h !== "");
  if (viaSidebar) await page.getByRole("button", { name: tr(lang, "customizeAI"), exact: true }).click();
  else await page.evaluate(() => (location.hash = "#/ai"));
  await describeField(page, lang).waitFor();
  return { page, errors, context };
}

async function generate(page: Page, lang: Lang, text = "Je suis photographe de mariage") {
  await describeField(page, lang).fill(text);
  await describeField(page, lang).press("Control+Enter");
}

/** The proposal a generation of these answers gives, as the refine request shows it. */
function expectedStructure(): AIStructure {
  const plan = parsePlan(PLAN)!;
  for (const c of plan.categories) for (const t of c.templates) t.folders = parseFolderAnswer(FOLDERS[t.name], t.name);
  return { categories: plan.categories };
}

describe("AI Create, happy path", () => {
  it.each(["fr", "en"] as const)("describes, generates, refines, edits, adds to Create and makes a project (%s)", async (lang) => {
    const { page, errors, context } = await openAI(lang, true);
    expect(await page.evaluate(() => location.hash)).toBe("#/ai");
    await script(page, [...folderAnswers(300), { match: PLAN_MATCH, content: PLAN, delayMs: 300 }, { match: REFINE_MATCH, content: REFINE }]);
    const description = "Je suis photographe de mariage";
    await describeField(page, lang).fill(description);
    await page.getByRole("radio", { name: tr(lang, "aiUsageWork") }).click();
    await page.screenshot({ path: artifact(`ai-create-describe-${lang}.png`) });
    // Every label the button shows, kept by the page itself: a loaded machine may poll past one.
    await page.evaluate(() => {
      const button = document.querySelector("[data-testid='ai-create-main']")!;
      const seen: string[] = [];
      (window as unknown as { labels: string[] }).labels = seen;
      new MutationObserver(() => {
        const text = button.textContent ?? "";
        if (seen.at(-1) !== text) seen.push(text);
      }).observe(button, { subtree: true, childList: true, characterData: true });
    });
    await describeField(page, lang).press("Control+Enter");

    const progressPrefix = tr(lang, "aiGeneratingProgress").split("{done}")[0];
    await main(page).filter({ hasText: progressPrefix }).waitFor();
    await page.screenshot({ path: artifact(`ai-create-generating-${lang}.png`) });
    await main(page).filter({ hasText: tr(lang, "aiAddToCreate") }).waitFor({ timeout: PATIENCE });
    const labels = await page.evaluate(() => (window as unknown as { labels: string[] }).labels);
    expect(labels[0]).toBe(tr(lang, "aiGenerating"));
    expect(labels).toContain(tr(lang, "aiGeneratingProgress", { done: 1, total: 4 }));
    const kpi = (key: string) => page.getByText(tr(lang, key), { exact: true }).locator("xpath=..").innerText();
    expect(await kpi("aiKpiCategories")).toContain("2");
    expect(await kpi("aiKpiTemplates")).toContain("4");
    expect(await kpi("aiKpiFolders")).toContain("13");
    await page.screenshot({ path: artifact(`ai-create-proposal-${lang}.png`) });

    const refine = page.getByRole("textbox", { name: tr(lang, "aiRefineLabel") });
    await refine.fill("ajoute un dossier Factures au modèle Reportage");
    await refine.press("Enter");
    await page.getByText("J'ai ajouté le dossier Factures au modèle Reportage.").waitFor();
    expect(await refine.inputValue()).toBe("");
    expect(await kpi("aiKpiFolders")).toContain("14");

    // Hand edits on the first template: a rename cleaned as a folder name, and a sub-folder.
    await page.locator("[role='tree'] span", { hasText: "Préparation" }).dblclick();
    await page.locator("[role='tree'] input").fill("Avant/Après");
    await page.locator("[role='tree'] input").press("Enter");
    await page.locator("[role='tree'] span", { hasText: "Avant Après" }).waitFor();
    await page.locator("[role='tree'] span", { hasText: "Livraison" }).click();
    await page.getByRole("button", { name: tr(lang, "aiAddSubfolder") }).click();

    await main(page).click();
    await dialog(page).waitFor();
    await page.screenshot({ path: artifact(`ai-create-inject-${lang}.png`) });
    await dialog(page).getByText(tr(lang, "aiAddTitle")).click();
    await page.getByText(tr(lang, "aiInjectedMany", { n: 2 })).waitFor();
    const hash = await page.evaluate(() => location.hash);
    expect(hash).toMatch(/^#\/category\/[^?]+\?tab=presets$/);
    const sidebar = (name: string) => page.locator("[data-sidebar-item]", { hasText: name });
    await sidebar("Mariages").waitFor();
    await sidebar("Gestion").waitFor();
    await page.reload();
    await sidebar("Mariages").waitFor();
    await sidebar("Gestion").waitFor();
    expect(await page.evaluate(() => location.hash)).toBe(hash);

    // A project from the edited template holds exactly its tree.
    const dest = path.join(host.home, `ai-projects-${lang}`);
    fs.rmSync(dest, { recursive: true, force: true });
    fs.mkdirSync(dest, { recursive: true });
    await page.locator("[data-selected]", { hasText: "Reportage" }).click();
    await page.locator("#vantry-project-name").fill("Mariage Dupont");
    await page.getByRole("button", { name: tr(lang, "selectFolder") }).click();
    await answerDialog(host, dest);
    await page.locator("[data-spotlight='create-run']").click();
    await dialog(page).getByRole("button", { name: tr(lang, "cfCreateOk"), exact: true }).click();
    await page.getByText(tr(lang, "structureCreated", { name: "Mariage Dupont" })).waitFor();
    const newFolder = tr(lang, "aiNewFolder");
    expect(listing(path.join(dest, "Mariage Dupont")).sort()).toEqual(
      ["Avant Après", "Factures", "Livraison", `Livraison/${newFolder}`, "Séance", "Séance/Bruts", "Séance/Retouches"].sort(),
    );

    // What reached the wire.
    const sent = recorded();
    expect(sent.map((r) => r.kind)).toEqual(["plan", "folders", "folders", "folders", "folders", "refine"]);
    expect(sent.every((r) => r.authorised)).toBe(true);
    for (const r of sent) {
      expect(r.body).toMatchObject({ model: "vantry-local", stream: false, response_format: { type: "json_object" }, chat_template_kwargs: { enable_thinking: false } });
      expect(r.body.messages.map((m) => m.role)).toEqual(["system", "user"]);
    }
    const context0 = planUserMessage(description, "work", lang);
    expect([sent[0].body.temperature, sent[0].body.max_tokens]).toEqual([0.5, 1500]);
    expect(sent[0].body.messages.map((m) => m.content)).toEqual([planPrompt(lang), context0]);
    const structure = expectedStructure();
    const outline = buildOutline(structure);
    const templates = structure.categories.flatMap((c) => c.templates.map((t) => [c.name, t.name]));
    templates.forEach(([category, template], i) => {
      const r = sent[1 + i];
      expect([r.body.temperature, r.body.max_tokens]).toEqual([0.5, 1800]);
      expect(r.body.messages.map((m) => m.content)).toEqual([foldersPrompt(lang), folderUserMessage(context0, outline, category, template)]);
    });
    expect([sent[5].body.temperature, sent[5].body.max_tokens]).toEqual([0.3, 1500]);
    expect(sent[5].body.messages.map((m) => m.content)).toEqual([refinePrompt(lang), refineUserMessage(structure, "ajoute un dossier Factures au modèle Reportage")]);
    expect(errors).toEqual([]);
    await context.close();
  });
});

const errorLine = (page: Page, lang: Lang, key = "aiErrorMsg") => page.getByRole("alert").filter({ hasText: tr(lang, key) });
const countKinds = (kind: string) => recorded().filter((r) => r.kind === kind).length;
/** Answers the stand-in has finished sending, from its own record. */
function answersGiven(): number {
  return jsonLines<{ event: string }>(path.join(engineDir, "standin-answers.jsonl")).filter((r) => r.event === "give").length;
}
const TEN_MB = JSON.stringify({ message: "x", categories: [{ name: "A", templates: ["B"] }], pad: "y".repeat(10 * 1024 * 1024) });

describe("AI Create, hostile answers", () => {
  const okFolders = folderAnswers();
  it.each<[string, Answer[], Record<string, unknown>, (page: Page, lang: Lang) => Promise<void>]>([
    ["content that is not JSON", [{ match: PLAN_MATCH, content: "Voici vos catégories : Photo, Admin." }], {}, async (page, lang) => {
      await errorLine(page, lang).waitFor();
    }],
    // A body that is not JSON is asked for once more after a server check.
    ["an HTTP body that is not JSON", [{ match: PLAN_MATCH, raw: "<html>oops" }], {}, async (page, lang) => {
      await errorLine(page, lang).waitFor();
      expect(countKinds("plan")).toBe(2);
    }],
    ["a dropped connection, each time", [{ match: PLAN_MATCH, hangUp: true }], {}, async (page, lang) => {
      await errorLine(page, lang).waitFor({ timeout: PATIENCE });
      expect(countKinds("plan")).toBe(2);
    }],
    ["a 10 MB answer", [{ match: PLAN_MATCH, content: TEN_MB }], {}, async (page, lang) => {
      await errorLine(page, lang).waitFor({ timeout: PATIENCE });
      await describeField(page, lang).fill("encore");
      expect(await describeField(page, lang).inputValue()).toBe("encore");
    }],
    ["every folder answer empty", [{ match: "MODÈLE À DÉTAILLER", content: '{"folders":[]}' }, { match: PLAN_MATCH, content: PLAN }], {}, async (page, lang) => {
      await errorLine(page, lang).waitFor();
      expect(countKinds("folders")).toBe(8);
      await describeField(page, lang).waitFor();
    }],
    ["status 500 twice for one template", [{ match: templateMatch("Devis"), status: 500, body: "busy", times: 2 }, ...okFolders, { match: PLAN_MATCH, content: PLAN }], {}, async (page, lang) => {
      await main(page).filter({ hasText: tr(lang, "aiAddToCreate") }).waitFor({ timeout: PATIENCE });
      for (const name of ["Reportage", "Album photo", "Comptabilité"]) await page.getByText(name, { exact: true }).first().waitFor();
      expect(await page.getByText("Devis", { exact: true }).count()).toBe(0);
      expect(await page.getByRole("alert").count()).toBe(0);
    }],
    ["context length exceeded once", [{ match: PLAN_MATCH, status: 400, body: '{"error":{"message":"context length exceeded"}}', times: 1 }, ...okFolders, { match: PLAN_MATCH, content: PLAN }], {}, async (page, lang) => {
      await main(page).filter({ hasText: tr(lang, "aiAddToCreate") }).waitFor({ timeout: PATIENCE });
      expect(countKinds("plan")).toBe(2);
      expect(await page.getByRole("alert").count()).toBe(0);
    }],
    ["the wrong key", [{ match: PLAN_MATCH, content: PLAN }], { rejectKey: true }, async (page, lang) => {
      await errorLine(page, lang).waitFor();
      expect(recorded().map((r) => r.authorised)).toEqual([false]);
    }],
  ])("%s ends as it should", async (_name, answers, extra, check) => {
    const lang: Lang = "fr";
    const { page, context } = await openAI(lang);
    await script(page, answers, extra);
    await generate(page, lang);
    await check(page, lang);
    await page.screenshot({ path: artifact(`ai-create-hostile-${_name.replace(/\W+/g, "-")}.png`) });
    await context.close();
  });

  it("a refine whose operations are all refused changes nothing and is not counted", async () => {
    const lang: Lang = "en";
    const { page, context } = await openAI(lang);
    const add = (name: string) =>
      JSON.stringify({ message: `Added ${name}`, operations: [{ op: "add_folder", category: "Mariages", template: "Reportage", parent: "", name }] });
    const refused = JSON.stringify({
      message: "Done",
      operations: [
        { op: "remove_folder", category: "Nowhere", template: "Reportage", path: "Séance" },
        { op: "add_folder", category: "Mariages", template: "Reportage", parent: "Séance/Nowhere", name: "x" },
        { op: "rename_template", category: "Mariages", template: "Reportage", name: "Álbum photo" },
      ],
    });
    await script(page, [...folderAnswers(), { match: PLAN_MATCH, content: PLAN }, ...["F1", "F2", "F3"].map((n) => ({ match: REFINE_MATCH, content: add(n), times: 1 })), { match: REFINE_MATCH, content: refused }]);
    await generate(page, lang);
    await main(page).filter({ hasText: tr(lang, "aiAddToCreate") }).waitFor({ timeout: PATIENCE });
    const refine = page.getByRole("textbox", { name: tr(lang, "aiRefineLabel") });
    for (const n of ["F1", "F2", "F3"]) {
      await refine.fill(`add ${n}`);
      await refine.press("Enter");
      await page.getByText(`Added ${n}`).waitFor();
    }
    await page.getByText(tr(lang, "aiRefineLeftMany", { n: 2 })).waitFor();
    await refine.fill("remove what is not there");
    await refine.press("Enter");
    await errorLine(page, lang, "aiRefineNoChange").waitFor();
    expect(await refine.inputValue()).toBe("remove what is not there");
    await page.getByText(tr(lang, "aiRefineLeftMany", { n: 2 })).waitFor();
    expect(await page.locator("[role='tree'] span", { hasText: "Séance" }).count()).toBe(1);
    await context.close();
  });
});

describe("AI Create, hostile folder names", () => {
  it("keeps the proposal within its limits and every created folder inside the project", async () => {
    const lang: Lang = "fr";
    const deep = (level: number): unknown => (level > 50 ? "fond" : { name: `N${level}`, children: [deep(level + 1)] });
    const wide = { name: "Large", children: [deep(2), ...Array.from({ length: 20 }, (_, i) => `K${i}`)] };
    const hostile = JSON.stringify({
      folders: ["../../dehors", "/etc", "..", "a/b", "con", "C:\\Windows", "x\u0001y\u001fz", wide, ...Array.from({ length: 1000 }, (_, i) => `R${i}`)],
    });
    const plan = JSON.stringify({ message: "m", categories: [{ name: "Noms", icon: "Grid", templates: ["Piège"] }] });
    const { page, context } = await openAI(lang);
    await script(page, [{ match: "MODÈLE À DÉTAILLER", content: hostile }, { match: PLAN_MATCH, content: plan }]);
    await generate(page, lang);
    await main(page).filter({ hasText: tr(lang, "aiAddToCreate") }).waitFor({ timeout: PATIENCE });
    const roots = ".. .. dehors|etc|a b|con|C Windows|x y z|Large|R0|R1".split("|");
    const tree = page.locator("[role='tree']");
    for (const name of roots) await tree.locator("span", { hasText: name }).first().waitFor();
    // 9 roots, 7 children under "Large", and nothing below the third level.
    const kpi = page.getByText(tr(lang, "aiKpiFolders"), { exact: true }).locator("xpath=..");
    expect(await kpi.innerText()).toContain(String(9 + 7 + 1));
    expect(await tree.locator("span", { hasText: "N3" }).count()).toBe(1);
    expect(await tree.locator("span", { hasText: "N4" }).count()).toBe(0);
    expect(await tree.locator("span", { hasText: "R2" }).count()).toBe(0);

    await main(page).click();
    await dialog(page).getByText(tr(lang, "aiAddTitle")).click();
    await page.getByText(tr(lang, "aiInjectedOne", { n: 1 })).waitFor();

    const place = path.join(host.home, "hostile-names");
    const dest = path.join(place, "a", "b", "dest");
    fs.rmSync(place, { recursive: true, force: true });
    fs.mkdirSync(dest, { recursive: true });
    fs.writeFileSync(path.join(place, "témoin.txt"), "x");
    const before = listing(place);
    const homeBefore = listing(host.home).filter((p) => !p.startsWith(".") && !p.startsWith("hostile-names") && !p.startsWith("ai-projects"));
    await page.locator("[data-selected]", { hasText: "Piège" }).click();
    await page.locator("#vantry-project-name").fill("Projet piégé");
    await page.getByRole("button", { name: tr(lang, "selectFolder") }).click();
    await answerDialog(host, dest);
    await page.locator("[data-spotlight='create-run']").click();
    await dialog(page).getByRole("button", { name: tr(lang, "cfCreateOk"), exact: true }).click();
    await page.getByText(tr(lang, "structureCreated", { name: "Projet piégé" })).waitFor();

    const project = path.join(dest, "Projet piégé");
    const made = listing(project);
    // ".. .. dehors" is a hidden name under the home folder: the write rule leaves it out.
    expect(made.filter((p) => !p.includes("/")).sort()).toEqual(["C Windows", "Large", "R0", "R1", "a b", "con_", "etc", "x y z"].sort());
    for (const p of made) {
      expect(p.split("/").every((part) => part !== ".." && part !== "." && part !== "")).toBe(true);
      expect(path.resolve(project, p).startsWith(project + path.sep)).toBe(true);
    }
    const prefix = path.relative(place, project);
    expect(listing(place).filter((p) => p !== prefix && !p.startsWith(prefix + "/"))).toEqual(before);
    expect(listing(host.home).filter((p) => !p.startsWith(".") && !p.startsWith("hostile-names") && !p.startsWith("ai-projects"))).toEqual(homeBefore);
    await context.close();
  });
});

describe("AI Create, leaving during a generation", () => {
  it("asks for no folder after the one in flight", async () => {
    const lang: Lang = "en";
    const { page, context } = await openAI(lang);
    // The client's model calls as the page sends them, each marked once its answer is in.
    const calls: { cmd: string; done: boolean }[] = [];
    const open = new Map<object, { cmd: string; done: boolean }>();
    page.on("request", (r) => {
      if (!r.url().includes("/__vantry/ipc")) return;
      const cmd = String((JSON.parse(r.postData() ?? "{}") as { cmd?: string }).cmd);
      if (!cmd.startsWith("plugin:http|")) return;
      const call = { cmd, done: false };
      calls.push(call);
      open.set(r, call);
    });
    const finish = (r: object) => open.get(r) && (open.get(r)!.done = true);
    page.on("requestfinished", finish);
    page.on("requestfailed", finish);

    // Every folder answer is held, so exactly one is in flight when the user leaves.
    const gate = path.join(engineDir, "folders-released");
    fs.rmSync(gate, { force: true });
    await script(page, [...folderAnswers().map((a) => ({ ...a, holdUntil: "folders-released" })), { match: PLAN_MATCH, content: PLAN }]);
    await generate(page, lang);
    await until(async () => countKinds("folders"), (n) => n >= 1, PATIENCE);
    await page.getByRole("button", { name: tr(lang, "rgQuit") }).first().click();
    await dialog(page).getByRole("button", { name: tr(lang, "aiLeave") }).click();
    await main(page).waitFor({ state: "detached" });
    const sentBeforeLeaving = calls.filter((c) => c.cmd === "plugin:http|fetch").length;

    fs.writeFileSync(gate, "");
    await until(async () => answersGiven(), (n) => n >= 1, PATIENCE);
    // The page has taken every answer in and run what follows it: no call open, none new after a turn of its loop.
    for (let seen = -1; seen !== calls.length; ) {
      seen = calls.length;
      await until(async () => calls.every((c) => c.done), (ok) => ok, PATIENCE);
      await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    }
    expect(calls.filter((c) => c.cmd === "plugin:http|fetch").length).toBe(sentBeforeLeaving);
    expect(countKinds("folders")).toBe(1);
    fs.rmSync(gate, { force: true });
    await context.close();
  });
});
