import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadCreateCategories, removeCreateTemplate, addCreateTemplate, addCreateCategory } from "../create/store";
import { buildConfigurationText, CONFIG_MAX_BYTES, parseConfiguration, readConfigurationFile, storeConfiguration } from "./configFile";
import { loadSettings, storeSettings } from "./settings";

const INVALID = "Invalid configuration file";
const settings = { showDeleteConfirmation: true, showWelcomeOnStartup: false };

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("reading a configuration file", () => {
  it.each([
    ["empty", ""],
    ["not JSON", "{oops"],
    ["a JSON list", "[]"],
    ["no categories", JSON.stringify({ settings })],
    ["categories not a list", JSON.stringify({ categories: {}, settings })],
    ["no settings", JSON.stringify({ categories: [] })],
    ["settings a list", JSON.stringify({ categories: [], settings: [] })],
  ])("refuses %s", (_name, text) => {
    expect(() => parseConfiguration(text, "en", INVALID)).toThrow(INVALID);
  });

  it("refuses a file larger than storage could hold before reading it", async () => {
    const huge = { size: CONFIG_MAX_BYTES + 1, text: vi.fn() } as unknown as Blob;
    await expect(readConfigurationFile(huge, "en", INVALID)).rejects.toThrow(INVALID);
    expect((huge as unknown as { text: () => void }).text).not.toHaveBeenCalled();
  });

  it("takes a byte-order mark, skips broken entries and checks the settings' fields", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const text =
      "\ufeff" +
      JSON.stringify({
        categories: [
          { id: "a", name: "A", presets: [{ id: "t", name: 5 }, { id: "u", name: "U", folders: "x" }, { name: "no id" }] },
          { id: "a", name: "again" },
          { name: "no id" },
          { id: "__proto__", name: { fr: "Projets", en: "Projects" } },
          { id: "n", name: 12 },
        ],
        settings: { showDeleteConfirmation: "no", extra: 1 },
      });
    const config = parseConfiguration(text, "en", INVALID);
    expect(config.categories.map((c) => [c.id, c.name])).toEqual([
      ["a", "A"],
      ["__proto__", "Projects"],
    ]);
    expect(config.categories[0].presets.map((t) => [t.id, t.folders])).toEqual([["u", []]]);
    expect(config.settings).toEqual({ showDeleteConfirmation: true, showWelcomeOnStartup: true });
  });
});

describe("export, reset, import", () => {
  it("gives back the same categories with the same templates", () => {
    let list = loadCreateCategories();
    list = addCreateCategory(list, true, "Clients", "Star", "#8b5cf6").list;
    const clients = list.categories.at(-1)!.id;
    list = addCreateTemplate(list, clients, "Kit", [{ id: "q", name: "Quotes", children: [{ id: "y", name: "2026" }] }]).list;
    list = removeCreateTemplate(list, "design", list.categories.find((c) => c.id === "design")!.presets[1]).list;
    list = addCreateTemplate(list, "office", "Mine", [{ id: "m", name: "M" }]).list;
    storeSettings(settings);
    const before = loadCreateCategories(new Date(0));
    const text = buildConfigurationText(before.categories, loadSettings(), new Date("2026-01-01T00:00:00Z"));

    localStorage.clear();
    const config = parseConfiguration(text, "fr", INVALID);
    // Nothing is written by reading the file.
    expect(localStorage.length).toBe(0);
    storeConfiguration(config, storeSettings);

    const after = loadCreateCategories(new Date(0));
    const shape = (l: typeof after) => l.categories.map((c) => [c.id, c.name, c.presets.map((t) => [t.id, t.name, t.folders])]);
    expect(shape(after)).toEqual(shape(before));
    expect(loadSettings()).toEqual(settings);
  });
});
