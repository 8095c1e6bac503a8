import { beforeEach, describe, expect, it } from "vitest";
import type { RangerBusyHandle } from "../shared/busy";
import {
  categoryForCreateSwitch,
  decideModeChange,
  defaultRoute,
  resolveRoute,
  routeForCreateFromSettings,
  type RouteState,
} from "./routes";

const categories = [
  { id: "design", presets: [{}, {}] },
  { id: "empty", presets: [] },
  { id: "office", presets: [{}] },
];

const inCreate: RouteState = { appMode: "structurer", pageMode: "normal", activeCategory: "office", createTab: "custom" };
const inTidy: RouteState = { appMode: "ranger", pageMode: "normal", activeCategory: null, createTab: "presets" };
const inAi: RouteState = { appMode: "structurer", pageMode: "ai-chat", activeCategory: null, createTab: "ai" };

describe("resolveRoute", () => {
  it.each<[string, RouteState, string, Partial<RouteState>]>([
    ["empty hash", inTidy, "", { appMode: "ranger", pageMode: "normal", activeCategory: "personnel" }],
    ["bare /", inAi, "#/", { appMode: "structurer", pageMode: "normal", activeCategory: "personnel", createTab: "ai" }],
    ["bare / keeps Tidy mode", inTidy, "#/", { appMode: "ranger" }],
    ["Tidy keeps the category", inCreate, "#/ranger", { appMode: "ranger", pageMode: "normal", activeCategory: "office", createTab: "custom" }],
    ["Tidy without a category", inAi, "#/ranger", { appMode: "ranger", pageMode: "normal", activeCategory: "personnel" }],
    ["category with templates", inTidy, "#/category/design", { appMode: "structurer", activeCategory: "design", createTab: "presets" }],
    ["category without templates", inTidy, "#/category/empty", { activeCategory: "empty", createTab: "custom" }],
    ["unknown category", inTidy, "#/category/nowhere", { appMode: "structurer", activeCategory: "nowhere", createTab: "custom" }],
    ["explicit tab", inTidy, "#/category/design?tab=ai", { activeCategory: "design", createTab: "ai" }],
    ["explicit custom tab", inTidy, "#/category/design?tab=custom", { createTab: "custom" }],
    ["invalid tab", inTidy, "#/category/design?tab=bogus", { activeCategory: "design", createTab: "presets" }],
    ["id taken as written", inTidy, "#/category/Mes%20projets", { activeCategory: "Mes%20projets", createTab: "custom" }],
    ["/category without id", inAi, "#/category", { appMode: "structurer", pageMode: "normal", activeCategory: "personnel" }],
    ["AI Create from Create", inCreate, "#/ai", { appMode: "structurer", pageMode: "ai-chat", activeCategory: null }],
    ["AI Create keeps Tidy mode", inTidy, "#/ai", { appMode: "ranger", pageMode: "ai-chat" }],
    ["AI structures", inCreate, "#/ai/structures", { pageMode: "ai-structures", activeCategory: null }],
    ["unknown path changes nothing", inCreate, "#/nowhere", inCreate],
  ])("%s", (_name, state, hash, expected) => {
    const outcome = resolveRoute(hash, state, categories);
    expect(outcome.kind).toBe("view");
    if (outcome.kind !== "view") return;
    expect(outcome.state).toMatchObject(expected);
    expect(outcome.remember).toBe(hash === "" ? "#/" : hash);
  });

  it.each([
    ["#/help", "help"],
    ["#/help/anything", "help"],
    ["#/settings", "general"],
    ["#/settings/ai", "general"],
  ])("%s opens the settings dialog on %s", (hash, section) => {
    expect(resolveRoute(hash, inCreate, categories)).toEqual({ kind: "settings", section });
  });
});

describe("defaultRoute", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    [{}, "#/category/personnel?tab=presets"],
    [{ vantry_last_mode: "ranger", vantry_create_last_category: "design" }, "#/ranger"],
    [{ vantry_last_mode: "structurer", vantry_create_last_category: "design" }, "#/category/design?tab=presets"],
    [{ vantry_create_last_category: "office" }, "#/category/office?tab=presets"],
    [{ vantry_last_mode: "tidy" }, "#/category/personnel?tab=presets"],
  ])("%j gives %s", (stored, expected) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    expect(defaultRoute()).toBe(expected);
  });
});

describe("mode switch while the Tidy page works", () => {
  const handle = (fields: Partial<RangerBusyHandle>): RangerBusyHandle => ({
    busy: false,
    cancellable: false,
    moving: false,
    undoing: false,
    cancel: () => undefined,
    stopAndRestore: () => undefined,
    ...fields,
  });

  it.each<[string, "ranger" | "structurer", "ranger" | "structurer", RangerBusyHandle | null, string]>([
    ["no Tidy page", "ranger", "structurer", null, "switch"],
    ["idle Tidy page", "ranger", "structurer", handle({}), "switch"],
    ["busy, cannot be cancelled", "ranger", "structurer", handle({ busy: true }), "wait"],
    ["busy, can be cancelled", "ranger", "structurer", handle({ busy: true, cancellable: true }), "confirm-cancel"],
    ["staying in Tidy mode", "ranger", "ranger", handle({ busy: true }), "switch"],
    ["coming from Create", "structurer", "ranger", handle({ busy: true }), "switch"],
  ])("%s: %s → %s", (_name, from, to, h, expected) => {
    expect(decideModeChange(from, to, h).kind).toBe(expected);
  });
});

describe("category of a switch to Create", () => {
  it.each<[string, string | null, string[], string | null]>([
    ["the last one when it exists", "office", ["design"], "office"],
    ["the sidebar's first known one", "gone", ["gone2", "design", "office"], "design"],
    ["the list's first without a usable order", null, ["gone"], "design"],
  ])("%s", (_name, last, order, expected) => {
    expect(categoryForCreateSwitch(last, order, categories)).toBe(expected);
  });

  it("is none without any category", () => {
    expect(categoryForCreateSwitch("office", ["office"], [])).toBeNull();
  });

  it.each<[string | null, string[], typeof categories, string]>([
    ["office", ["design"], categories, "#/category/office?tab=presets"],
    [null, ["design"], categories, "#/category/design?tab=presets"],
    [null, [], categories, "#/category/design?tab=presets"],
    [null, [], [], "#/"],
  ])("from the settings with active %j and order %j", (active, order, list, expected) => {
    expect(routeForCreateFromSettings(active, order, list)).toBe(expected);
  });
});
